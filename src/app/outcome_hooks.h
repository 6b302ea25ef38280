// The handlers that record how each confirmed request ended: an
// acknowledgement in AckMailbox, or an Error, Reject or Abort as
// LastErrorClass / LastErrorCode, CommandError and a report text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bacnet/bac_address.h"
#include "bacnet/handler_tables.h"
#include "command/failure_report.h"

namespace tw::app {

// Each takes as `context` the command::CommandState* of the command that
// waits (null: the reply is dropped).

void HandleServiceError(void* context, const bacnet::BacAddress& src, uint8_t invoke_id, uint32_t error_class, uint32_t error_code);
void HandleReject(void* context, const bacnet::BacAddress& src, uint8_t invoke_id, uint8_t reason);
void HandleAbort(void* context, const bacnet::BacAddress& src, uint8_t invoke_id, uint8_t reason, bool sent_by_server);
void HandleReadPropertyAck(void* context, const uint8_t* data, size_t len, const bacnet::BacAddress& src,
                           const bacnet::ComplexAckHeader& header);
void HandleReadPropertyMultipleAck(void* context, const uint8_t* data, size_t len, const bacnet::BacAddress& src,
                                   const bacnet::ComplexAckHeader& header);

// The report text and the mailbox release live in the command layer, where
// the trend-log readout reaches them too.
using command::ClearAckMailbox;
using command::FormatFailureReport;

// Enters every handler into the dispatcher's tables, in start-up order.
void RegisterHandlers();

}  // namespace tw::app
