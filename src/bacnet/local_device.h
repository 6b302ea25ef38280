// This program's own Device object ("SimpleServer") and the ReadProperty
// service that answers for it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bacnet/bac_address.h"
#include "bacnet/handler_tables.h"

namespace tw::bacnet {

constexpr uint32_t kLocalDeviceInstance = 4194003;

// Local device set-up: object name, object-type table.
void InitLocalDevice();
void SetLocalDeviceInstance(uint32_t instance);
uint32_t LocalDeviceInstance();
void BumpDatabaseRevision();

// ReadProperty service handler (confirmed service 12).
void HandleReadPropertyRequest(const uint8_t* data, size_t len, const BacAddress& src,
                               const ConfirmedRequestHeader& header);

}  // namespace tw::bacnet
