// Everything the stack keeps between calls, in one record.
#pragma once

#include "bacnet/address_cache.h"
#include "bacnet/confirmed_sender.h"
#include "bacnet/datalink_state.h"
#include "bacnet/handler_tables.h"
#include "bacnet/local_device.h"
#include "bacnet/stack_settings.h"
#include "bacnet/transactions.h"

namespace tw::bacnet {

struct StackState {
    HandlerTables handlers;           // filled at start-up; the dispatcher calls through them
    TransactionTable transactions;    // outstanding confirmed requests by invoke ID
    StackSettings settings;           // APDU timeout, retries, first invoke ID
    AddressCache address_cache;       // device instance to address and maximum APDU
    ClientBuffers client_buffers;     // transmit buffers of the request senders
    LocalDeviceState local_device;    // this program's own Device object
    DatalinkState datalink;           // sockets, addresses, BBMD tables
};

// The stack is single-instance, as lwIP's is: a process holds one socket
// pair on the BACnet/IP port, and the transactions keep several requests
// apart by invoke ID, so there is nothing a second instance could do.
extern StackState g_stack;

}  // namespace tw::bacnet
