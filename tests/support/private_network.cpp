/*
 * Enters a new network namespace at most once per process. The function-local static runs
 * EnterPrivateNetwork on the first call and keeps its text, so a failure is not retried.
 */
#include "support/private_network.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tw::test {

namespace {

std::string EnterPrivateNetwork() {
    if (unshare(CLONE_NEWNET) != 0) return std::string("unshare(CLONE_NEWNET): ") + strerror(errno);
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return std::string("socket: ") + strerror(errno);
    ifreq ifr{};
    strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    std::string why;
    if (ioctl(fd, SIOCGIFFLAGS, &ifr) != 0) {
        why = std::string("SIOCGIFFLAGS lo: ") + strerror(errno);
    } else {
        // The new namespace's loopback starts down; adding IFF_UP to the flags just read brings it
        // up without changing the others.
        ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP);
        if (ioctl(fd, SIOCSIFFLAGS, &ifr) != 0) why = std::string("SIOCSIFFLAGS lo: ") + strerror(errno);
    }
    close(fd);
    return why;
}

}  // namespace

const std::string& PrivateNetworkProblem() {
    static const std::string problem = EnterPrivateNetwork();
    return problem;
}

}  // namespace tw::test
