/*
 * Runs the tarnwick binary as a child process. Start builds argv and an environment without
 * inherited BACNET_ variables, then forks; the child reads standard input from /dev/null and
 * writes its output to two files in a private TempDir or to a terminal. Ended reaps the child
 * without blocking and keeps its exit status. Wait polls until the earlier of its own timeout and
 * the run's time limit, kills the child there, and Collect reads both files. The destructor kills
 * and reaps a child that is still running.
 */
#include "support/cli_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <thread>

extern char** environ;

namespace tw::test {

namespace {

constexpr auto kPoll = std::chrono::milliseconds(5);

}  // namespace

std::string CliBinary() {
    std::string path = std::string(TW_BINARY_DIR) + "/tarnwick";
    // The result is empty unless the file exists and is executable.
    return access(path.c_str(), X_OK) == 0 ? path : std::string();
}

std::vector<std::string> CliResult::Lines() const {
    std::vector<std::string> lines;
    // getline drops each newline; a last line without one still counts, and empty output gives no
    // lines.
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::string CliResult::LastLine() const {
    std::vector<std::string> lines = Lines();
    return lines.empty() ? std::string() : lines.back();
}

CliProcess::~CliProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool CliProcess::Start(const CliRun& run) {
    // A second Start fails while a child is still tracked. Once Ended has reaped it, the same
    // object can start again, and the output files are truncated.
    if (pid_ > 0) return false;
    std::string binary = CliBinary();
    if (binary.empty() || streams_.path().empty()) return false;
    run_ = run;

    // Everything the child needs is built before the fork: after it, the
    // child only calls what is safe there.
    std::vector<std::string> args;
    args.push_back(binary);
    args.insert(args.end(), run.args.begin(), run.args.end());
    std::vector<char*> argv;
    // The pointers point into args and env, locals that stay alive until execve, which the forked
    // child reaches with its own copy of them.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> env;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        // Seven is the length of "BACNET_", so only the run's own env pairs of that kind reach the
        // child.
        if (strncmp(*e, "BACNET_", 7) != 0) env.push_back(*e);
    }
    for (const auto& [name, value] : run.env) env.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string out_path = streams_.File("stdout");
    const std::string err_path = streams_.File("stderr");
    const std::string cwd = run.cwd.empty() ? std::string(".") : run.cwd;
    const std::string terminal = run.terminal;

    // The deadline is taken before the fork, so the time limit counts the process's whole life.
    deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(run.time_limit_ms);
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        int in = open("/dev/null", O_RDONLY);
        // O_NOCTTY keeps the terminal from becoming the child's controlling terminal.
        int out = terminal.empty() ? open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                                   : open(terminal.c_str(), O_RDWR | O_NOCTTY);
        int err = terminal.empty() ? open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                                   : open(terminal.c_str(), O_RDWR | O_NOCTTY);
        // Status 126 means the child could not set up its streams or folder; 127 means execve
        // returned.
        if (in < 0 || out < 0 || err < 0 || chdir(cwd.c_str()) != 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        close(in);
        close(out);
        close(err);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    pid_ = pid;
    status_ = -1;
    return true;
}

bool CliProcess::Ended() {
    if (pid_ <= 0) return true;
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == 0) return false;
    // An exit gives its status, e.g. 3 for exit(3); a signal or a waitpid error gives -1.
    status_ = r == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid_ = -1;
    return true;
}

bool CliProcess::Running() { return !Ended(); }

void CliProcess::Signal(int signal_number) {
    if (pid_ > 0) kill(pid_, signal_number);
}

CliResult CliProcess::Wait(int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // With a 20000 ms limit and Wait(5000) called 18000 ms after Start, the deadline is 2000 ms
    // away.
    if (deadline > deadline_) deadline = deadline_;
    while (!Ended()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
            status_ = -1;
            // The result is marked timed out whether Wait's own timeout or the run's time limit
            // ran out.
            return Collect(true);
        }
        std::this_thread::sleep_for(kPoll);
    }
    return Collect(false);
}

std::string CliProcess::Output() const { return ReadFile(streams_.File("stdout")); }

CliResult CliProcess::Collect(bool timed_out) {
    CliResult r;
    r.status = status_;
    r.timed_out = timed_out;
    r.out = ReadFile(streams_.File("stdout"));
    r.err = ReadFile(streams_.File("stderr"));
    return r;
}

CliResult RunCli(const CliRun& run) {
    CliProcess p;
    if (!p.Start(run)) {
        CliResult r;
        // status stays -1 and timed_out stays false, so the failure shows only in err.
        r.err = "cannot start " + std::string(TW_BINARY_DIR) + "/tarnwick";
        return r;
    }
    return p.Wait();
}

}  // namespace tw::test
