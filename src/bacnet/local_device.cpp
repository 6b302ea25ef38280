// Placeholder until the local device is built.
#include "bacnet/local_device.h"

namespace tw::bacnet {

namespace {
uint32_t instance = kLocalDeviceInstance;
}

void InitLocalDevice() {}
void SetLocalDeviceInstance(uint32_t value) { instance = value; }
uint32_t LocalDeviceInstance() { return instance; }
void BumpDatabaseRevision() {}
void HandleReadPropertyRequest(const uint8_t*, size_t, const BacAddress&, const ConfirmedRequestHeader&) {}

}  // namespace tw::bacnet
