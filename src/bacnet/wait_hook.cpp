/*
 * Keeps the single wait hook in the shared stack state and runs it when asked, no more often than
 * kWaitHookIntervalMs and never from inside itself.
 */
#include "bacnet/wait_hook.h"

#include "bacnet/platform_socket.h"
#include "bacnet/stack_state.h"

namespace tw::bacnet {

void SetWaitHook(WaitHook hook, void* context) {
    g_stack.wait_hook.hook = hook;
    g_stack.wait_hook.context = context;
    g_stack.wait_hook.last_run_ms = 0;
}

bool HasWaitHook() { return g_stack.wait_hook.hook != nullptr; }

bool RunWaitHook() {
    WaitHookState& w = g_stack.wait_hook;
    if (w.hook == nullptr || w.running) return false;
    const uint64_t now = NowMs();
    if (w.last_run_ms != 0 && now - w.last_run_ms < kWaitHookIntervalMs) return false;
    w.running = true;
    const bool end_wait = w.hook(w.context);
    w.running = false;
    // The time is taken after the hook returns, so even a slow hook leaves a full interval before
    // its next run.
    w.last_run_ms = NowMs();
    return end_wait;
}

}  // namespace tw::bacnet
