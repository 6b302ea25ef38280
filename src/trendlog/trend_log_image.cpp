/*
 * Encodes one WriteProperty request for a Trend Log property and hands it to
 * transfer::WriteImageLine as one HEX image line. The values are encoded first, then wrapped in
 * the request.
 */
#include "trendlog/trend_log_image.h"

#include "bacnet/encoding.h"
#include "bacnet/limits.h"
#include "bacnet/write_property.h"
#include "transfer/image_file.h"
#include "trendlog/trend_log_tables.h"

namespace tw::trendlog {

namespace {

struct ImageLineBuffers {
    uint8_t values[bacnet::kMaxApdu];
    uint8_t apdu[bacnet::kMaxApdu];
};
}  // namespace

bool WriteTrendLogImageLine(command::CommandState& ctx, uint32_t instance, uint32_t property,
                            const bacnet::AppValue* first) {
    ImageLineBuffers buffers;
    size_t values_len = bacnet::EncodeValueListOctets(buffers.values, sizeof buffers.values, first);
    // A length of 0 leaves this property out of the image; the command goes on, so true is
    // returned.
    if (values_len == 0) return true;
    size_t apdu_len = bacnet::EncodeWritePropertyRequest(buffers.apdu, sizeof buffers.apdu, 0, kObjectTypeTrendLog,
                                                         instance, property, buffers.values, values_len);
    if (apdu_len == 0) return true;
    return transfer::WriteImageLine(ctx, buffers.apdu, apdu_len);
}

}  // namespace tw::trendlog
