// Request and reply records of ReadProperty and ReadPropertyMultiple. The
// records and value lists that the decoders allocate belong to the caller,
// which frees them with the functions below.
#pragma once

#include <cstdint>

#include "bacnet/bacnet_types.h"

namespace tw::bacnet {

struct PropertyReference {
    uint32_t property = 0;
    uint32_t array_index = 0xFFFFFFFFu;  // whole property
    AppValue* value = nullptr;           // first value of the list
    uint32_t error_class = 0;            // set instead of values on an access error
    uint32_t error_code = 0;
    bool has_error = false;
    PropertyReference* next = nullptr;
};

struct ReadAccessSpec {
    uint32_t object_type = 0;
    uint32_t object_instance = 0;
    PropertyReference* properties = nullptr;
    ReadAccessSpec* next = nullptr;
};

// Frees a value list, following its links to the end.
void FreeValueList(AppValue* first);
// Frees a PropertyReference list with each reference's values.
void FreePropertyReferences(PropertyReference* first);
// Frees the specs of a list, their references and values.
void FreeReadAccessSpecs(ReadAccessSpec* first);

}  // namespace tw::bacnet
