// Get Config's check of one printed section: the section is read back as
// Set Config would read it and encoded again, and every value that would
// not go back to the device as it came is named in a warning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "config/config_state.h"

namespace tw::transfer {

// `data`/`len`: the block's values after its type and index, as received;
// `printed`: the section's text; `section`: its name for the warnings.
// `controller_type` and `tail_count` as for NamesOfBlock. Returns the number
// of warnings given.
size_t CheckPrintedBlock(config::ConfigState& ctx, config::BlockType type, uint8_t index, const uint8_t* data,
                         size_t len, const std::string& printed, const char* section,
                         command::ControllerModel controller_type, size_t tail_count);

// True when `printed` reads back as the section of a block of `type`;
// otherwise the reader's failure text goes to *failure.
bool SectionReadsBack(config::ConfigState& ctx, config::BlockType type, uint8_t index, const std::string& printed,
                      std::string* failure);

// A short text of the application-tagged value at `p` (`len` octets of it
// and what follows): numbers as numbers, texts in quotes.
void TaggedValueText(const uint8_t* p, size_t len, char* out, size_t cap);

}  // namespace tw::transfer
