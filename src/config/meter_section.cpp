// Placeholder until this section reader is built.
#include "config/reader.h"
#include "config/section_readers.h"

namespace tw::config {

const MeterConfig* ReadMeter(uint8_t) {
    ReportError("section reader not built");
    return nullptr;
}

}  // namespace tw::config
