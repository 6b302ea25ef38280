// Placeholder until the block encoder is built.
#include "config/block_encoder.h"

namespace tw::config {

size_t EncodeBlock(int, uint32_t, const void*, uint8_t*, size_t) { return 0; }

}  // namespace tw::config
