// The services the simulated controller serves, entered into the stack's
// handler tables.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bacnet/bac_address.h"
#include "bacnet/handler_tables.h"

namespace tw::sim {

// Empties the tables and enters the handlers below: ReadProperty (12),
// ReadPropertyMultiple (14), WriteProperty (15), ConfirmedPrivateTransfer
// (18), Reject of every other confirmed service, Who-Is (8) and
// TimeSynchronization (6). Each ignores the dispatch context: the
// simulator's state is its own (the block store, its objects).
void RegisterSimHandlers();

void HandleReadProperty(void* context, const uint8_t* data, size_t len, const bacnet::BacAddress& src,
                        const bacnet::ConfirmedRequestHeader& header);
void HandleReadPropertyMultiple(void* context, const uint8_t* data, size_t len, const bacnet::BacAddress& src,
                                const bacnet::ConfirmedRequestHeader& header);
void HandleWriteProperty(void* context, const uint8_t* data, size_t len, const bacnet::BacAddress& src,
                         const bacnet::ConfirmedRequestHeader& header);
// Vendor 935: service 0 reads a block, service 1 writes one.
void HandlePrivateTransfer(void* context, const uint8_t* data, size_t len, const bacnet::BacAddress& src,
                           const bacnet::ConfirmedRequestHeader& header);
void HandleOtherService(void* context, const uint8_t* data, size_t len, const bacnet::BacAddress& src,
                        const bacnet::ConfirmedRequestHeader& header);

void HandleWhoIs(void* context, const uint8_t* data, size_t len, const bacnet::BacAddress& src);
void HandleTimeSynchronization(void* context, const uint8_t* data, size_t len, const bacnet::BacAddress& src);

}  // namespace tw::sim
