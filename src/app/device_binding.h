// How the command-line tool reaches DEVICE: the address cache, an address
// given on the command line, or a Who-Is limited to that instance.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bacnet/bac_address.h"

namespace tw::command {
struct CommandState;
}

namespace tw::app {

constexpr uint32_t kBindWaitMs = 3000;

// "a.b.c.d" or "a.b.c.d:port" (port 47808 when absent) as a B/IP address.
bool ParseIpAddress(const char* text, bacnet::BacAddress* out);

// "a.b.c.d:port" of a B/IP address ("?" for any other kind).
void FormatIpAddress(const bacnet::BacAddress& address, char* text, size_t size);

// True when DEVICE is bound afterwards. `address_text` (may be null or empty)
// enters the device at that address; otherwise a device not in the cache is
// asked for with a ranged Who-Is, waiting up to `wait_ms` for its I-Am.
bool BindDeviceForCommand(command::CommandState& ctx, uint32_t device_instance, const char* address_text,
                          uint32_t wait_ms);

}  // namespace tw::app
