/*
 * Builds, for one block type and model, the list of configuration keys in the same order in which
 * the decoders take the block's values, so a value's position in the block names its field. Shared
 * runs sit in constant tables that are appended whole: the point head, the scale run, the FTP
 * groups, and the time and server groups. The parts that depend on the model and on the
 * digital-input tail are added under conditions on controller_type and tail_count.
 */
#include "transfer/block_field_names.h"

#include <initializer_list>

#include "command/command_state.h"
#include "config/records.h"

namespace tw::transfer {

namespace {

void Add(BlockFieldNames* out, const char* name) {
    // Names beyond kMaxBlockFields are dropped without notice, so count never exceeds the limit.
    if (out->count < kMaxBlockFields) out->name[out->count++] = name;
}

template <size_t N>
void AddAll(BlockFieldNames* out, const char* const (&names)[N]) {
    for (const char* n : names) Add(out, n);
}

// The flags name comes before the port, matching the order in which the upload group is decoded.
constexpr const char* kFtp1[] = {"FTP Server",  "FTP User Name",  "FTP Password",
                                 "FTP Directory", "FTP Site Code", "FTP File Format/Date Format/File Serial/Remote Config",
                                 "FTP Port",    "FTP Time1/Interval", "FTP Time2/Offset",
                                 "FTP Overlap"};
constexpr const char* kFtp2[] = {"FTP2 Server",  "FTP2 User Name",  "FTP2 Password",
                                 "FTP2 Directory", "FTP2 Site Code",
                                 "FTP2 File Format/Date Format/File Serial/Remote Config",
                                 "FTP2 FTP Port", "FTP2 Time1/Interval", "FTP2 Time2/Offset",
                                 "FTP2 Overlap"};
// UTC offset, three time servers, interval and offset, then the time flags, which the decoder
// takes as a separate group.
constexpr const char* kTime[] = {"UTC Offset", "Server 1", "Server 2", "Server 3",
                                 "Interval",   "Offset",   "DST/Log Time/Schedule Time"};
constexpr const char* kServers[] = {"UDP Server", "UDP File", "UDP Port", "UDP Interval",
                                    "TCP Server", "TCP File", "TCP Port", "TCP Interval",
                                    "XML Server", "XML File", "XML Port", "XML Interval"};
// The head of every point block, as TakePointHead reads it.
constexpr const char* kHead[] = {"Object Type", "Object ID", "Name", "Description", "Device Type"};
constexpr const char* kScale[] = {"Scale Type",          "Scale",
                                  "Scale (floating point)", "Prescale Multiplier",
                                  "Prescale Modulo Divider", "Max Present Value"};

void GeneralNames(command::ControllerModel controller_type, BlockFieldNames* out) {
    Add(out, "Controller Type");
    Add(out, "Trend Log Groups/Trend Logs");
    Add(out, "Wireless Mode");
    AddAll(out, kFtp1);
    AddAll(out, kFtp2);
    // Three serial names for kQtr5100MM and kQtr5100SPMM and two for kQtr5100MB, so a general
    // block has 42, 44 or 45 names.
    if (controller_type == command::kQtr5100MM || controller_type == command::kQtr5100SPMM) {
        Add(out, "Serial Port");
        Add(out, "Baud Rate");
        Add(out, "Parity/Data Bits/Stop Bits/Flow Control");
    } else if (controller_type == command::kQtr5100MB) {
        Add(out, "Serial Port");
        Add(out, "Baud Rate");
    }
    AddAll(out, kTime);
    AddAll(out, kServers);
}

}  // namespace

void NamesOfBlock(config::BlockType type, command::ControllerModel controller_type, size_t tail_count,
                  BlockFieldNames* out) {
    // count is reset, so the same struct can be filled again.
    out->count = 0;
    switch (type) {
        case config::kBlockGeneral:
            GeneralNames(controller_type, out);
            break;
        case config::kBlockAnalogInput:
            // An analog input has 16 names: the five head names and eleven more.
            AddAll(out, kHead);
            for (const char* n : {"Units", "(reserved)", "Polarity", "Input Mode", "(reserved)", "Sensor Type",
                                  "Coefficient 1", "Coefficient 2", "Coefficient 3", "Filter Time/Lower Limit",
                                  "Upper limit"}) {
                Add(out, n);
            }
            break;
        case config::kBlockDigitalInput:
            AddAll(out, kHead);
            for (const char* n : {"Units", "Input Mode", "Polarity"}) Add(out, n);
            AddAll(out, kScale);
            Add(out, "Trigger Type");
            // A tail_count of 1 gives Filter; 2 gives Scaling and Factor; 3 gives Scaling, Factor
            // and Filter, matching how the decoder reads them.
            if (tail_count == 1) Add(out, "Filter");
            if (tail_count >= 2) {
                Add(out, "Scaling");
                Add(out, "Factor");
            }
            if (tail_count >= 3) Add(out, "Filter");
            break;
        case config::kBlockAnalogOutput:
            AddAll(out, kHead);
            for (const char* n : {"Units", "Output Mode", "Polarity", "Lower Limit", "Upper limit"}) Add(out, n);
            break;
        case config::kBlockDigitalOutput:
            AddAll(out, kHead);
            // The last two names are the optional mode words; a block without them simply has
            // fewer values than names.
            for (const char* n : {"(reserved)", "Output Mode", "Polarity", "(reserved real)",
                                  "interval/Input Mask", "Duration/Minimum Width"}) {
                Add(out, n);
            }
            break;
        case config::kBlockMeter:
            AddAll(out, kHead);
            Add(out, "Units");
            AddAll(out, kScale);
            for (const char* n : {"Address Match/Match Version/Failure Mode", "Serial Number", "Manufacturer",
                                  "Version", "Type", "Function Field", "Tariff", "Unit Number", "VIF", "VIFE Count",
                                  "VIFE"}) {
                Add(out, n);
            }
            // Meter names end with one Timeout for kQtr5100WM, and with five M-Bus names
            // otherwise: 24 or 28 names in all.
            if (controller_type == command::kQtr5100WM) {
                Add(out, "Timeout");
            } else {
                for (const char* n : {"Scan Time", "Scan Offset", "Align Time", "Reset Type", "Primary Address"}) {
                    Add(out, n);
                }
            }
            break;
        // Any other type gets the Modbus point layout, 20 names in all: the head, units, mode,
        // polarity, the scale run and six register fields.
        default:
            AddAll(out, kHead);
            for (const char* n : {"Units", "Mode", "Polarity"}) Add(out, n);
            for (const char* n : {"Scale Type", "Scale/Value", "Scale (floating point)",
                                  "Prescale Multiplier/Scan Offset", "Prescale Modulo Divider", "Max Present Value",
                                  "Write Priority", "Address", "Register Type", "Register Number",
                                  "Direction/Write Mode/Endianess/Data Type/Register Count/Failure Mode/Retry",
                                  "Scan Time"}) {
                Add(out, n);
            }
            break;
    }
}

}  // namespace tw::transfer
