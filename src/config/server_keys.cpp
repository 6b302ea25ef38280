#include "config/general_keys.h"
#include "config/io_keys.h"
#include "config/records.h"
#include "config/config_state.h"

namespace tw::config {
namespace {

constexpr size_t kServerChars = 64;

// One data server: its keys, the texts of its messages and its fields.
struct DataServerKeys {
    const char* server_key;
    const char* server_field;
    const char* file_key;
    const char* file_field;
    ValueKind text_kind;  // the UDP server and file may be blank
    const char* port_key;
    const char* port_message;
    char* server;
    char* file;
    uint16_t* port;
    uint32_t* interval;
};

bool ReadDataServer(ConfigState& ctx, const DataServerKeys& k) {
    if (!ExpectLimitedText(ctx, k.server_key, k.text_kind, k.server, kServerChars, k.server_field)) return false;
    if (!ExpectLimitedText(ctx, k.file_key, k.text_kind, k.file, kServerChars, k.file_field)) return false;
    int64_t value = 0;
    if (!ExpectNumberInRange(ctx, k.port_key, 0, 65535, k.port_message, &value)) return false;
    *k.port = static_cast<uint16_t>(value);
    // The interval has no range: any number, kept as its low 32 bits.
    if (ExpectNumber(ctx, "Interval", &value) != kKeyMatched) return false;
    *k.interval = static_cast<uint32_t>(value);
    return true;
}

}  // namespace

bool ReadServerKeys(ConfigState& ctx) {
    GeneralConfig& gc = ctx.sections.general;
    const DataServerKeys servers[] = {
        {"UDP Server", "UDP Server name", "UDP File", "UDP File name", kOptionalText, "UDP Port",
         "UDP Port must be between 0 and 65535", gc.udp_server, gc.udp_file, &gc.udp_port, &gc.udp_interval},
        // Empty TCP and XML texts are a form only retrieved files use.
        {"TCP Server", "TCP Server name", "TCP File", "TCP File name", kOptionalText, "TCP Port",
         "TCP Port must be between 0 and 65535", gc.tcp_server, gc.tcp_file, &gc.tcp_port, &gc.tcp_interval},
        {"XML Server", "XML Server name", "XML File", "XML File name", kOptionalText, "XML Port",
         "XML Port must be between 0 and 65535", gc.xml_server, gc.xml_file, &gc.xml_port, &gc.xml_interval},
    };
    for (const DataServerKeys& k : servers) {
        if (!ReadDataServer(ctx, k)) return false;
    }
    return true;
}

}  // namespace tw::config
