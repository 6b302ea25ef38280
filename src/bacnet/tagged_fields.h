// Readers of tagged fields shared by the ReadProperty and ReadPropertyMultiple
// ACK decoders and the ReadProperty service.
// Each reads at `in + *pos` within `len` octets and advances *pos only when
// the item is there and whole.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bacnet/bacnet_types.h"

namespace tw::bacnet {

// A context tag `tag` with 4 content octets.
bool ReadContextObjectId(const uint8_t* in, size_t len, size_t* pos, uint8_t tag, uint32_t* type,
                         uint32_t* instance);
// A context tag `tag` with 1 to 4 content octets.
bool ReadContextUnsigned(const uint8_t* in, size_t len, size_t* pos, uint8_t tag, uint32_t* value);
// Any primitive tag (application or context) with 1 to 4 content octets; the
// error class and code of a property access error.
bool ReadAnyUnsigned(const uint8_t* in, size_t len, size_t* pos, uint32_t* value);
bool ReadOpeningTag(const uint8_t* in, size_t len, size_t* pos, uint8_t tag);
bool ReadClosingTag(const uint8_t* in, size_t len, size_t* pos, uint8_t tag);

// Decodes the values of `property` from `in` (`len` octets) into newly
// allocated records appended to *first: application-tagged ones by their tag,
// context-tagged ones by ContextTagTypeFor. Stops at the end of the input or
// before a closing tag numbered `stop_tag` (pass a negative number to stop
// only at the end). A constructed value (opening tag to its closing tag) is
// stepped over and adds no record. Returns the octets used, or -1 for a value that does not
// decode or a failed allocation; what was appended stays in the list.
int DecodePropertyValues(const uint8_t* in, size_t len, uint32_t property, int stop_tag, AppValue** first);

}  // namespace tw::bacnet
