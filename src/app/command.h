// One command's context, whole: what every layer below keeps for it, and
// what the application adds (the search's findings, where progress goes,
// the clock Set Time reads). A face makes a fresh one for each command it
// runs (std::make_unique: it is large) and passes it by reference.
#pragma once

#include "app/device_discovery.h"
#include "app/dialog_view.h"
#include "bacnet/local_device.h"
#include "trendlog/trend_log_state.h"

namespace tw::app {

// A face's event pump (the dialog's repaint and its Stop button).
using EventPump = void (*)();

struct Command : trendlog::TrendLogState {
    // Filled by the I-Am handler while the command waits.
    DiscoveryState discovery;
    // Where the network commands report "block k of n" (nullptr: nowhere).
    ProgressSink* progress_sink = nullptr;
    // The clock Set Time reads (nullptr: the system clock); tests set it.
    bacnet::LocalClockFn time_clock = nullptr;
    // Run from the command's network waits (InstallEventPump).
    EventPump event_pump = nullptr;
};

}  // namespace tw::app
