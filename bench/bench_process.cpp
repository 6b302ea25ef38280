/*
 * Gives the whole-process benchmarks three helpers: a monotonic timer, a way to move into a
 * network namespace of their own with loopback raised, and a child launcher with redirected output
 * and prepended environment entries.
 */
#include "bench_process.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace tw::bench {

// The steady clock's epoch is unspecified, so only the difference of two calls means anything.
double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

bool EnterPrivateNetwork() {
    // Without the privilege to unshare, false comes back before any socket is opened.
    if (unshare(CLONE_NEWNET) != 0) return false;
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ifreq ifr{};
    strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    // The flags are read first and IFF_UP is ORed in, so lo's other flags stay; once ok is false
    // the set below is skipped.
    bool ok = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP);
    ok = ok && ioctl(fd, SIOCSIFFLAGS, &ifr) == 0;
    if (fd >= 0) close(fd);
    return ok;
}

pid_t Spawn(const std::vector<std::string>& args, int out_fd, const std::vector<std::string>& env_extra) {
    std::vector<char*> argv;
    // The pointers point into `args`, which must outlive the spawn; const_cast only meets
    // posix_spawn's char* const* parameter.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The extra settings first: getenv takes the first of two equal names.
    std::vector<std::string> env_store = env_extra;
    for (char** e = environ; *e != nullptr; ++e) env_store.push_back(*e);
    std::vector<char*> envp;
    // envp points into env_store, which is not changed after this, so the pointers stay valid
    // through the spawn.
    for (std::string& e : env_store) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // With out_fd -1 the child shares this process's standard output.
    if (out_fd >= 0) posix_spawn_file_actions_adddup2(&fa, out_fd, 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn returns an error number rather than -1, so any nonzero result becomes -1;
    // argv[0] is taken as a path with no PATH search.
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

}  // namespace tw::bench
