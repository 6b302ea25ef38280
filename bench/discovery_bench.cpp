// Find Devices at the scale of a site: `tarnwick find` against a swarm of
// 10, 50, 250 and 1,000 simulated controllers (`tarnwick-sim --swarm`), all
// answering at once and with their answers spread over 1.5 s, on loopback in
// a private network namespace (needs root). For each it prints how many
// controllers were listed of those that answered, and the search time (the
// whole `tarnwick find` process). Target from 250 controllers on: every one
// listed, and 2.0 s +/- 0.1 s.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_process.h"

namespace {

using tw::bench::Now;

const std::string kBin = TW_BINARY_DIR;
constexpr int kRuns = 3;
constexpr double kSearchSeconds = 2.0;
constexpr double kTolerance = 0.1;

// A running swarm and the pipe of its log.
struct Swarm {
    pid_t pid = -1;
    int log_fd = -1;
    std::string log;

    // Reads what the swarm wrote, waiting up to timeout_s for `text` at or
    // after `from`.
    bool ReadUntil(const std::string& text, double timeout_s, size_t from = 0) {
        const double deadline = Now() + timeout_s;
        char buf[4096];
        while (log.find(text, from) == std::string::npos) {
            const double left = deadline - Now();
            if (left <= 0) return false;
            pollfd p{log_fd, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
            ssize_t n = read(log_fd, buf, sizeof buf);
            if (n <= 0) return false;
            log.append(buf, static_cast<size_t>(n));
        }
        return true;
    }
};

bool StartSwarm(int count, int spread_ms, Swarm* s) {
    int pipe_fd[2];
    if (pipe(pipe_fd) != 0) return false;
    s->pid = tw::bench::Spawn({kBin + "/tarnwick-sim", "--swarm", std::to_string(count), "--first", "10001@127.0.1.1",
                               "--answer-spread", std::to_string(spread_ms)},
                              pipe_fd[1], {});
    close(pipe_fd[1]);
    s->log_fd = pipe_fd[0];
    return s->pid > 0 && s->ReadUntil(" ready\n", 10);
}

void StopSwarm(Swarm* s) {
    if (s->pid > 0) {
        kill(s->pid, SIGTERM);
        waitpid(s->pid, nullptr, 0);
    }
    if (s->log_fd >= 0) close(s->log_fd);
    *s = Swarm{};
}

struct Search {
    bool ok = false;
    int listed = 0;
    double seconds = 0;
};

// One `tarnwick find` in `dir`; its listed lines counted.
Search RunFind(const std::string& dir) {
    Search r;
    const std::string out_path = dir + "/find.out";
    int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out_fd < 0) return r;
    const double start = Now();
    pid_t pid = tw::bench::Spawn({kBin + "/tarnwick", "find"}, out_fd, {"BACNET_IFACE=127.0.0.1"});
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    r.seconds = Now() - start;
    close(out_fd);
    std::ifstream in(out_path);
    std::string line;
    while (std::getline(in, line)) r.listed += line.find('\t') != std::string::npos ? 1 : 0;
    r.ok = pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

// Controllers that answered the search's first Who-Is, from the swarm's log
// line "Who-Is from A:P, K answering" that the search added.
int Answered(Swarm* s, size_t log_before) {
    if (!s->ReadUntil(" answering\n", 1, log_before)) return 0;
    const size_t at = s->log.find(", ", log_before);
    if (at == std::string::npos) return 0;
    return atoi(s->log.c_str() + at + 2);
}

}  // namespace

int main() {
    if (!tw::bench::EnterPrivateNetwork()) {
        printf("discovery benchmark skipped: needs root to create a private network namespace\n");
        return 0;
    }
    char dir_template[] = "/tmp/tarnwick-discovery-XXXXXX";
    const std::string dir = mkdtemp(dir_template);
    if (chdir(dir.c_str()) != 0) return 1;  // the tool's address_cache stays there

    bool all_met = true;
    printf("%6s  %-16s  %-22s  %s\n", "N", "answers", "listed / answered", "search time (s), min - max");
    for (int spread_ms : {0, 1500}) {
        for (int count : {10, 50, 250, 1000}) {
            Swarm swarm;
            if (!StartSwarm(count, spread_ms, &swarm)) {
                printf("the swarm of %d did not start\n", count);
                StopSwarm(&swarm);
                return 1;
            }
            int worst_listed = count;
            int answered = 0;
            double fastest = 1e9;
            double slowest = 0;
            bool failed = false;
            for (int run = 0; run < kRuns; ++run) {
                const size_t log_before = swarm.log.size();
                Search r = RunFind(dir);
                answered = Answered(&swarm, log_before);
                failed = failed || !r.ok;
                if (r.listed < worst_listed) worst_listed = r.listed;
                if (r.seconds < fastest) fastest = r.seconds;
                if (r.seconds > slowest) slowest = r.seconds;
            }
            StopSwarm(&swarm);
            const bool met = !failed && worst_listed == answered && fastest >= kSearchSeconds - kTolerance &&
                             slowest <= kSearchSeconds + kTolerance;
            if (count >= 250) all_met = all_met && met;
            char listed[32];
            snprintf(listed, sizeof listed, "%d / %d", worst_listed, answered);
            printf("%6d  %-16s  %-22s  %.3f - %.3f%s\n", count, spread_ms == 0 ? "at once" : "over 1.5 s", listed,
                   fastest, slowest, met ? "" : (failed ? "  (a search failed)" : "  (target missed)"));
            fflush(stdout);
        }
    }
    printf("from 250 controllers on, every one listed within 2.0 s +/- 0.1 s: %s\n", all_met ? "yes" : "NO");
    const std::string cleanup = "rm -rf '" + dir + "'";
    return system(cleanup.c_str()) == 0 && all_met ? 0 : 1;
}
