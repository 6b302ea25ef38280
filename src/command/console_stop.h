// Ctrl-C on Windows, for the command-line tool and the simulator alike.
#pragma once

namespace tw::command {

// Windows only: Ctrl-C, Ctrl-Break and closing the console call `raise`, which
// sets the flag that the caller's wait loops look at; it must do no more than
// that. (POSIX programs use signal handlers.)
void InstallConsoleStopHandler(void (*raise)());

}  // namespace tw::command
