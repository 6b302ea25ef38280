// Tests that open real sockets can run in a private network namespace of
// their own, so that nothing another test does on loopback reaches them and
// they reach nothing else.
#pragma once

#include <string>

namespace tw::test {

// Moves the process into a new network namespace (needs root) with its
// loopback interface up, once per process; child processes started later
// share it. Empty on success, otherwise why it could not.
const std::string& PrivateNetworkProblem();

}  // namespace tw::test
