// BACnet/IP datalink (Annex J): start-up from the environment, BVLL framing,
// the receive path with the BVLC functions, foreign-device registration.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bacnet/bac_address.h"

namespace tw::bacnet {

// Start-up step: port, APDU timeout and retries (into g_stack.settings),
// DatalinkInit with BACNET_IFACE, first invoke ID, BBMD registration; also
// BACNET_BBMD_ENABLE. Returns false when the datalink cannot start (the
// caller ends the process with status 1).
bool ReadEnvironment();

// Chooses the own and broadcast addresses and opens the sockets: one bound
// to the own address and port (every send goes out of it), and one bound to
// the broadcast address and port that only receives (a Linux socket bound to
// a unicast address never sees broadcasts; where it does, as on Windows, the
// second socket is left out). iface is dotted text or nullptr.
// Registers DatalinkCleanup to run at exit. False after printing why.
bool DatalinkInit(const char* iface);
// Why the last DatalinkInit failed: the address and port and what the
// system said (empty when it did not fail).
const char* DatalinkStartupProblem();
// Closes the sockets; sends and receives then do nothing.
void DatalinkCleanup();

// Frames and sends one NPDU. Octets accepted by the socket layer, negative on
// a socket error or an unusable unicast destination, 0 with no socket.
int DatalinkSend(const BacAddress& dest, const uint8_t* pdu, size_t pdu_len);

// Waits up to timeout_ms for one datagram; returns the length of an NPDU that
// now starts at buf[0] (buf holds kMaxMpdu bytes), or 0.
uint16_t DatalinkReceive(BacAddress* src, uint8_t* buf, uint32_t timeout_ms);

// Makes the BBMD that the environment named the foreign-device target and
// sends it a Register-Foreign-Device; returns the send result.
int RegisterForeignDevice(uint16_t time_to_live);
// Waits up to timeout_ms for the BBMD's BVLC-Result to the registration
// just sent; says on standard error when it refuses or does not answer.
// True when it accepted. Foreign-device mode stays in force either way.
bool AwaitRegistrationResult(uint32_t timeout_ms);
// The BBMD for RegisterForeignDevice (network byte order).
void SetBbmdAddress(uint32_t address, uint16_t port);

// The directed broadcast address of the subnet that holds `address` (the
// adapter's mask; all ones when no adapter holds it).
uint32_t BroadcastAddressOf(uint32_t address);

// This node's own B/IP address and the local broadcast address.
void DatalinkGetMyAddress(BacAddress* address);
void DatalinkGetBroadcastAddress(BacAddress* address);

// Test seam: when set, DatalinkSend hands each NPDU here instead of framing
// and sending it, and returns what the hook returns.
using DatalinkSendHook = int (*)(const BacAddress& dest, const uint8_t* pdu, size_t pdu_len);
void SetDatalinkSendHook(DatalinkSendHook hook);

}  // namespace tw::bacnet
