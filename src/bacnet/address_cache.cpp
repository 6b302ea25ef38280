#include "bacnet/address_cache.h"
#include "bacnet/stack_state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tw::bacnet {

namespace {

constexpr size_t kLineSize = 256;         // lines of up to 255 characters
constexpr uint16_t kDefaultPort = 47808;

AddressCacheEntry* FindDevice(uint32_t device_id) {
    for (AddressCacheEntry& e : g_stack.address_cache.entries) {
        if ((e.flags & kCacheInUse) != 0 && e.device_id == device_id) return &e;
    }
    AddressCacheEntry& o = g_stack.address_cache.overflow;
    if ((o.flags & kCacheInUse) != 0 && o.device_id == device_id) return &o;
    return nullptr;
}

// Among the in-use entries that are not static and whose bind-request flag
// equals `bind_requests`, the one with the smallest time-to-live (the later
// one on a tie).
AddressCacheEntry* Oldest(bool bind_requests) {
    AddressCacheEntry* oldest = nullptr;
    for (AddressCacheEntry& e : g_stack.address_cache.entries) {
        if ((e.flags & kCacheInUse) == 0 || (e.flags & kCacheStatic) != 0) continue;
        if (((e.flags & kCacheBindRequest) != 0) != bind_requests) continue;
        if (oldest == nullptr || e.time_to_live <= oldest->time_to_live) oldest = &e;
    }
    return oldest;
}

// Frees an entry for reuse when the table is full; null when all are static.
AddressCacheEntry* ReplaceOldest() {
    AddressCacheEntry* e = Oldest(false);
    if (e == nullptr) e = Oldest(true);
    if (e != nullptr) {
        e->flags = kCacheReserved;
        e->time_to_live = kTtlHour;
    }
    return e;
}

void Fill(AddressCacheEntry* e, uint8_t flags, uint32_t device_id, uint32_t max_apdu, const BacAddress& address) {
    e->flags = flags;
    e->device_id = device_id;
    e->max_apdu = max_apdu;
    e->address = address;
    e->time_to_live = kTtlHour;
}

// Address text of the file into `octets` (room for 7); its length, or 0 when
// the text is not an address.
uint8_t ParseAddressText(const char* text, uint8_t* octets) {
    unsigned a[5] = {};
    int n = sscanf(text, "%3u.%3u.%3u.%3u:%5u", &a[0], &a[1], &a[2], &a[3], &a[4]);
    if (n == 4 || n == 5) {
        if (n == 4) a[4] = kDefaultPort;
        // A field that does not fit its octet or the port is no address.
        if (a[0] > 255 || a[1] > 255 || a[2] > 255 || a[3] > 255 || a[4] > 65535) return 0;
        for (int i = 0; i < 4; ++i) octets[i] = static_cast<uint8_t>(a[i]);
        octets[4] = static_cast<uint8_t>(a[4] >> 8);
        octets[5] = static_cast<uint8_t>(a[4]);
        return 6;
    }
    unsigned x[6] = {};
    if (sscanf(text, "%2x:%2x:%2x:%2x:%2x:%2x", &x[0], &x[1], &x[2], &x[3], &x[4], &x[5]) == 6) {
        for (int i = 0; i < 6; ++i) octets[i] = static_cast<uint8_t>(x[i]);
        return 6;
    }
    // strtoul rather than an unbounded %x: it saturates instead of overflowing.
    char* end = nullptr;
    unsigned long value = strtoul(text, &end, 16);
    if (end == text || value > 255) return 0;
    octets[0] = static_cast<uint8_t>(value);
    return 1;
}

// One line of the file; false when it gives no entry.
bool ParseLine(const char* line, uint32_t* device_id, uint32_t* max_apdu, BacAddress* address) {
    if (line[0] == ';') return false;
    long instance = 0;
    char mac_text[80] = {};
    unsigned net = 0;
    char remote_text[80] = {};
    unsigned apdu = 0;
    if (sscanf(line, "%7ld %79s %5u %79s %4u", &instance, mac_text, &net, remote_text, &apdu) != 5) return false;
    if (net > 65535) return false;
    BacAddress parsed;
    parsed.mac_len = ParseAddressText(mac_text, parsed.mac);
    if (parsed.mac_len == 0) return false;
    parsed.net = static_cast<uint16_t>(net);
    if (net != 0) {
        parsed.len = ParseAddressText(remote_text, parsed.adr);
        if (parsed.len == 0) return false;
    }
    *device_id = static_cast<uint32_t>(instance);
    *max_apdu = apdu;
    *address = parsed;
    return true;
}

}  // namespace

void ClearAddressCache() {
    for (AddressCacheEntry& e : g_stack.address_cache.entries) e = AddressCacheEntry{};
    g_stack.address_cache.overflow = AddressCacheEntry{};
}

void LoadAddressCacheFile() { LoadAddressCacheFile(kAddressCacheFileName); }

void LoadAddressCacheFile(const char* path) {
    FILE* file = path != nullptr ? fopen(path, "r") : nullptr;
    if (file == nullptr) return;
    char line[kLineSize];
    while (fgets(line, sizeof line, file) != nullptr) {
        size_t used = strlen(line);
        if (used == sizeof line - 1 && line[used - 1] != '\n') {
            // The rest of an over-long line is not read as a line of its own.
            int c;
            while ((c = fgetc(file)) != EOF && c != '\n') {
            }
        }
        uint32_t device_id = 0;
        uint32_t max_apdu = 0;
        BacAddress address;
        if (!ParseLine(line, &device_id, &max_apdu, &address)) continue;
        AddAddress(device_id, max_apdu, address);
        AddressCacheEntry* e = FindDevice(device_id);
        if (e == &g_stack.address_cache.overflow) {
            // The file has more lines than the table: the rest find no room.
            *e = AddressCacheEntry{};
            continue;
        }
        if (e != nullptr) {
            e->flags |= kCacheStatic;
            e->time_to_live = kTtlForever;
        }
    }
    fclose(file);
}

void AddAddress(uint32_t device_id, uint32_t max_apdu, const BacAddress& address) {
    AddressCacheEntry* e = FindDevice(device_id);
    if (e != nullptr) {
        e->address = address;
        e->max_apdu = max_apdu;
        if ((e->flags & kCacheBindRequest) != 0) {
            e->time_to_live = kTtlDay;
        } else if ((e->flags & kCacheStatic) != 0) {
            e->time_to_live = kTtlForever;
        } else if ((e->flags & kCacheShortTtl) != 0) {
            e->time_to_live = kTtlHour;
        } else {
            e->time_to_live = kTtlDay;
        }
        e->flags &= static_cast<uint8_t>(~kCacheBindRequest);
        return;
    }
    for (AddressCacheEntry& free_entry : g_stack.address_cache.entries) {
        if ((free_entry.flags & kCacheInUse) == 0) {
            Fill(&free_entry, kCacheInUse, device_id, max_apdu, address);
            return;
        }
    }
    e = ReplaceOldest();
    // Every entry static: the device is bound beside the table, replacing the
    // previous one held there.
    if (e == nullptr) e = &g_stack.address_cache.overflow;
    Fill(e, kCacheInUse, device_id, max_apdu, address);
}

bool GetAddressByDevice(uint32_t device_id, uint32_t* max_apdu, BacAddress* address) {
    const AddressCacheEntry* e = FindDevice(device_id);
    if (e == nullptr || (e->flags & kCacheBindRequest) != 0) return false;
    if (max_apdu != nullptr) *max_apdu = e->max_apdu;
    if (address != nullptr) *address = e->address;
    return true;
}

bool BindRequest(uint32_t device_id, uint32_t* max_apdu, BacAddress* address) {
    AddressCacheEntry* e = FindDevice(device_id);
    if (e != nullptr) {
        if ((e->flags & kCacheBindRequest) != 0) return false;
        if (max_apdu != nullptr) *max_apdu = e->max_apdu;
        if (address != nullptr) *address = e->address;
        if ((e->flags & kCacheShortTtl) != 0) {
            e->flags &= static_cast<uint8_t>(~kCacheShortTtl);
            e->time_to_live = kTtlDay;
        }
        return true;
    }
    for (AddressCacheEntry& free_entry : g_stack.address_cache.entries) {
        if ((free_entry.flags & (kCacheInUse | kCacheReserved)) == 0) {
            e = &free_entry;
            break;
        }
    }
    if (e == nullptr) e = ReplaceOldest();
    if (e != nullptr) Fill(e, kCacheInUse | kCacheBindRequest, device_id, 0, BacAddress{});
    return false;
}

}  // namespace tw::bacnet
