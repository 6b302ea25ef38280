// What the whole-process benchmarks share: a private network namespace of
// their own and child processes with extra environment settings.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tw::bench {

// Seconds on the monotonic clock.
double Now();

// Moves this process into a new network namespace with its loopback
// interface up (needs root). False when that is not allowed.
bool EnterPrivateNetwork();

// Starts args[0] with `args`, standard output to out_fd (unless -1),
// standard error to /dev/null, and `env_extra` ("NAME=value") before the
// inherited environment. The child's id, or -1.
pid_t Spawn(const std::vector<std::string>& args, int out_fd, const std::vector<std::string>& env_extra);

}  // namespace tw::bench
