// The general section: the controller keys, then the upload, time and
// server keys. The controller type decides which serial keys and which later
// sections the file holds; it and the trend-log count are published as soon
// as they are accepted, for the driver and the encoder.
#include "command/command_state.h"
#include "config/controller_models.h"
#include "config/general_keys.h"
#include "config/io_keys.h"
#include "config/records.h"
#include "config/section_readers.h"
#include "config/trend_log_sizes.h"
#include "config/config_state.h"

namespace tw::config {
namespace {

constexpr Keyword ModelKeyword(size_t i) {
    return {kControllerModels[i].name, command::CodeOf(kControllerModels[i].code)};
}
constexpr Keyword kControllerTypes[] = {ModelKeyword(0), ModelKeyword(1), ModelKeyword(2), ModelKeyword(3),
                                        ModelKeyword(4)};
static_assert(sizeof kControllerTypes / sizeof kControllerTypes[0] == kControllerModelCount);
const Keyword kWirelessModes[] = {{"T2 Other", 0}};
const Keyword kSerialPorts[] = {{"RS485", 0}, {"RS232", 1}};
const Keyword kParities[] = {{"NONE", 0}, {"ODD", 1}, {"EVEN", 2}, {"MARK", 3}, {"SPACE", 4}};
const Keyword kOnOff[] = {{"ON", 1}, {"OFF", 0}};

// Serial flag bits; the parity code sits in bits 1 to 3.
constexpr uint16_t kSerialSevenDataBits = 0x0001;
constexpr int kSerialParityShift = 1;
constexpr uint16_t kSerialTwoStopBits = 0x0010;
constexpr uint16_t kSerialFlowControl = 0x0020;

// Baud rates this low are taken as "not given".
constexpr uint64_t kLowestBaudRate = 50;
constexpr uint32_t kDefaultBaudRate = 9600;

// Indexed by the groups value. The groups-2 text names 25 although that row
// has no 25; the text is kept as it has always read.
const char* const kTrendLogsMessages[kTrendLogGroupRows] = {
    "If Trend Log Groups is 0, Trend Logs must be one of: 8, 10, 16, 20, 25, 32 or 40",
    "If Trend Log Groups is 1, Trend Logs must be one of: 15, 19, 31, 39, 49 or 63",
    "If Trend Log Groups is 2, Trend Logs must be one of: 14, 18, 30, 38, 25 or 62",
    nullptr,
    "If Trend Log Groups is 4, Trend Logs must be one of: 12, 28, 36 or 60",
};

bool ReadTrendLogLayout(ConfigState& ctx, GeneralConfig& gc) {
    int64_t groups = 0;
    if (ExpectNumber(ctx, "Trend Log Groups", &groups) != kKeyMatched) return false;
    if (!IsTrendLogGroups(groups)) return ReportError(ctx, "Trend Log Groups must be one of: 0, 1, 2 or 4");
    int64_t count = 0;
    if (ExpectNumber(ctx, "Trend Logs", &count) != kKeyMatched) return false;
    int pos = TrendLogSizePosition(groups, count);
    if (pos < 0) return ReportError(ctx, kTrendLogsMessages[groups]);
    ctx.TrendLogCount = static_cast<int32_t>(count);
    gc.trend_log_layout = static_cast<uint32_t>(groups) << 16 | static_cast<uint32_t>(pos);
    return true;
}

// Serial Port and Baud Rate.
bool ReadSerialLine(ConfigState& ctx, GeneralConfig& gc) {
    int32_t port = 0;
    if (!ExpectKeyword(ctx, "Serial Port", kSerialPorts, "Serial Port must be RS485 or RS232", &port)) return false;
    gc.serial_port = static_cast<uint16_t>(port);
    int64_t baud = 0;
    if (ExpectNumber(ctx, "Baud Rate", &baud) != kKeyMatched) return false;
    // Anything from 50 up is kept as written, unchecked (a negative value
    // keeps its two's complement bits).
    gc.baud_rate = InUnsignedRange(baud, 0, kLowestBaudRate - 1) ? kDefaultBaudRate : static_cast<uint32_t>(baud);
    return true;
}

// Parity, Data Bits, Stop Bits and Flow Control into the serial flags.
bool ReadSerialFormat(ConfigState& ctx, GeneralConfig& gc) {
    uint16_t flags = 0;
    int32_t code = 0;
    if (!ExpectKeyword(ctx, "Parity", kParities, "Parity must be one of: NONE, ODD, EVEN, MARK or SPACE", &code)) {
        return false;
    }
    flags |= static_cast<uint16_t>(code << kSerialParityShift);
    int64_t bits = 0;
    if (ExpectNumber(ctx, "Data Bits", &bits) != kKeyMatched) return false;
    if (bits != 7 && bits != 8) return ReportError(ctx, "Data bits must be either 7 or 8");
    if (bits == 7) flags |= kSerialSevenDataBits;
    if (ExpectNumber(ctx, "Stop Bits", &bits) != kKeyMatched) return false;
    if (bits != 1 && bits != 2) return ReportError(ctx, "Stop Bits must be either 1 or 2");
    if (bits == 2) flags |= kSerialTwoStopBits;
    if (!ExpectKeyword(ctx, "Flow Control", kOnOff, "Flow Control must be either ON or OFF", &code)) return false;
    if (code != 0) flags |= kSerialFlowControl;
    gc.serial_flags = flags;
    return true;
}

bool ReadControllerKeys(ConfigState& ctx, GeneralConfig& gc) {
    int32_t type = 0;
    // The text leaves out QTR-5100SPMM although it is accepted.
    if (!ExpectKeyword(ctx, "Controller Type", kControllerTypes,
                       "Controller Type must be one of: QTR-5100, QTR-5100WM, QTR-5100MM or QTR-5100MB", &type)) {
        return false;
    }
    gc.controller_type = static_cast<uint16_t>(type);
    ctx.ControllerType = command::ModelOf(type);
    if (!ReadTrendLogLayout(ctx, gc)) return false;

    switch (command::ModelOf(type)) {
        case command::kQtr5100WM: {
            int32_t mode = 0;
            if (!ExpectKeyword(ctx, "Wireless Mode", kWirelessModes, "Wireless Mode must be T2 Other", &mode)) return false;
            gc.wireless_mode = static_cast<uint16_t>(mode);
            return true;
        }
        case command::kQtr5100MB:
            return ReadSerialLine(ctx, gc);
        case command::kQtr5100MM:
        case command::kQtr5100SPMM:
            return ReadSerialLine(ctx, gc) && ReadSerialFormat(ctx, gc);
        default:
            return true;
    }
}

}  // namespace

const GeneralConfig* ReadGeneralSection(ConfigState& ctx) {
    GeneralConfig& gc = ctx.sections.general;
    gc = GeneralConfig{};
    if (!ReadControllerKeys(ctx, gc)) return nullptr;
    ReadUploadGroup(ctx, kFirstUploadGroup);
    if (ctx.CommandError) return nullptr;
    ReadUploadGroup(ctx, kSecondUploadGroup);
    if (ctx.CommandError) return nullptr;
    if (!ReadTimeKeys(ctx)) return nullptr;
    if (command::ModelOf(gc.controller_type) == command::kQtr5100SPMM && !ReadServerKeys(ctx)) return nullptr;
    return &gc;
}

}  // namespace tw::config
