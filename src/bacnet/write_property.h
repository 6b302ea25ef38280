// WriteProperty (service 15): request encoding.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tw::bacnet {

// 00 05 invoke 0F, [0] object identifier, [1] property identifier, opening
// tag 3, the value octets unchanged, closing tag 3; no array index and no
// priority. Returns the APDU length, 0 when it does not fit in `cap`.
size_t EncodeWritePropertyRequest(uint8_t* out, size_t cap, uint8_t invoke_id, uint32_t object_type,
                                  uint32_t instance, uint32_t property, const uint8_t* values, size_t values_len);

}  // namespace tw::bacnet
