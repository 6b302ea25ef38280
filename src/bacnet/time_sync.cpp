// TimeSynchronization (unconfirmed service 6).
#include "bacnet/client_services.h"
#include "bacnet/confirmed_sender.h"
#include "bacnet/encoding.h"

namespace tw::bacnet {

// Writes the two-octet unconfirmed header, then application Date and Time. Under standard encoding
// that is 2 + 5 + 5 = 12 octets. A failed part gives 0, never a partial PDU.
size_t EncodeTimeSynchronization(uint8_t* out, size_t cap, const BacDate& date, const BacTime& time) {
    if (out == nullptr || cap < 2) return 0;
    out[0] = 0x10;  // unconfirmed request
    out[1] = kServiceTimeSynchronization;
    size_t n = 2;
    size_t k = EncodeApplicationDate(out + n, cap - n, date);
    if (k == 0) return 0;
    n += k;
    k = EncodeApplicationTime(out + n, cap - n, time);
    if (k == 0) return 0;
    return n + k;
}

void SendTimeSynchronization(const BacAddress& dest, const BacDate& date, const BacTime& time) {
    // 16 octets hold the 12 needed; when encoding fails nothing is sent and the caller is not
    // told.
    uint8_t apdu[16];
    size_t n = EncodeTimeSynchronization(apdu, sizeof apdu, date, time);
    if (n != 0) SendUnconfirmedRequest(dest, apdu, n);
}

}  // namespace tw::bacnet
