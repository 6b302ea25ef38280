// Placeholder until the datalink is built: no socket, every call a no-op.
#include "bacnet/datalink.h"

namespace tw::bacnet {

namespace {
DatalinkSendHook send_hook = nullptr;
}

bool ReadEnvironment() { return false; }
bool DatalinkInit(const char*) { return false; }
void DatalinkCleanup() {}
int DatalinkSend(const BacAddress& dest, const uint8_t* pdu, size_t pdu_len) {
    return send_hook != nullptr ? send_hook(dest, pdu, pdu_len) : 0;
}
uint16_t DatalinkReceive(BacAddress*, uint8_t*, uint32_t) { return 0; }
int RegisterForeignDevice(uint16_t) { return 0; }
void DatalinkGetMyAddress(BacAddress* address) { *address = BacAddress{}; }
void DatalinkGetBroadcastAddress(BacAddress* address) { *address = BacAddress{}; }
void SetDatalinkSendHook(DatalinkSendHook hook) { send_hook = hook; }

}  // namespace tw::bacnet
