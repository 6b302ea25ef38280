#include "config/section_readers.h"

namespace tw::config {

SectionRecords sections;

const void* ReadSection(int block_type, uint8_t index) {
    switch (block_type) {
        case kBlockGeneral: return ReadGeneralSection();
        case kBlockAnalogInput: return ReadAnalogInput(index);
        case kBlockDigitalInput: return ReadDigitalInput(index);
        case kBlockAnalogOutput: return ReadAnalogOutput(index);
        case kBlockDigitalOutput: return ReadDigitalOutput(index);
        case kBlockMeter: return ReadMeter(index);
        case kBlockModbusPoint: return ReadModbusPoint(index);
        default: return nullptr;
    }
}

}  // namespace tw::config
