// Whole-process timings of `tarnwick check` and `tarnwick hex` on the largest
// example (a QTR-5100SPMM file with 63 Modbus points and 63 trend logs):
// process start, file reading and checking, and for hex the image writing.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Both paths come from build-time macros, so the benchmark runs the tool built with it against the
// checked-in example.
const std::string kTool = std::string(TW_BINARY_DIR) + "/tarnwick";
const std::string kLargest = std::string(TW_SOURCE_DIR) + "/examples/qtr5100spmm.txt";

// Spawns args[0] with standard output and error to /dev/null and this process's environment, then
// waits; gives the exit status, or -1 when the spawn failed or the child did not exit normally,
// e.g. when killed by a signal.
int RunQuiet(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn does no PATH search, so argv[0] must be a full path, as with "/bin/cp" below.
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each iteration is a whole tool process; UseRealTime matters because this process's CPU time
// would not include the child's work.
void BM_CheckLargestExample(benchmark::State& state) {
    for (auto _ : state) {
        if (RunQuiet({kTool, "check", kLargest}) != 0) state.SkipWithError("tarnwick check failed");
    }
}
BENCHMARK(BM_CheckLargestExample)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HexLargestExample(benchmark::State& state) {
    // hex works on a copy inside a fresh temporary folder, removed with rm -rf after the loop.
    char dir[] = "/tmp/tarnwick-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::string copy = std::string(dir) + "/site.txt";
    if (RunQuiet({"/bin/cp", kLargest, copy}) != 0) state.SkipWithError("copy failed");
    for (auto _ : state) {
        if (RunQuiet({kTool, "hex", copy}) != 0) state.SkipWithError("tarnwick hex failed");
    }
    RunQuiet({"/bin/rm", "-rf", dir});
}
BENCHMARK(BM_HexLargestExample)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProcessStartOnly(benchmark::State& state) {
    // Measures only start-up and exit; the exit status of --version is not checked.
    for (auto _ : state) RunQuiet({kTool, "--version"});
}
BENCHMARK(BM_ProcessStartOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
