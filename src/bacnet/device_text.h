// Character strings from devices, made fit for a terminal, a dialog and a
// configuration file: the character sets that map onto Unicode become UTF-8,
// and whatever could move a cursor, end a line or is not text at all is
// written as an escape (\r, \n, \t, \xNN).
#pragma once

#include <cstddef>
#include <cstdint>

#include "bacnet/bacnet_types.h"

namespace tw::bacnet {

// Character-set codes of a CharacterString.
enum : uint8_t {
    kCharsetUtf8 = 0,
    kCharsetDbcs = 1,
    kCharsetJis = 2,
    kCharsetUcs4 = 3,
    kCharsetUcs2 = 4,
    kCharsetLatin1 = 5,
};

// What the conversion had to do besides decoding.
enum : uint32_t {
    kTextEscapedControl = 0x01,  // control characters shown as escapes
    kTextUndecodable = 0x02,     // a set without a mapping, or invalid octets: shown as \xNN
    kTextCut = 0x04,             // the output did not hold it all
};

// Converts `len` octets of character set `charset` into UTF-8 at `out`
// (`cap` bytes, terminator included; a character or escape is never split).
// Returns the kText* flags; *written (may be null) gets the bytes written.
uint32_t DeviceTextToUtf8(uint8_t charset, const uint8_t* octets, size_t len, char* out, size_t cap,
                          size_t* written);

// The same for a decoded CharacterString.
uint32_t DeviceTextToUtf8(const CharString& s, char* out, size_t cap, size_t* written);

// The characters of `s` as plain UTF-8, control characters as they are, for
// comparing texts; false (and out undefined) when a set has no mapping, an
// octet is invalid or `cap` is too small.
bool DeviceTextExact(const CharString& s, char* out, size_t cap);

}  // namespace tw::bacnet
