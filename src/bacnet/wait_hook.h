// A face that must stay responsive while a command waits on the network
// (a window that repaints and offers Stop) installs a hook here. Every wait
// for a datagram calls it at least every kWaitHookIntervalMs, on the waiting
// thread; no hook, no change to how waits behave.
#pragma once

#include <cstdint>

namespace tw::bacnet {

constexpr uint32_t kWaitHookIntervalMs = 25;

// Returns true when the wait it interrupts should end now (a stop was
// asked for); the wait then returns as if nothing had arrived. `context` is
// the one given with the hook.
using WaitHook = bool (*)(void* context);

struct WaitHookState {
    WaitHook hook = nullptr;
    void* context = nullptr;
    uint64_t last_run_ms = 0;  // 0: not run since it was set
    bool running = false;      // a wait inside the hook does not call it again
};

void SetWaitHook(WaitHook hook, void* context = nullptr);
bool HasWaitHook();

// Calls the hook when kWaitHookIntervalMs have passed since it last ran
// (never from inside itself). Its result, false without a hook.
bool RunWaitHook();

}  // namespace tw::bacnet
