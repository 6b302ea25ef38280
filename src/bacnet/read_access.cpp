// Release of the records that the ReadProperty and ReadPropertyMultiple
// decoders allocate one at a time.
#include "bacnet/read_access.h"

namespace tw::bacnet {

void FreeValueList(AppValue* first) {
    while (first != nullptr) {
        AppValue* next = first->next;
        delete first;
        first = next;
    }
}

void FreePropertyReferences(PropertyReference* first) {
    while (first != nullptr) {
        PropertyReference* next = first->next;
        FreeValueList(first->value);
        delete first;
        first = next;
    }
}

void FreeReadAccessSpecs(ReadAccessSpec* first) {
    while (first != nullptr) {
        ReadAccessSpec* next = first->next;
        FreePropertyReferences(first->properties);
        delete first;
        first = next;
    }
}

}  // namespace tw::bacnet
