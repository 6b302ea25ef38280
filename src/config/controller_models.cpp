/*
 * Looks up models in the kControllerModels table by code or by name, and gives each block type's
 * highest index. Both lookups scan the table in order and return the first match, or nullptr when
 * nothing matches.
 */
#include "config/controller_models.h"

#include <strings.h>

namespace tw::config {

const ControllerModelInfo* FindControllerModel(command::ControllerModel code) {
    for (const ControllerModelInfo& m : kControllerModels) {
        if (m.code == code) return &m;
    }
    return nullptr;
}

const ControllerModelInfo* FindControllerModelByName(const char* name) {
    if (name == nullptr) return nullptr;
    for (const ControllerModelInfo& m : kControllerModels) {
        // strcasecmp makes the match case-insensitive, so "qtr-5100mm" finds QTR-5100MM.
        if (strcasecmp(m.name, name) == 0) return &m;
    }
    return nullptr;
}

const char* ControllerModelName(command::ControllerModel code) {
    const ControllerModelInfo* m = FindControllerModel(code);
    return m != nullptr ? m->name : nullptr;
}

int32_t HighestBlockIndex(command::ControllerModel code, BlockType block_type) {
    switch (block_type) {
        case kBlockGeneral:
            return 0;
        case kBlockAnalogInput:
        case kBlockDigitalInput:
        case kBlockAnalogOutput:
        case kBlockDigitalOutput:
            return 7;
        case kBlockMeter: {
            const ControllerModelInfo* m = FindControllerModel(code);
            // The meter limit comes from the model: 7 on the QTR-5100WM, 62 for the rest and for
            // an unknown code.
            return m != nullptr ? m->meter_last_index : 62;
        }
        case kBlockModbusPoint:
            return 62;
        // kBlockEnd and any other type give -1.
        default:
            return -1;
    }
}

}  // namespace tw::config
