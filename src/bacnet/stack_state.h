// Everything the stack keeps between calls, in one record.
#pragma once

#include "bacnet/address_cache.h"
#include "bacnet/confirmed_sender.h"
#include "bacnet/datalink_state.h"
#include "bacnet/debug_trace.h"
#include "bacnet/handler_tables.h"
#include "bacnet/local_device.h"
#include "bacnet/platform_socket.h"
#include "bacnet/stack_settings.h"
#include "bacnet/transactions.h"
#include "bacnet/wait_hook.h"

namespace tw::bacnet {

struct StackState {
    HandlerTables handlers;               // filled at start-up; the dispatcher calls through them
    TransactionTable transactions;        // outstanding confirmed requests by invoke ID
    StackSettings settings;               // APDU timeout, retries, first invoke ID
    AddressCache address_cache;           // device instance to address and maximum APDU
    ClientBuffers client_buffers;         // transmit buffers of the request senders
    LocalDeviceState local_device;        // this program's own Device object
    DatalinkState datalink;               // sockets, addresses, BBMD tables
    DatalinkStartup datalink_startup;     // socket library started, exit hook, last start-up problem
    SocketLayerState sockets;             // the socket table in use, the platform's last error
    WaitHookState wait_hook;              // a face's hook during waits
    DebugTraceSink trace_sink = nullptr;  // nullptr: no trace
};

// The stack is single-instance, as lwIP's is: a process holds one socket
// pair on the BACnet/IP port, and the transactions keep several requests
// apart by invoke ID, so there is nothing a second instance could do.
extern StackState g_stack;

}  // namespace tw::bacnet
