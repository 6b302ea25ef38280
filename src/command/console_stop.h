// Ctrl-C on Windows, for the command-line tool and the simulator alike.
#pragma once

#include <csignal>

namespace tw::command {

// Windows only: Ctrl-C, Ctrl-Break and closing the console set *flag, which
// the caller's wait loops look at. (POSIX programs use signal handlers.)
void InstallConsoleStopHandler(volatile sig_atomic_t* flag);

}  // namespace tw::command
