// Turns configuration blocks read from a device back into sections of the
// configuration language, appended to the command's text file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tw::transfer {

struct TransferState;

// `data` holds the block's values after its type and index (first the
// Unsigned 0 of the header). Prints nothing for a block that does not decode.
// A general block sets ControllerType.
void PrintBlock(TransferState& ctx, uint8_t block_code, uint8_t block_index, const uint8_t* data, size_t len);

// Object-type name with blanks for dashes ("analog input").
const char* ObjectTypeText(uint32_t object_type, char* out, size_t size);

}  // namespace tw::transfer
