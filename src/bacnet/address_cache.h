// Binds device instances to the address and maximum APDU that reach them.
// Entries come from I-Am messages and from the "address_cache" file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bacnet/bac_address.h"

namespace tw::bacnet {

constexpr size_t kAddressCacheSize = 255;
constexpr const char* kAddressCacheFileName = "address_cache";

// Entry flags.
enum : uint8_t {
    kCacheInUse = 0x01,
    kCacheBindRequest = 0x02,  // reserved for a device whose address is still to be learnt
    kCacheStatic = 0x04,       // from the file
    kCacheShortTtl = 0x08,
    kCacheReserved = 0x80,     // taken by the replacement step, about to be refilled
};

// Time-to-live values, seconds. Nothing counts them down: they only decide
// which entry is replaced when the table is full.
constexpr uint32_t kTtlHour = 3600;
constexpr uint32_t kTtlDay = 86400;
constexpr uint32_t kTtlForever = 0xFFFFFFFFu;

struct AddressCacheEntry {
    uint8_t flags = 0;
    uint32_t device_id = 0;
    uint32_t max_apdu = 0;
    BacAddress address;
    uint32_t time_to_live = 0;
};

struct AddressCache {
    AddressCacheEntry entries[kAddressCacheSize];
    // The latest device that found no room: with every entry static, a device
    // named on the command line or answering a Who-Is must still be reachable.
    AddressCacheEntry overflow;
};

// All entries unused (start-up, before the file is read).
void ClearAddressCache();

// Reads "address_cache" in the working directory (or `path`): one entry per
// line as "instance mac network remote max-apdu"; a line starting with ';' is
// a comment; a line without all five fields or with an address that does not
// parse is skipped. Each entry becomes static. A missing file is no error.
void LoadAddressCacheFile();
void LoadAddressCacheFile(const char* path);

void AddAddress(uint32_t device_id, uint32_t max_apdu, const BacAddress& address);

// True for a bound device (in use, not a bind request); copies out its
// maximum APDU and address (either pointer may be null).
bool GetAddressByDevice(uint32_t device_id, uint32_t* max_apdu, BacAddress* address);

// As GetAddressByDevice; an unknown device gets an entry reserved as a bind
// request, to be filled by its I-Am.
bool BindRequest(uint32_t device_id, uint32_t* max_apdu, BacAddress* address);

}  // namespace tw::bacnet
