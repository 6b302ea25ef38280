#include "bacnet/wait_hook.h"

#include "bacnet/platform_socket.h"

namespace tw::bacnet {

namespace {
WaitHook wait_hook = nullptr;
uint64_t last_run_ms = 0;
bool running = false;
}  // namespace

void SetWaitHook(WaitHook hook) {
    wait_hook = hook;
    last_run_ms = 0;
}

bool HasWaitHook() { return wait_hook != nullptr; }

bool RunWaitHook() {
    if (wait_hook == nullptr || running) return false;
    const uint64_t now = NowMs();
    if (last_run_ms != 0 && now - last_run_ms < kWaitHookIntervalMs) return false;
    running = true;
    const bool end_wait = wait_hook();
    running = false;
    last_run_ms = NowMs();
    return end_wait;
}

}  // namespace tw::bacnet
