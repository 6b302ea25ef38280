// Whole-process timing of `tarnwick set` and `tarnwick get` of a QTR-5100MM
// configuration with 40 trend logs against `tarnwick-sim`, on loopback in a
// private network namespace (needs root). Beside each wall time it prints
// the floor: the number of request round trips times the UDP round-trip
// time between two processes on loopback, measured in the same run, plus the
// socket drains the commands make on purpose.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_process.h"

namespace {

using tw::bench::EnterPrivateNetwork;
using tw::bench::Now;
using tw::bench::Spawn;

const std::string kBin = TW_BINARY_DIR;
const std::string kSrc = TW_SOURCE_DIR;
constexpr int kTrendLogs = 40;
constexpr int kBlocks = 96;         // QTR-5100MM
constexpr int kTrendLogWrites = 27;  // properties written per trend log
constexpr int kRuns = 3;

// The MM example with 40 trend logs: groups 0 (no D-OZAVO MULTI then), and
// trend logs 12 to 39 copied from the first ones with new numbers.
std::string FortyTrendLogConfig() {
    std::ifstream in(kSrc + "/examples/qtr5100mm.txt");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    std::string head;
    std::vector<std::vector<std::string>> logs;
    for (const std::string& l : lines) {
        if (l.rfind("Trend Log:", 0) == 0) logs.emplace_back();
        if (!logs.empty()) {
            logs.back().push_back(l);
            continue;
        }
        if (l.rfind("Trend Log Groups", 0) == 0) {
            head += "Trend Log Groups  : 0\n";
        } else if (l.rfind("Trend Logs", 0) == 0) {
            head += "Trend Logs        : 40\n";
        } else if (l.find("D-OZAVO MULTI") != std::string::npos) {
            head += "File Format       : D-OZAVO\n";
        } else {
            head += l + "\n";
        }
    }
    std::string text = head;
    for (int i = 0; i < kTrendLogs && !logs.empty(); ++i) {
        const std::vector<std::string>& src = logs[static_cast<size_t>(i) % logs.size()];
        text += "Trend Log: " + std::to_string(i) + "\n";
        for (size_t k = 1; k < src.size(); ++k) text += src[k] + "\n";
    }
    return text;
}

// Runs the tool to the end; returns its wall time, or -1 when it failed.
double TimeTool(const std::vector<std::string>& args, const std::string& cwd) {
    int null_fd = open("/dev/null", O_WRONLY);
    std::string old = getcwd(nullptr, 0);
    if (chdir(cwd.c_str()) != 0) return -1;
    double start = Now();
    pid_t pid = Spawn(args, null_fd, {"BACNET_IFACE=127.0.0.1"});
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    double elapsed = Now() - start;
    if (chdir(old.c_str()) != 0) return -1;
    close(null_fd);
    return pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

// Mean UDP round trip between this process and an echoing child, over
// loopback addresses of their own.
double LoopbackRoundTrip() {
    auto bound = [](const char* ip, uint16_t port) {
        int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        inet_pton(AF_INET, ip, &a.sin_addr);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        return fd;
    };
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(47900);
    inet_pton(AF_INET, "127.0.0.9", &peer.sin_addr);
    pid_t child = fork();
    if (child == 0) {
        int fd = bound("127.0.0.9", 47900);
        char buf[64];
        for (int i = 0; i < 2100; ++i) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 2000) <= 0) break;
            ssize_t n = recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n > 0) sendto(fd, buf, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&from), len);
        }
        _exit(0);
    }
    int fd = bound("127.0.0.8", 47901);
    usleep(100000);
    char buf[64] = "ping";
    const int n = 2000;
    double start = Now();
    int done = 0;
    for (int i = 0; i < n; ++i) {
        sendto(fd, buf, 20, 0, reinterpret_cast<sockaddr*>(&peer), sizeof peer);
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) break;
        if (recv(fd, buf, sizeof buf, 0) > 0) ++done;
    }
    double rtt = (Now() - start) / (done > 0 ? done : 1);
    close(fd);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return rtt;
}

void Report(const char* what, double wall, int requests, double rtt, double drains) {
    double floor = requests * rtt + drains;
    printf("%-4s wall %.3f s, %d requests, %.0f requests/s; floor %.3f s (%d x %.1f us + %.3f s drains), ratio %.2f\n",
           what, wall, requests, requests / wall, floor, requests, rtt * 1e6, drains, wall / floor);
}

}  // namespace

int main() {
    if (!EnterPrivateNetwork()) {
        printf("network benchmark skipped: needs root to create a private network namespace\n");
        return 0;
    }
    char dir_template[] = "/tmp/tarnwick-netbench-XXXXXX";
    std::string dir = mkdtemp(dir_template);
    {
        std::ofstream out(dir + "/site.txt");
        out << FortyTrendLogConfig();
    }
    int pipe_fd[2];
    if (pipe(pipe_fd) != 0) return 1;
    pid_t sim = Spawn({kBin + "/tarnwick-sim", "--device", "1201@127.0.0.2", "--model", "QTR-5100MM", "--trend-logs",
                       std::to_string(kTrendLogs)},
                      pipe_fd[1], {"BACNET_IFACE=127.0.0.2"});
    close(pipe_fd[1]);
    // Wait for the ready line; then keep draining the sim's log so it never blocks.
    std::string log;
    char buf[4096];
    double deadline = Now() + 5;
    while (log.find("ready") == std::string::npos && Now() < deadline) {
        pollfd p{pipe_fd[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            ssize_t n = read(pipe_fd[0], buf, sizeof buf);
            if (n <= 0) break;
            log.append(buf, static_cast<size_t>(n));
        }
    }
    if (log.find("ready") == std::string::npos) {
        printf("the simulator did not start\n");
        return 1;
    }
    pid_t drainer = fork();
    if (drainer == 0) {
        while (read(pipe_fd[0], buf, sizeof buf) > 0) {
        }
        _exit(0);
    }
    close(pipe_fd[0]);

    double rtt = LoopbackRoundTrip();
    const std::string tool = kBin + "/tarnwick";
    const int set_requests = kBlocks + kTrendLogs * kTrendLogWrites;
    const int get_requests = kBlocks + 1 + kTrendLogs;  // blocks, object-list, one ReadPropertyMultiple each
    const double set_drains = kTrendLogs * 0.010;
    const double get_drains = 0.100;
    double best_set = 1e9;
    double best_get = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        double s = TimeTool({tool, "set", "1201", "site.txt", "--address", "127.0.0.2"}, dir);
        double g = TimeTool({tool, "get", "1201", "back.txt", "--address", "127.0.0.2"}, dir);
        if (s < 0 || g < 0) {
            printf("a command failed (set %.3f, get %.3f)\n", s, g);
            kill(sim, SIGTERM);
            return 1;
        }
        if (s < best_set) best_set = s;
        if (g < best_get) best_get = g;
    }
    printf("loopback round trip between two processes: %.1f us\n", rtt * 1e6);
    Report("set", best_set, set_requests, rtt, set_drains);
    Report("get", best_get, get_requests, rtt, get_drains);
    kill(sim, SIGTERM);
    waitpid(sim, nullptr, 0);
    waitpid(drainer, nullptr, 0);
    std::string cleanup = "rm -rf '" + dir + "'";
    return system(cleanup.c_str()) == 0 ? 0 : 1;
}
