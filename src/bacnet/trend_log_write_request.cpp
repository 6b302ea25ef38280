// WriteProperty to a property of a controller's Trend Log object.
#include "bacnet/address_cache.h"
#include "bacnet/client_services.h"
#include "bacnet/confirmed_sender.h"
#include "bacnet/encoding.h"
#include "bacnet/stack_state.h"
#include "bacnet/write_property.h"

namespace tw::bacnet {

namespace {

// The parameters handed through SendConfirmedRequest's untyped pointer to EncodeFromRequest. value
// points to octets the caller already encoded and still owns.
struct TrendLogWrite {
    uint32_t instance;
    uint32_t property;
    const uint8_t* value;
    size_t value_len;
};

// The cast is valid only for the TrendLogWrite that SendTrendLogWrite passes.
size_t EncodeFromRequest(uint8_t* out, size_t cap, uint8_t invoke_id, const void* request) {
    const auto& w = *static_cast<const TrendLogWrite*>(request);
    return EncodeWritePropertyRequest(out, cap, invoke_id, kObjectTypeTrendLog, w.instance, w.property, w.value,
                                      w.value_len);
}

}  // namespace

// Returns what SendConfirmedRequest returns, or 0 when the device has no known address. It encodes
// into the shared g_stack.client_buffers.pdu.
uint8_t SendTrendLogWrite(uint32_t device_instance, uint32_t trend_log_instance, uint32_t property,
                          const uint8_t* value, size_t value_len) {
    uint32_t max_apdu = 0;
    BacAddress dest;
    // An unbound device costs no invoke ID.
    if (!GetAddressByDevice(device_instance, &max_apdu, &dest)) return 0;
    // The request is a local, so the pointer passed is valid only until this function returns.
    const TrendLogWrite request{trend_log_instance, property, value, value_len};
    return SendConfirmedRequest(g_stack.client_buffers.pdu, sizeof g_stack.client_buffers.pdu, dest, max_apdu,
                                EncodeFromRequest, &request);
}

// The values are encoded into g_stack.client_buffers.values, then sent through SendTrendLogWrite.
// When encoding yields 0 octets, nothing is sent and the result is 0.
uint8_t EncodeValueList(uint32_t device_instance, uint32_t trend_log_instance, uint32_t property,
                        const AppValue* first) {
    size_t n = EncodeValueListOctets(g_stack.client_buffers.values, sizeof g_stack.client_buffers.values, first);
    if (n == 0) return 0;
    return SendTrendLogWrite(device_instance, trend_log_instance, property, g_stack.client_buffers.values, n);
}

}  // namespace tw::bacnet
