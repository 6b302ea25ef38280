// The local device's state, its set-up and its object-type table.
#include "bacnet/local_device.h"

#include "bacnet/client_services.h"
#include "bacnet/encoding.h"
#include "bacnet/local_device_detail.h"
#include "bacnet/stack_state.h"

namespace tw::bacnet {

namespace {

// The program holds one object: its Device.
const ObjectTypeHandlers kObjectTypeTable[] = {
    {kObjectTypeDevice, nullptr, DeviceCount, DeviceIndexToInstance, DeviceValidInstance, DeviceObjectName,
     DeviceReadProperty, DevicePropertyLists},
    {kObjectTypeTableEnd, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

// Value-initialising restores every default: the instance goes back to kLocalDeviceInstance,
// read_clock to nullptr (the system clock) and object_types to nullptr, so FindObjectType returns
// nullptr until InitLocalDevice runs again.
void ResetLocalDevice() { g_stack.local_device = LocalDeviceState{}; }

void InitLocalDevice() {
    CharStringSetText(&g_stack.local_device.object_name, kLocalObjectName);
    // The table is installed before the init loop runs, so a type's init can already look up the
    // table.
    g_stack.local_device.object_types = kObjectTypeTable;
    // The loop stops at the first record whose type is 1024 or more. The Device record's init is
    // null, so with this table the loop calls nothing.
    for (const ObjectTypeHandlers* t = kObjectTypeTable; t->object_type < kObjectTypeTableEnd; ++t) {
        if (t->init != nullptr) t->init();
    }
}

void SetLocalDeviceInstance(uint32_t instance) { g_stack.local_device.instance = instance; }

uint32_t LocalDeviceInstance() { return g_stack.local_device.instance; }

// The revision is unsigned, so past UINT32_MAX it wraps to 0.
void BumpDatabaseRevision() { ++g_stack.local_device.database_revision; }

const ObjectTypeHandlers* FindObjectType(uint32_t object_type) {
    const ObjectTypeHandlers* t = g_stack.local_device.object_types;
    // Before InitLocalDevice, or after ResetLocalDevice, no table is installed and every lookup
    // fails.
    if (t == nullptr) return nullptr;
    for (; t->object_type < kObjectTypeTableEnd; ++t) {
        if (t->object_type == object_type) return t;
    }
    return nullptr;
}

}  // namespace tw::bacnet
