/*
 * Checks that the configuration printer turns each kind of config block (general settings, analog
 * and digital inputs and outputs, meters, Modbus points) into the expected CR LF text. It also
 * checks that blocks with wrong tags, cut-off bytes, bad indexes or random damage print nothing
 * and stay inside their bytes. The ConfigPrinterTest fixture attaches a PrinterOutput to an
 * app::Command in SetUp; Print encodes a record through test::EncodeRecord and prints it, while
 * PrintRaw passes a block body straight to PrintBlock, and both return only the text that call
 * added. Builder functions fill records with known values that each test then varies. The command
 * context persists across calls within a test, so a printed general block sets the controller type
 * that decides how later meter blocks are read.
 */
#include "app/command.h"
#include "transfer/config_printer.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "command/command_state.h"
#include "config/block_writer.h"
#include "config/records.h"
#include "config/sensor_table.h"
#include "support/tag_walker.h"
#include "transfer/block_decoder.h"
#include "transfer/printer_fixture.h"

namespace tw::transfer {
namespace {

using test::Crlf;

// Writes text into a fixed char array through snprintf, so text longer than N - 1 characters is
// cut and the field always ends with a terminator; N comes from the array type, so no size can be
// passed wrongly.
template <size_t N>
void SetText(char (&field)[N], const char* text) {
    snprintf(field, N, "%s", text);
}

class ConfigPrinterTest : public ::testing::Test {
protected:
    // Shared by encoding and printing for the whole test: it carries the controller type and the
    // last printed records, so one call's result can change how the next block is read.
    app::Command ctx;
    // Connects the output capture before any test body prints; gtest builds a fresh fixture for
    // each test, so every test starts with empty text.
    void SetUp() override { out_.Attach(); }

    // The meter blocks follow the controller type on both sides.
    void UseController(command::ControllerModel type) {
        // Sets the model the printer consults when it reads a meter block.
        ctx.ControllerType = type;
        // Also writes the numeric model code into the stored general record, in the same form
        // MinimalGeneral uses, so encoder and printer see one controller type.
        ctx.printer.general.controller_type = static_cast<uint16_t>(command::CodeOf(type));
    }

    // What printing the record's block adds to the file.
    std::string Print(config::BlockType type, uint8_t index, const void* record) {
        // Taking the length first lets a test print several blocks and still compare only the
        // newest one; an empty return means the block printed nothing at all.
        const size_t before = out_.Text().size();
        // EncodeRecord builds the whole block, its type and index header included, from the record
        // under the current ctx.
        test::PrintEncoded(ctx, test::EncodeRecord(ctx, type, index, record));
        return out_.Text().substr(before);
    }

    // What printing these bytes (the block after its type and index) adds.
    std::string PrintRaw(config::BlockType type, uint8_t index, const std::vector<uint8_t>& bytes) {
        const size_t before = out_.Text().size();
        // The body goes to PrintBlock unencoded, with the type turned into its numeric code, so a
        // test can hand over cut, altered or hand-built bytes and an index the encoder never used.
        PrintBlock(ctx, static_cast<uint8_t>(config::BlockCode(type)), index, bytes.data(), bytes.size());
        return out_.Text().substr(before);
    }

    // Declared after ctx, so member initialization order makes sure ctx exists before the output
    // is bound to it.
    test::PrinterOutput out_{ctx};
};

// The bytes of a block after its type and index.
std::vector<uint8_t> BodyOf(const std::vector<uint8_t>& block) {
    // Both header values are below 64 here: two octets each.
    return std::vector<uint8_t>(block.begin() + 4, block.end());
}

// Starts from a zeroed general record with only the controller type set; those zeros are what
// print as the default lines such as FTP: Disabled, UTC Offset 0 and DST None.
config::GeneralConfig MinimalGeneral(command::ControllerModel controller_type) {
    config::GeneralConfig gc{};
    gc.controller_type = static_cast<uint16_t>(command::CodeOf(controller_type));
    return gc;
}

// Fixed fields give the expected lines in the analog input tests: units 62 prints as
// degrees-celsius, object type 0 as analog input, and filter time 10; only sensor, mode and the
// three coefficients change between cases.
config::AnalogInputConfig AnalogInput(int32_t sensor, uint32_t mode, float c1, float c2, float c3) {
    config::AnalogInputConfig ai{};
    ai.object_type = 0;
    ai.object_id = 7;
    SetText(ai.name, "Duct");
    ai.units = 62;
    ai.input_mode = mode;
    ai.sensor_type = sensor;
    ai.coefficient[0] = c1;
    ai.coefficient[1] = c2;
    ai.coefficient[2] = c3;
    ai.filter_time = 10;
    return ai;
}

// A pulse input that prints as an accumulator: mode 1 is pulse, trigger 1 falling edge, units 19
// kilowatt-hours, and object type 23 accumulator, which adds the scale and prescale lines.
config::DigitalInputConfig PulseInput() {
    config::DigitalInputConfig di{};
    di.input_mode = 1;
    di.trigger_type = 1;
    di.units = 19;
    di.object_type = 23;
    di.object_id = 300;
    SetText(di.name, "Heat");
    SetText(di.description, "Main meter");
    SetText(di.device_type, "Pulse");
    di.scale_type = 0;
    // Needs more than six decimal places, so it shows whether the scale is printed with enough
    // precision to read back unchanged.
    di.float_scale = 0.0001234f;
    di.prescale_multiplier = 1;
    di.prescale_modulo_divider = 10;
    // The all-ones word prints as -1 on the Max Present Value line.
    di.max_present_value = 0xFFFFFFFFu;
    // These marks leave the optional scaling and filter values unset, so the printed input ends at
    // its Device Type line unless a test appends a tail.
    di.scaling = config::kNoScaling;
    di.filter = config::kNoFilter;
    return di;
}

// Every meter field is set so that each line of both the M-Bus and the wireless layouts has a
// known value; which layout prints depends on the controller type in ctx, not on this record.
config::MeterConfig BusMeter() {
    config::MeterConfig m{};
    m.units = 19;
    m.object_type = 0;
    m.object_id = 900;
    SetText(m.name, "Flat 3");
    SetText(m.description, "Heat meter");
    SetText(m.device_type, "Sharky");
    m.scale_type = 0;
    m.integer_scale = 1;
    m.float_scale = 2.5f;
    m.prescale_multiplier = 1;
    m.prescale_modulo_divider = 1;
    m.max_present_value = 0xFFFFFFFFu;
    // Prints as "Primary" with "Match Version : yes"; the wireless test's 0x02 gives "block 1" and
    // "no", and zero gives "Secondary".
    m.address_match = 0x04 | 0x01 | 0x80;
    m.serial_number = 0x12345678;
    m.manufacturer = 0x0421;  // AAA
    m.version = 4;
    m.type = 7;
    // Prints as "max value"; an unknown value such as 5 falls back to "present value".
    m.function_field = 16;
    m.tariff = 1;
    m.unit_number = 2;
    // VIF and VIFE bytes print in decimal: 0x13 as 19, 0xFD and 0x3A as 253 and 58.
    m.vif = 0x13;
    m.vife_count = 2;
    m.vife[0] = 0xFD;
    m.vife[1] = 0x3A;
    m.scan_time = 900;
    // A negative offset prints signed, as -5.
    m.scan_offset = -5;
    m.align_time = 1;
    m.reset_type = 1;
    m.primary_address = 252;
    return m;
}

// Mode 2 prints as a Command point, which shows Value and Scan Offset lines instead of the reading
// lines; scale type 1 makes integer_scale hold the raw 32-bit value to write.
config::ModbusPointConfig CommandPoint(uint16_t flags, int32_t stored) {
    config::ModbusPointConfig p{};
    p.units = 95;
    p.object_type = 2;
    p.object_id = 4100;
    p.mode = 2;
    SetText(p.name, "Reset");
    p.scale_type = 1;
    // The printer decodes this word by the data type, register count and byte order packed into
    // flags; CommandValueByDataTypeAndByteOrder traces each case.
    p.integer_scale = stored;
    p.prescale_multiplier = 30;  // the scan offset
    p.prescale_modulo_divider = 1;
    p.max_present_value = 0xFFFFFFFFu;
    p.slave_address = 5;
    // Register type 3 prints as Holding Register.
    p.register_type = 3;
    p.register_number = 100;
    p.point_flags = flags;
    p.scan_time = 3600;
    return p;
}

// Bits of point_flags: 0x08 prints Endianess Big and 0x10 Word Swap; with neither, the printer
// shows little.
constexpr uint16_t kBig = 0x08;
constexpr uint16_t kWordSwap = 0x10;
// The data type sits from bit 6 and the register count from bit 10: DataType(4) | Count(2) is
// 0x100 | 0x800 = 0x900, a two-register float.
constexpr uint16_t DataType(uint16_t t) { return static_cast<uint16_t>(t << 6); }
constexpr uint16_t Count(uint16_t c) { return static_cast<uint16_t>(c << 10); }

// ---- General section ----

TEST_F(ConfigPrinterTest, MBusGeneralBlockPrintsSerialDefaultsAndSetsControllerType) {
    // For the M-Bus model a zeroed serial section still prints a port and baud rate (RS485, 9600)
    // but no parity or framing lines, unlike the SPMM model.
    config::GeneralConfig gc = MinimalGeneral(command::kQtr5100MB);
    gc.trend_log_layout = 1;  // groups 0, position 1
    // Layout 1 means no groups at position 1, which gives 10 trend logs; printing must also leave
    // ctx.ControllerType set, checked next.
    EXPECT_EQ(Print(config::kBlockGeneral, 0, &gc),
              Crlf("Controller Type : QTR-5100MB\n"
                   "Trend Log Groups: 0\n"
                   "Trend Logs      : 10\n"
                   "Serial Port     : RS485\n"
                   "Baud Rate       : 9600\n"
                   "FTP: Disabled\n"
                   "FTP2: Disabled\n"
                   "UTC Offset  : 0\n"
                   "Time Synch  : Disabled\n"
                   "DST         : None\n"
                   "Log Time    : UTC\n"
                   "Schedule Time : UTC\n"));
    // Printing the general block is what updates the context's controller type.
    EXPECT_EQ(ctx.ControllerType, command::kQtr5100MB);
    // 63 meters follow: the last index is accepted.
    config::MeterConfig m = BusMeter();
    // Index 62 is the last one the M-Bus model allows; IndexLimitsByBlockType checks that 63 is
    // refused.
    EXPECT_NE(Print(config::kBlockMeter, 62, &m), "");
}

TEST_F(ConfigPrinterTest, UploadGroupsAndClockPrintEveryLine) {
    config::GeneralConfig gc = MinimalGeneral(command::kQtr5100);
    // Upper half 4 groups, lower half position 5: prints 4 groups and 60 trend logs.
    gc.trend_log_layout = 4u << 16 | 5u;
    config::UploadGroup& a = gc.ftp1;
    SetText(a.server, "ftp.example.com");
    SetText(a.user_name, "user");
    SetText(a.password, "pw");
    SetText(a.directory, "/d");
    SetText(a.site_code, "S1");
    a.upload_flags = 0x10 | 4 | 0x300 | 0x1000 | 0x2000 | 0x4000 | 0x8000;
    a.ftp_port = 21;
    // 600 minutes prints in clock form as 10:00.
    a.time1 = 600;
    // 65535 marks an unused second time and prints an empty Time2 line.
    a.time2 = 65535;
    a.overlap = 15;
    config::UploadGroup& b = gc.ftp2;
    SetText(b.server, "b.example.com");
    SetText(b.user_name, "u2");
    SetText(b.password, "p2");
    b.upload_flags = 1 | 0x100;
    b.ftp_port = 2121;
    // A first time of 1440 or more switches FTP2 to the interval form: 1500 - 1440 gives Interval
    // 60, and time2 gives Offset 5.
    b.time1 = 1500;
    b.time2 = 5;
    // Printed signed as -60.
    gc.utc_offset = -60;
    SetText(gc.time_server[0], "a");
    SetText(gc.time_server[1], "b");
    SetText(gc.time_server[2], "c");
    gc.time_synch_interval = 60;
    gc.time_synch_offset = 5;
    // These two bits print as DST EU and Log Time Local; Schedule Time stays UTC.
    gc.time_flags = 0x0001 | 0x8000;
    // FTP1 is filled with every option and FTP2 with few, so the text lists every line either
    // group can print; empty texts in FTP2 still print their lines, with the separator's trailing
    // space.
    EXPECT_EQ(Print(config::kBlockGeneral, 0, &gc),
              Crlf("Controller Type : QTR-5100\n"
                   "Trend Log Groups: 4\n"
                   "Trend Logs      : 60\n"
                   "FTP: Enabled\n"
                   "File Format : d-ozavo multi\n"
                   "Date Format : ISO 8601\n"
                   "Server      : ftp.example.com\n"
                   "User Name   : user\n"
                   "Password    : pw\n"
                   "Directory   : /d\n"
                   "Site Code   : S1\n"
                   "File Serial : sequential 000\n"
                   "FTP Port    : 21\n"
                   "Time1       : 10:00\n"
                   "Time2       :\n"
                   "Overlap     : 15\n"
                   "Remote Config : Enabled\n"
                   "Change Dir    : Yes\n"
                   "File Action   : Delete\n"
                   "Check In      : Yes\n"
                   "FTP2: Enabled\n"
                   "File Format : d-ozavo\n"
                   "Date Format : us\n"
                   "Server      : b.example.com\n"
                   "User Name   : u2\n"
                   "Password    : p2\n"
                   "Directory   : \n"
                   "Site Code   : \n"
                   "File Serial : sequential 0\n"
                   "FTP Port    : 2121\n"
                   "Interval    : 60\n"
                   "Offset      : 5\n"
                   "Overlap     : 0\n"
                   "Remote Config : Disabled\n"
                   "UTC Offset  : -60\n"
                   "Time Synch  : Enabled\n"
                   "Server 1    : a\n"
                   "Server 2    : b\n"
                   "Server 3    : c\n"
                   "Interval    : 60\n"
                   "Offset      : 5\n"
                   "DST         : EU\n"
                   "Log Time    : Local\n"
                   "Schedule Time : UTC\n"));
}

TEST_F(ConfigPrinterTest, UploadScheduleClockOrIntervalForm) {
    struct Case {
        uint16_t time1, time2;
        const char* lines;
    };
    // The clock form covers 0 through 1439 minutes, split into hours and minutes (390 is 06:30);
    // values from 1440 up print as Interval time1 - 1440 and Offset time2.
    const Case cases[] = {
        {600, 65535, "Time1       : 10:00\nTime2       :\n"},
        {390, 1439, "Time1       : 06:30\nTime2       : 23:59\n"},
        {0, 0, "Time1       : 00:00\nTime2       : 00:00\n"},
        {1439, 65535, "Time1       : 23:59\nTime2       :\n"},
        {1500, 5, "Interval    : 60\nOffset      : 5\n"},
        // Interval 0 is stored as 1440: the clock form would show 24:00.
        {1440, 0, "Interval    : 0\nOffset      : 0\n"},
    };
    // Each case starts from a fresh general record; the FTP port makes the first upload group
    // print its schedule lines.
    for (const Case& c : cases) {
        config::GeneralConfig gc = MinimalGeneral(command::kQtr5100);
        gc.ftp1.ftp_port = 21;
        gc.ftp1.time1 = c.time1;
        gc.ftp1.time2 = c.time2;
        std::string text = Print(config::kBlockGeneral, 0, &gc);
        // Matching from FTP Port through Overlap pins the two schedule lines between them, so an
        // added or missing line fails the case.
        EXPECT_NE(text.find(Crlf(std::string("FTP Port    : 21\n") + c.lines + "Overlap     : 0\n")),
                  std::string::npos)
            << c.time1 << "/" << c.time2 << "\n"
            << text;
    }
}

TEST_F(ConfigPrinterTest, TimeSynchEnabledWheneverAnyOfItIsSet) {
    struct Case {
        uint16_t interval, offset;
        int16_t utc_offset;
        const char* server;
        bool enabled;
    };
    // Only the all-zero case prints Disabled; each other case sets exactly one of interval,
    // offset, UTC offset or a server.
    const Case cases[] = {
        {0, 0, 0, "", false}, {60, 0, 0, "", true},  {0, 0, 0, "ntp", true},
        {0, 0, 30, "", true}, {0, 5, 0, "", true},
    };
    for (const Case& c : cases) {
        config::GeneralConfig gc = MinimalGeneral(command::kQtr5100);
        gc.time_synch_interval = c.interval;
        gc.time_synch_offset = c.offset;
        gc.utc_offset = c.utc_offset;
        // Only the third server is set, showing that any server counts and that the empty ones
        // still print their lines.
        SetText(gc.time_server[2], c.server);
        std::string text = Print(config::kBlockGeneral, 0, &gc);
        if (c.enabled) {
            // The search runs on into DST, so the enabled section must end at its Offset line.
            EXPECT_NE(text.find(Crlf("Time Synch  : Enabled\nServer 1    : \nServer 2    : \nServer 3    : " +
                                     std::string(c.server) + "\nInterval    : " + std::to_string(c.interval) +
                                     "\nOffset      : " + std::to_string(c.offset) + "\nDST")),
                      std::string::npos)
                << text;
        } else {
            // A disabled section goes straight to the DST line, with no server, interval or offset
            // lines.
            EXPECT_NE(text.find(Crlf("Time Synch  : Disabled\nDST")), std::string::npos) << text;
        }
    }
}

TEST_F(ConfigPrinterTest, TrendLogLayoutWord) {
    struct Case {
        uint32_t layout;
        int groups, count;
    };
    // The upper 16 bits hold the group count and the lower 16 bits a position. Valid pairs: no
    // groups at position 0 gives 8, one group at 5 gives 63, two at 5 give 62, four at 3 give 36.
    const Case cases[] = {
        {0, 0, 8},
        {1u << 16 | 5, 1, 63},
        {2u << 16 | 5, 2, 62},
        {4u << 16 | 3, 4, 36},
        // A pair that names no size prints as no groups and the first size
        // (and is named): its own row's first count would not read back.
        {2u << 16 | 4, 0, 8},
        {1u << 16 | 6, 0, 8},
        {3u << 16 | 2, 0, 16},  // 3 groups counts as 0
        {9u << 16 | 1, 0, 10},  // so do groups above 4
        {1u << 16 | 7, 1, 15},  // a position above 6 counts as 0
    };
    // Each layout prints two lines directly between Controller Type and the FTP section, since
    // this model prints no serial lines.
    for (const Case& c : cases) {
        config::GeneralConfig gc = MinimalGeneral(command::kQtr5100);
        gc.trend_log_layout = c.layout;
        std::string text = Print(config::kBlockGeneral, 0, &gc);
        EXPECT_NE(text.find(Crlf("Trend Log Groups: " + std::to_string(c.groups) +
                                 "\nTrend Logs      : " + std::to_string(c.count) + "\nFTP:")),
                  std::string::npos)
            << std::hex << c.layout << "\n"
            << text;
    }
}

TEST_F(ConfigPrinterTest, SerialSetAndDataServersByModel) {
    // The SPMM model prints the full serial section and the UDP, TCP and XML server sections.
    config::GeneralConfig gc = MinimalGeneral(command::kQtr5100SPMM);
    gc.serial_port = 1;
    gc.baud_rate = 19200;
    // The value 2 is parity code 1 (Odd, per the loop below); the other bits here print as 7 data
    // bits, 2 stop bits and flow control on.
    gc.serial_flags = 2 | 1 | 16 | 32;
    SetText(gc.tcp_server, "tcp.example.com");
    SetText(gc.tcp_file, "data.csv");
    gc.tcp_port = 502;
    // Printed signed as -1.
    gc.tcp_interval = 0xFFFFFFFFu;
    SetText(gc.xml_server, "xml.example.com");
    SetText(gc.xml_file, "feed.xml");
    gc.xml_port = 8080;
    gc.xml_interval = 3600;
    // The UDP section is left zeroed yet still prints every one of its lines.
    EXPECT_EQ(Print(config::kBlockGeneral, 0, &gc),
              Crlf("Controller Type : QTR-5100SPMM\n"
                   "Trend Log Groups: 0\n"
                   "Trend Logs      : 8\n"
                   "Serial Port     : RS232\n"
                   "Baud Rate       : 19200\n"
                   "Parity          : Odd\n"
                   "Data Bits       : 7\n"
                   "Stop Bits       : 2\n"
                   "Flow Control    : On\n"
                   "FTP: Disabled\n"
                   "FTP2: Disabled\n"
                   "UTC Offset  : 0\n"
                   "Time Synch  : Disabled\n"
                   "DST         : None\n"
                   "Log Time    : UTC\n"
                   "Schedule Time : UTC\n"
                   "UDP Server    : \n"
                   "UDP File      : \n"
                   "UDP Port      : 0\n"
                   "Interval      : 0\n"
                   "TCP Server    : tcp.example.com\n"
                   "TCP File      : data.csv\n"
                   "TCP Port      : 502\n"
                   "Interval      : -1\n"
                   "XML Server    : xml.example.com\n"
                   "XML File      : feed.xml\n"
                   "XML Port      : 8080\n"
                   "Interval      : 3600\n"));

    // Indexed by the three-bit parity code in bits 1 to 3; codes 5 to 7 have no name and print
    // None.
    const char* parities[] = {"None", "Odd", "Even", "Mark", "Space", "None", "None", "None"};
    for (uint16_t code = 0; code < 8; ++code) {
        gc = MinimalGeneral(command::kQtr5100MM);
        // Only the parity code is set, so the other framing lines show their zero defaults: 8 data
        // bits, 1 stop bit, flow off.
        gc.serial_flags = static_cast<uint16_t>(code << 1);
        std::string text = Print(config::kBlockGeneral, 0, &gc);
        EXPECT_NE(text.find(Crlf(std::string("Parity          : ") + parities[code] +
                                 "\nData Bits       : 8\nStop Bits       : 1\nFlow Control    : Off\n")),
                  std::string::npos)
            << text;
    }

    // The WM model prints a Wireless Mode line after the trend log lines in place of serial lines;
    // zero prints as T2 Other.
    gc = MinimalGeneral(command::kQtr5100WM);
    EXPECT_NE(Print(config::kBlockGeneral, 0, &gc).find(Crlf("Trend Logs      : 8\nWireless Mode   : T2 Other\nFTP:")),
              std::string::npos);
}

// ---- Analog inputs ----

TEST_F(ConfigPrinterTest, RangeSensorPrintsItsRangeValue) {
    // The H970 10V sensor prints the range that c1 stands for: 2 × 10 gives Coefficient 20, and
    // the other two print as 0.
    config::AnalogInputConfig ai = AnalogInput(config::kSensorH970_10V, 1, 2.0f, 0.0f, 0.0f);
    EXPECT_EQ(Print(config::kBlockAnalogInput, 3, &ai),
              Crlf("Analog Input: 3\n"
                   "  Input Mode  : voltage\n"
                   "  Sensor Type : H970 10V\n"
                   "  Coefficient : 20, 0, 0\n"
                   "  Units       : degrees-celsius\n"
                   "  Filter Time : 10\n"
                   "  Object Type : analog input\n"
                   "  Object ID   : 7\n"
                   "  Name        : Duct\n"
                   "  Description : \n"
                   "  Device Type : \n"));
}

// Mode 6 is digital, which replaces the sensor, coefficient, units and filter lines with limit and
// polarity lines.
TEST_F(ConfigPrinterTest, AnalogInputInDigitalMode) {
    config::AnalogInputConfig ai = AnalogInput(0, 6, 0, 0, 0);
    ai.filter_time = 10;  // the lower limit
    // The all-ones upper limit prints as -1, and object type 5 prints as binary value.
    ai.upper_limit = 0xFFFFFFFFu;
    ai.polarity = 1;
    ai.object_type = 5;
    SetText(ai.description, "Door");
    SetText(ai.device_type, "Reed");
    EXPECT_EQ(Print(config::kBlockAnalogInput, 7, &ai),
              Crlf("Analog Input: 7\n"
                   "  Input Mode  : digital\n"
                   "  Lower Limit : 10\n"
                   "  Upper limit : -1\n"
                   "  Polarity    : reverse\n"
                   "  Object Type : binary value\n"
                   "  Object ID   : 7\n"
                   "  Name        : Duct\n"
                   "  Description : Door\n"
                   "  Device Type : Reed\n"));
}

TEST_F(ConfigPrinterTest, SensorAndCoefficientLines) {
    struct Case {
        int32_t sensor;
        uint32_t mode;
        float c1, c2, c3;
        const char* lines;
    };
    // Range sensors print c1 scaled back to a range: H970 5V 10 × 5 = 50, H970 MA 6.25 × 16 = 100,
    // H971 25 × 8 = 200. The E-MU sensors show c1 only; E-VANE, CUSTOM and NONE show all three;
    // the named thermistors 0 and 15 show zeros whatever is stored. Sensor 5 prints NONE with
    // zeros, while -10 in mode 0 prints NONE with its own coefficients.
    const Case cases[] = {
        {config::kSensorH970_10V, 1, 2, 0, 0, "H970 10V\n  Coefficient : 20, 0, 0"},
        {config::kSensorH970_5V, 1, 10, 0, 0, "H970 5V\n  Coefficient : 50, 0, 0"},
        {config::kSensorH970mA, 3, 6.25f, -25, 0, "H970 MA\n  Coefficient : 100, 0, 0"},
        // H971 shows the range the reader turns into c1 = range / 8.
        {config::kSensorH971, 3, 25, -300, 0, "H971\n  Coefficient : 200, 0, 0"},
        {config::kSensorEmuRadiance, 1, 250, 7, 1, "E-MU-68-C Radiance\n  Coefficient : 250, 0, 0"},
        {config::kSensorEmuTemperature, 1, 30, -20, 1, "E-MU-68-C Temperature\n  Coefficient : 30, 0, 0"},
        {config::kSensorEVane, 1, 12.5f, -3.25f, 0, "E-VANE\n  Coefficient : 12.5, -3.25, 0"},
        {config::kSensorCustom, 4, 1, 2, 3, "CUSTOM\n  Coefficient : 1, 2, 3"},
        // NONE keeps its coefficients when read back, so they are shown.
        {config::kSensorNone, 0, 2, 0.5f, -0.001f, "NONE\n  Coefficient : 2, 0.5, -0.001"},
        {0, 4, 0.00113010232f, 0.00023395411f, 8.84366571e-08f, "10K3A1\n  Coefficient : 0, 0, 0"},
        {15, 4, 0, 0, 0, "NTCALUG02A103F\n  Coefficient : 0, 0, 0"},
        {5, 4, 1, 2, 3, "NONE\n  Coefficient : 0, 0, 0"},
        {-10, 0, 1, 2, 3, "NONE\n  Coefficient : 1, 2, 3"},
    };
    // Each case checks from Sensor Type through the start of Units, so the coefficient line must
    // follow the sensor line directly.
    for (const Case& c : cases) {
        config::AnalogInputConfig ai = AnalogInput(c.sensor, c.mode, c.c1, c.c2, c.c3);
        std::string text = Print(config::kBlockAnalogInput, 0, &ai);
        EXPECT_NE(text.find(Crlf(std::string("  Sensor Type : ") + c.lines + "\n  Units")), std::string::npos)
            << c.sensor << "\n"
            << text;
    }
}

TEST_F(ConfigPrinterTest, AnalogInputModeLine) {
    // Mode names in the order of their codes 0 to 5.
    const char* names[] = {"raw", "voltage", "current", "4-20mA", "sensor", "resistance"};
    for (uint32_t mode = 0; mode < 6; ++mode) {
        config::AnalogInputConfig ai = AnalogInput(config::kSensorNone, mode, 0, 0, 0);
        // A match at position 0 means the section opens with its header and mode line, and the
        // sensor line must follow them.
        EXPECT_EQ(Print(config::kBlockAnalogInput, 1, &ai).find(Crlf(std::string("Analog Input: 1\n  Input Mode  : ") +
                                                                    names[mode] + "\n  Sensor Type : NONE\n")),
                  0u);
    }
    // An unknown mode prints as raw (and is named): a section without a mode
    // line would not read back.
    config::AnalogInputConfig ai = AnalogInput(config::kSensorNone, 9, 0, 0, 0);
    // Position 0 again: the fallback puts the raw mode line in the same place a known mode would
    // take.
    EXPECT_EQ(Print(config::kBlockAnalogInput, 1, &ai)
                  .find(Crlf("Analog Input: 1\n  Input Mode  : raw\n  Sensor Type : NONE\n")),
              0u);
}

// ---- Digital inputs ----

TEST_F(ConfigPrinterTest, PulseAccumulatorWithoutTail) {
    // The accumulator object type puts the scale, prescale and max lines between Object Type and
    // Object ID, and without a tail nothing follows Device Type.
    config::DigitalInputConfig di = PulseInput();
    EXPECT_EQ(Print(config::kBlockDigitalInput, 2, &di),
              Crlf("Digital Input: 2\n"
                   "  Input Mode   : pulse\n"
                   "  Trigger Type : falling edge\n"
                   "  Units        : kilowatt-hours\n"
                   "  Object Type  : accumulator\n"
                   "  Scale Type   : floating point\n"
                   "  Scale        : 0.0001234\n"  // "%f" would read back as 0.000123
                   "  Prescale Multiplier : 1\n"
                   "  Prescale Modulo Divider : 10\n"
                   "  Max Present Value : -1\n"
                   "  Object ID    : 300\n"
                   "  Name         : Heat\n"
                   "  Description  : Main meter\n"
                   "  Device Type  : Pulse\n"));
}

TEST_F(ConfigPrinterTest, DigitalInputTailByValueCount) {
    struct Case {
        uint8_t mode;
        std::vector<uint32_t> tail;
        const char* lines;  // after the Device Type line
    };
    // One value is the filter, two are scaling and factor, three are all of them. Scaling 0 prints
    // none, 1 multiply, 2 divide, and an unknown 9 none; the last two cases print no tail lines at
    // all.
    const Case cases[] = {
        {1, {}, ""},
        {1, {5}, "  Filter       : 5\n"},  // one value is the filter
        {1, {2, 10}, "  Scaling      : divide\n  Factor       : 10\n"},
        {1, {1, 0, 7}, "  Scaling      : multiply\n  Factor       : 1\n  Filter       : 7\n"},
        {1, {0, 3, 0}, "  Scaling      : none\n  Factor       : 3\n  Filter       : 0\n"},
        {1, {9, 3}, "  Scaling      : none\n  Factor       : 3\n"},
        {1, {255, 3, 65535}, ""},  // the "none given" marks
        {0, {2, 10, 7}, ""},       // only a pulse input has them
    };
    for (const Case& c : cases) {
        config::DigitalInputConfig di = PulseInput();
        di.input_mode = c.mode;
        // Encoded with the no-scaling and no-filter marks, then cut to its body before the chosen
        // values are appended.
        std::vector<uint8_t> block = BodyOf(test::EncodeRecord(ctx, config::kBlockDigitalInput, 0, &di));
        uint8_t extra[32];
        // A separate writer encodes only the tail values; FinishBlock returns the number of bytes
        // written into extra.
        config::BlockWriter w = config::StartBlock(extra, sizeof extra);
        for (uint32_t v : c.tail) config::PutUnsigned(&w, v);
        block.insert(block.end(), extra, extra + config::FinishBlock(w));
        std::string text = PrintRaw(config::kBlockDigitalInput, 0, block);
        const std::string last = Crlf("  Device Type  : Pulse\n");
        // If the body lines are missing, the rest of the case would mean nothing, so ASSERT ends
        // it.
        ASSERT_NE(text.find(last), std::string::npos) << text;
        // Compares every byte after the Device Type line, so extra tail lines fail as surely as
        // missing ones.
        EXPECT_EQ(text.substr(text.find(last) + last.size()), Crlf(c.lines)) << c.tail.size();
    }
}

// Mode 2 prints as Vortex and adds a Period line after Device Type; integer_scale 60999 prints as
// Period 60. Object type 2 is analog value, which brings no scale lines.
TEST_F(ConfigPrinterTest, WindInputPrintsPeriod) {
    config::DigitalInputConfig di{};
    di.input_mode = 2;
    di.units = 74;
    di.object_type = 2;
    di.object_id = 12;
    SetText(di.name, "Wind");
    di.scale_type = 1;
    di.integer_scale = 60999;
    di.scaling = config::kNoScaling;
    di.filter = config::kNoFilter;
    EXPECT_EQ(Print(config::kBlockDigitalInput, 7, &di),
              Crlf("Digital Input: 7\n"
                   "  Input Mode   : Vortex\n"
                   "  Units        : meters-per-second\n"
                   "  Object Type  : analog value\n"
                   "  Object ID    : 12\n"
                   "  Name         : Wind\n"
                   "  Description  : \n"
                   "  Device Type  : \n"
                   "  Period       : 60\n"));
}

// ---- Outputs ----

TEST_F(ConfigPrinterTest, AnalogOutputsNameTheirHardwareObjects) {
    // Output mode 0 prints as analog and shows units but no limits or polarity; units 5 prints as
    // volts.
    config::AnalogOutputConfig ao{};
    ao.units = 5;
    ao.object_type = 0;
    ao.object_id = 20;
    SetText(ao.name, "Valve");
    EXPECT_EQ(Print(config::kBlockAnalogOutput, 0, &ao),
              Crlf("Analog Output: 0\n"
                   "  Output Mode : analog\n"
                   "  Units       : volts\n"
                   "  Object Type : analog output\n"
                   "  Object ID   : 20\n"
                   "  Name        : Valve\n"
                   "  Description : \n"
                   "  Device Type : \n"));
    // Digital mode drops the Units line and adds Lower Limit, Upper limit and Polarity; object
    // type 3 prints as binary output.
    ao.output_mode = 1;
    ao.lower_limit = 0;
    ao.upper_limit = 100;
    ao.polarity = 1;
    ao.object_type = 3;
    EXPECT_EQ(Print(config::kBlockAnalogOutput, 1, &ao),
              Crlf("Analog Output: 1\n"
                   "  Output Mode : digital\n"
                   "  Lower Limit : 0\n"
                   "  Upper limit : 100\n"
                   "  Polarity    : reverse\n"
                   "  Object Type : binary output\n"
                   "  Object ID   : 20\n"
                   "  Name        : Valve\n"
                   "  Description : \n"
                   "  Device Type : \n"));
    // Object type 5 prints as binary value.
    ao.object_type = 5;
    EXPECT_NE(Print(config::kBlockAnalogOutput, 1, &ao).find(Crlf("  Object Type : binary value\n")),
              std::string::npos);
}

TEST_F(ConfigPrinterTest, PassThroughMaskMostSignificantBitFirst) {
    config::DigitalOutputConfig dout{};
    dout.output_mode = 1;
    dout.object_type = 5;
    dout.object_id = 40;
    SetText(dout.name, "Relay");
    dout.mode_word1 = 0xFF00 | 165;  // only the low byte is the mask
    dout.mode_word2 = 250;
    // Mode 1 is pass through, which appends Input Mask and Minimum Width lines from the two mode
    // words: 165 is 0xA5, printed most significant bit first as 10100101, with no trace of the
    // 0xFF high byte.
    EXPECT_EQ(Print(config::kBlockDigitalOutput, 4, &dout),
              Crlf("Digital Output: 4\n"
                   "  Output Mode  : pass through\n"
                   "  Polarity     : normal\n"
                   "  Object Type  : binary value\n"
                   "  Object ID    : 40\n"
                   "  Name         : Relay\n"
                   "  Description  : \n"
                   "  Device Type  : \n"
                   "  Input Mask    : 10100101\n"
                   "  Minimum Width : 250\n"));
}

// Mode 3 prints as synch reset pulse, with mode word 1 as interval and word 2 as duration, both
// after Device Type.
TEST_F(ConfigPrinterTest, DigitalOutputModes) {
    config::DigitalOutputConfig dout{};
    dout.output_mode = 3;
    dout.polarity = 1;
    dout.object_type = 5;
    SetText(dout.name, "Pulse");
    dout.mode_word1 = 60;
    dout.mode_word2 = 5;
    std::string text = Print(config::kBlockDigitalOutput, 0, &dout);
    // Position 0: the section starts with its header, mode and polarity lines.
    EXPECT_EQ(text.find(Crlf("Digital Output: 0\n  Output Mode  : synch reset pulse\n  Polarity     : reverse\n")), 0u);
    EXPECT_NE(text.find(Crlf("  Device Type  : \n  interval     : 60\n  Duration     : 5\n")), std::string::npos);

    // Mode 2 prints as reset pulse.
    dout.output_mode = 2;
    EXPECT_NE(Print(config::kBlockDigitalOutput, 0, &dout).find(Crlf("  Output Mode  : reset pulse\n")),
              std::string::npos);

    // Reset to a zeroed record so nothing left over from the earlier modes shows.
    dout = config::DigitalOutputConfig{};
    dout.output_mode = 7;  // unknown modes print as normal, without mode words
    dout.object_type = 3;
    dout.mode_word1 = 60;
    text = Print(config::kBlockDigitalOutput, 0, &dout);
    EXPECT_NE(text.find(Crlf("  Output Mode  : normal\n")), std::string::npos);
    EXPECT_NE(text.find(Crlf("  Object Type  : binary output\n")), std::string::npos);
    // The section must end at Device Type, proving that mode_word1 = 60 printed nothing for the
    // unknown mode.
    const std::string last = Crlf("  Device Type  : \n");
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
}

// The words are removed from the encoded body so the block ends right after the texts.
TEST_F(ConfigPrinterTest, DigitalOutputWithoutModeWords) {
    config::DigitalOutputConfig dout{};
    dout.output_mode = 1;
    dout.object_type = 5;
    SetText(dout.name, "Relay");
    dout.mode_word1 = 165;
    dout.mode_word2 = 250;
    std::vector<uint8_t> block = BodyOf(test::EncodeRecord(ctx, config::kBlockDigitalOutput, 0, &dout));
    block.resize(block.size() - 4);  // older firmware: both words left out (two octets each)
    std::string text = PrintRaw(config::kBlockDigitalOutput, 0, block);
    // Missing words print as zeros rather than making the whole block print nothing.
    EXPECT_NE(text.find(Crlf("  Input Mask    : 00000000\n  Minimum Width : 0\n")), std::string::npos) << text;
}

// ---- Meters ----

TEST_F(ConfigPrinterTest, BusMeterPrintsInFullWhateverItsPrimaryAddress) {
    // The M-Bus layout: header "M-Bus Meter", scale printed with six decimals, and Primary
    // Address, scan, align, reset and failure lines; object type 0 brings no prescale lines.
    UseController(command::kQtr5100MB);
    config::MeterConfig m = BusMeter();
    EXPECT_EQ(Print(config::kBlockMeter, 5, &m),
              Crlf("M-Bus Meter: 5\n"
                   "  Units        : kilowatt-hours\n"
                   "  Object Type  : analog input\n"
                   "  Object ID     : 900\n"
                   "  Name          : Flat 3\n"
                   "  Description   : Heat meter\n"
                   "  Device Type   : Sharky\n"
                   "  Scale        : 2.500000\n"
                   "  Address Match   : Primary\n"
                   "  Primary Address : 252\n"
                   "  Match Version : yes\n"
                   "  Serial Number : 12345678\n"
                   "  Manufacturer  : AAA\n"
                   "  Version       : 4\n"
                   "  Type          : 7\n"
                   "  Function Field : max value\n"
                   "  Tariff         : 1\n"
                   "  Unit Number    : 2\n"
                   "  VIF            : 19\n"
                   "  VIFE Count     : 2\n"
                   "  VIFE           : 253, 58\n"
                   "  Scan Time       : 900\n"
                   "  Scan Offset     : -5\n"
                   "  Align Time      : Yes\n"
                   "  Reset Type      : SND_NKE\n"
                   "  Failure Mode    : Preserve\n"));

    // An integer scale is what a missing Scale line gives back: no line.
    m.scale_type = 1;
    // Clearing the count, reset type 2, address match 0 and an unknown function field exercise the
    // other branches in one print.
    m.vife_count = 0;
    m.reset_type = 2;
    m.address_match = 0;
    m.function_field = 5;
    std::string text = Print(config::kBlockMeter, 5, &m);
    // No "Scale" substring at all, so neither a Scale nor a Scale Type line prints for a
    // non-accumulator with an integer scale.
    EXPECT_EQ(text.find("Scale"), std::string::npos) << text;
    EXPECT_NE(text.find(Crlf("  Device Type   : Sharky\n  Address Match   : Secondary\n")), std::string::npos);
    // A zero count still prints a VIFE line, showing 0.
    EXPECT_NE(text.find(Crlf("  VIFE Count     : 0\n  VIFE           : 0\n")), std::string::npos);
    // Reset type 2 prints as Application, and with these changes Failure Mode prints Zero.
    EXPECT_NE(text.find(Crlf("  Reset Type      : Application\n  Failure Mode    : Zero\n")), std::string::npos);
    // An unknown function field prints as present value, which the check
    // names; with nothing the Tariff line would run on in its line.
    EXPECT_NE(text.find(Crlf("  Function Field : present value\n  Tariff         : 1\n")), std::string::npos);
}

// Under the WM model the same record prints as a wireless meter, which has no Primary Address,
// scan, align or reset lines and ends with Timeout.
TEST_F(ConfigPrinterTest, WirelessAccumulatorMeter) {
    UseController(command::kQtr5100WM);
    config::MeterConfig m = BusMeter();
    // Object type 23 (accumulator) adds Scale Type, Scale and prescale lines even with an integer
    // scale.
    m.object_type = 23;
    m.scale_type = 1;
    m.integer_scale = 10;
    m.prescale_multiplier = 2;
    m.prescale_modulo_divider = 3;
    m.max_present_value = 99999;
    m.address_match = 0x02;
    // A zero manufacturer word prints as "@@@".
    m.manufacturer = 0;
    m.timeout = 3600;
    m.vife_count = 0;
    EXPECT_EQ(Print(config::kBlockMeter, 7, &m),
              Crlf("Wireless Meter: 7\n"
                   "  Units        : kilowatt-hours\n"
                   "  Object Type  : accumulator\n"
                   "  Object ID     : 900\n"
                   "  Name          : Flat 3\n"
                   "  Description   : Heat meter\n"
                   "  Device Type   : Sharky\n"
                   "  Scale Type   : integer\n"
                   "  Scale        : 10\n"
                   "  Prescale Multiplier     : 2\n"
                   "  Prescale Modulo Divider : 3\n"
                   "  Max Present Value       : 99999\n"
                   "  Address Match : block 1\n"
                   "  Match Version : no\n"
                   "  Serial Number : 12345678\n"
                   "  Manufacturer  : @@@\n"
                   "  Version       : 4\n"
                   "  Type          : 7\n"
                   "  Function Field : max value\n"
                   "  Tariff         : 1\n"
                   "  Unit Number    : 2\n"
                   "  VIF            : 19\n"
                   "  VIFE Count     : 0\n"
                   "  VIFE           : 0\n"
                   "  Timeout        : 3600\n"));
}

TEST_F(ConfigPrinterTest, DisabledMeterByObjectTypeOnEveryModel) {
    // The header follows the model: WM prints Wireless Meter, while both M-Bus and plain models
    // print M-Bus Meter.
    for (command::ControllerModel type : {command::kQtr5100MB, command::kQtr5100WM, command::kQtr5100}) {
        UseController(type);
        config::MeterConfig m{};
        m.object_type = config::kDisabledObjectType;
        m.object_id = 1;
        SetText(m.name, "!!");
        // The primary address differs by model but does not change the output, which is only the
        // header and the Disabled line.
        m.primary_address = type == command::kQtr5100WM ? 0 : 252;
        EXPECT_EQ(Print(config::kBlockMeter, 1, &m),
                  Crlf(type == command::kQtr5100WM ? "Wireless Meter: 1\nDisabled : Yes\n"
                                                   : "M-Bus Meter: 1\nDisabled : Yes\n"));
    }
}

TEST_F(ConfigPrinterTest, MeterTailFollowsTheLastGeneralBlock) {
    // Printing a WM general block is how ctx learns the model here; the encoder then writes the
    // wireless meter layout.
    config::GeneralConfig gc = MinimalGeneral(command::kQtr5100WM);
    Print(config::kBlockGeneral, 0, &gc);
    config::MeterConfig m = BusMeter();
    m.timeout = 60;
    std::vector<uint8_t> wireless = test::EncodeRecord(ctx, config::kBlockMeter, 0, &m);  // ControllerType is now 1
    std::string text = PrintRaw(config::kBlockMeter, 0, BodyOf(wireless));
    // The body alone, printed under the wireless model, reads back as a wireless meter with its
    // Timeout line.
    EXPECT_EQ(text.find(Crlf("Wireless Meter: 0\n")), 0u);
    EXPECT_NE(text.find(Crlf("  Timeout        : 60\n")), std::string::npos);

    // Under an M-Bus general block the same bytes lack the M-Bus tail.
    gc = MinimalGeneral(command::kQtr5100MB);
    Print(config::kBlockGeneral, 0, &gc);
    // The printer writes no part of this block, not even its header, when the bytes do not read as
    // a whole M-Bus meter.
    EXPECT_EQ(PrintRaw(config::kBlockMeter, 0, BodyOf(wireless)), "");
}

TEST_F(ConfigPrinterTest, OverlongVifeCountKeepsTheRecordBound) {
    UseController(command::kQtr5100MB);
    config::MeterConfig m = BusMeter();
    m.vife_count = 12;
    // Twelve VIFE bytes holding 0 through 11.
    for (int i = 0; i < 12; ++i) m.vife[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> block = BodyOf(test::EncodeRecord(ctx, config::kBlockMeter, 0, &m));
    // Make the count 20 and the octet string 20 bytes long.
    std::vector<uint8_t> vife_tail = {0x21, 12, 0x65, 12, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // The pattern is a one-octet Unsigned holding 12 (0x21 12), then an octet string whose length
    // 12 sits in the extended length octet (0x65 12), then the twelve bytes.
    auto at = std::search(block.begin(), block.end(), vife_tail.begin(), vife_tail.end());
    ASSERT_NE(at, block.end());
    // Both the count and the string length become 20.
    at[1] = 20;
    at[3] = 20;
    // Eight more bytes after the 16-byte pattern make the string really 20 bytes long, so the
    // block stays well formed.
    block.insert(at + 16, {12, 13, 14, 15, 16, 17, 18, 19});
    std::string text = PrintRaw(config::kBlockMeter, 0, block);
    // The count prints as given, but only the first 12 bytes are listed, the number the record
    // holds.
    EXPECT_NE(text.find(Crlf("  VIFE Count     : 20\n  VIFE           : 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11\n")),
              std::string::npos)
        << text;
}

// ---- Modbus points ----

TEST_F(ConfigPrinterTest, BigEndianCommandPointPrintsTheValueAsWritten) {
    // With count 2, big endian reverses the four bytes: 0x04030201 prints as 0x01020304, 16909060;
    // the 0x2000 bit prints Retry Yes.
    config::ModbusPointConfig p = CommandPoint(kBig | DataType(2) | Count(2) | 0x2000, 0x04030201);
    EXPECT_EQ(Print(config::kBlockModbusPoint, 9, &p),
              Crlf("Modbus Point: 9\n"
                   "  Mode         : Command\n"
                   "  Object Type  : analog value\n"
                   "  Object ID    : 4100\n"
                   "  Name         : Reset\n"
                   "  Description  : \n"
                   "  Address         : 5\n"
                   "  Register Type   : Holding Register\n"
                   "  Register Number : 100\n"
                   "  Endianess       : Big\n"
                   "  Data Type       : Unsigned\n"
                   "  Register Count  : 2\n"
                   "  Value           : 16909060\n"  // 0x01020304
                   "  Scan Time       : 3600\n"
                   "  Scan Offset     : 30\n"
                   "  Retry           : Yes\n"));
}

TEST_F(ConfigPrinterTest, CommandValueByDataTypeAndByteOrder) {
    struct Case {
        uint16_t flags;
        uint32_t stored;
        const char* lines;
    };
    // Default order reads 0x3FC00000 as the float 1.5; big order reverses 0xCDCCCC3D into
    // 0x3DCCCCCD, printed 0.100000; word swap turns 0xFFFBFFFF into 0xFFFFFFFB, -5; big 0x01000000
    // reverses to 1. Types 15 and 14 print unsigned, and type 3 prints as Bool with value 0.
    const Case cases[] = {
        {DataType(4) | Count(2), 0x3FC00000, "Float\n  Register Count  : 2\n  Value           : 1.500000"},
        {DataType(4) | Count(2) | kBig, 0xCDCCCC3D, "Float\n  Register Count  : 2\n  Value           : 0.100000"},
        {DataType(1) | Count(2) | kWordSwap, 0xFFFBFFFF, "Signed\n  Register Count  : 2\n  Value           : -5"},
        // A single register keeps its two bytes in place, whatever the order.
        {DataType(2) | Count(1) | kBig, 0x00001234, "Unsigned\n  Register Count  : 1\n  Value           : 4660"},
        {DataType(2) | Count(1) | kBig, 0xABCD1234, "Unsigned\n  Register Count  : 1\n  Value           : 4660"},
        {DataType(0) | Count(2) | kBig, 0x01000000, "Bool\n  Register Count  : 2\n  Value           : 1"},
        {DataType(0) | Count(2), 0, "Bool\n  Register Count  : 2\n  Value           : 0"},
        {DataType(15) | Count(4), 0xFFFFFFFF, "ISKRA-T5\n  Register Count  : 4\n  Value           : 4294967295"},
        {DataType(14) | Count(2), 7, "ISKRA-T6\n  Register Count  : 2\n  Value           : 7"},
        {DataType(3) | Count(2), 7, "Bool\n  Register Count  : 2\n  Value           : 0"},
        // The low half of 1.0000001f is the smallest subnormal: written out in full.
        {DataType(4) | Count(1), 0x3F800001,
         "Float\n  Register Count  : 1\n  Value           : 0.000000000000000000000000000000000000000000001"},
    };
    for (const Case& c : cases) {
        config::ModbusPointConfig p = CommandPoint(c.flags, static_cast<int32_t>(c.stored));
        std::string text = Print(config::kBlockModbusPoint, 0, &p);
        // The search spans Data Type through Scan Time, so the count and value lines must sit
        // between them.
        EXPECT_NE(text.find(Crlf(std::string("  Data Type       : ") + c.lines + "\n  Scan Time")), std::string::npos)
            << std::hex << c.flags << " " << c.stored << "\n"
            << text;
    }
}

// A disabled point prints only its header and a Mode line, with its own shorter alignment.
TEST_F(ConfigPrinterTest, DisabledModbusPointPrintsOnlyItsMode) {
    config::ModbusPointConfig p{};
    p.object_type = config::kDisabledObjectType;
    p.object_id = 4;
    SetText(p.name, "$");
    EXPECT_EQ(Print(config::kBlockModbusPoint, 4, &p), Crlf("Modbus Point: 4\n  Mode : Disabled\n"));
}

// A reading point (mode 0, Analog) shows Direction, Write Mode, Failure Mode and Retry lines, and
// no Value or Scan Offset lines.
TEST_F(ConfigPrinterTest, ReadingModbusPoints) {
    config::ModbusPointConfig p{};
    p.units = 5;
    p.object_type = 0;
    p.object_id = 4000;
    SetText(p.name, "Voltage");
    SetText(p.description, "reg 0");
    SetText(p.device_type, "EM24");
    // Printed as its own Write Priority line after Device Type.
    p.write_priority = 16;
    p.scale_type = 1;
    p.integer_scale = 1;
    p.prescale_multiplier = 1;
    p.prescale_modulo_divider = 1;
    p.max_present_value = 0xFFFFFFFFu;
    p.slave_address = 1;
    // Register type 4 prints as Input Register.
    p.register_type = 4;
    // These flags print Read/Write, Immediate, Word Swap, Float, 2 registers and Failure Mode
    // Preserve; the second print shows the other choices.
    p.point_flags = 1 | 0x04 | kWordSwap | DataType(4) | Count(2) | 0x4000;
    p.scan_time = 60;
    EXPECT_EQ(Print(config::kBlockModbusPoint, 0, &p),
              Crlf("Modbus Point: 0\n"
                   "  Mode         : Analog\n"
                   "  Units        : volts\n"
                   "  Object Type  : analog input\n"
                   "  Object ID    : 4000\n"
                   "  Name         : Voltage\n"
                   "  Description  : reg 0\n"
                   "  Device Type  : EM24\n"
                   "  Write Priority : 16\n"
                   "  Address         : 1\n"
                   "  Register Type   : Input Register\n"
                   "  Register Number : 0\n"
                   "  Direction       : Read/Write\n"
                   "  Write Mode      : Immediate\n"
                   "  Endianess       : Word Swap\n"
                   "  Data Type       : Float\n"
                   "  Register Count  : 2\n"
                   "  Scan Time       : 60\n"
                   "  Failure Mode    : Preserve\n"
                   "  Retry           : No\n"));

    // An accumulator (which a digital point cannot be) prints its scale lines.
    p.mode = 0;
    // Object type 23 makes the point an accumulator, which adds the scale and prescale lines.
    p.object_type = 23;
    p.scale_type = 0;
    // The float scale prints with six decimals here, unlike the digital input's shorter form.
    p.float_scale = 0.5f;
    // Register type 1 prints as Coil.
    p.register_type = 1;
    // Flags 2 with no byte-order bits print Write Only, Queued, little and Failure Mode Zero.
    p.point_flags = 2 | DataType(0) | Count(1);
    EXPECT_EQ(Print(config::kBlockModbusPoint, 1, &p),
              Crlf("Modbus Point: 1\n"
                   "  Mode         : Analog\n"
                   "  Units        : volts\n"
                   "  Object Type  : accumulator\n"
                   "  Object ID    : 4000\n"
                   "  Name         : Voltage\n"
                   "  Description  : reg 0\n"
                   "  Device Type  : EM24\n"
                   "  Scale Type   : floating point\n"
                   "  Scale        : 0.500000\n"
                   "  Prescale Multiplier : 1\n"
                   "  Prescale Modulo Divider : 1\n"
                   "  Max Present Value : -1\n"
                   "  Address         : 1\n"
                   "  Register Type   : Coil\n"
                   "  Register Number : 0\n"
                   "  Direction       : Write Only\n"
                   "  Write Mode      : Queued\n"
                   "  Endianess       : little\n"
                   "  Data Type       : Bool\n"
                   "  Register Count  : 1\n"
                   "  Scan Time       : 60\n"
                   "  Failure Mode    : Zero\n"
                   "  Retry           : No\n"));
}

// ---- Blocks that print nothing ----

TEST_F(ConfigPrinterTest, IndexLimitsByBlockType) {
    struct Case {
        uint8_t type, index;
        int32_t controller;
        bool printed;
    };
    // General blocks allow only index 0; analog inputs and digital outputs allow 0 to 7; digital
    // inputs and analog outputs refuse 8; meters allow 0 to 7 under controller code 1 and 0 to 62
    // under code 3; Modbus points allow 0 to 62; types 7 and 255 never print.
    const Case cases[] = {
        {0, 0, 0, true},   {0, 1, 0, false}, {1, 7, 0, true},   {1, 8, 0, false}, {2, 8, 0, false},
        {3, 8, 0, false},  {4, 7, 0, true},  {4, 8, 0, false},  {5, 7, 1, true},  {5, 8, 1, false},
        {5, 62, 3, true},  {5, 63, 3, false}, {6, 62, 2, true}, {6, 63, 2, false}, {7, 0, 0, false},
        {255, 0, 0, false},
    };
    // A block whose fields suit every type up to the index: only the limits decide.
    config::GeneralConfig gc = MinimalGeneral(command::kQtr5100);
    config::AnalogInputConfig ai = AnalogInput(config::kSensorNone, 0, 0, 0, 0);
    config::DigitalInputConfig di = PulseInput();
    config::AnalogOutputConfig ao{};
    config::DigitalOutputConfig dout{};
    config::MeterConfig m = BusMeter();
    config::ModbusPointConfig p = CommandPoint(0, 0);
    // Indexed by block type number; the point appears twice so the borrowed type 7 entry has a
    // record too.
    const void* records[] = {&gc, &ai, &di, &ao, &dout, &m, &p, &p};
    for (const Case& c : cases) {
        // ModelOf turns the case's number into a model so that meter limits follow it.
        UseController(command::ModelOf(c.controller));
        // Encoded under index 0, then handed over with the index of the case.
        const int encode_type = c.type < 7 ? c.type : 6;
        std::vector<uint8_t> block =
            BodyOf(test::EncodeRecord(ctx, config::BlockTypeOf(encode_type), 0, records[encode_type]));
        // The case's index reaches the printer only here, since encoding always used 0.
        std::string text = PrintRaw(config::BlockTypeOf(c.type), c.index, block);
        EXPECT_EQ(!text.empty(), c.printed) << int(c.type) << "/" << int(c.index);
    }
}

TEST_F(ConfigPrinterTest, WrongTagAnywherePrintsNothingAndKeepsTheRecords) {
    config::GeneralConfig gc = MinimalGeneral(command::kQtr5100MM);
    // An MM block printed first sets the state that no damaged variant may change.
    Print(config::kBlockGeneral, 0, &gc);
    ASSERT_EQ(ctx.ControllerType, command::kQtr5100MM);
    // Copied so that any partial write into the stored record shows up in the memcmp below.
    const config::GeneralConfig before = ctx.printer.general;

    gc = MinimalGeneral(command::kQtr5100WM);
    // A WM block: if any variant were accepted, ControllerType would change from MM.
    std::vector<uint8_t> block = BodyOf(test::EncodeRecord(ctx, config::kBlockGeneral, 0, &gc));
    // Walk the values; give each in turn another tag number (Unsigned <-> Signed,
    // anything else -> Unsigned). No variant may print or change the state.
    size_t pos = 0;
    int values = 0;
    while (pos < block.size()) {
        bacnet::TagHeader h;
        // Returns the header's size; zero would mean the walk lost its place.
        size_t hs = bacnet::DecodeTagHeader(block.data() + pos, block.size() - pos, &h);
        ASSERT_NE(hs, 0u);
        std::vector<uint8_t> bad = block;
        // In BACnet application tags, 2 is Unsigned and 3 is Signed.
        const uint8_t other = h.number == 2 ? 3 : 2;
        // Keeps the low nibble, the class bit and length, and changes only the tag number in the
        // high nibble.
        bad[pos] = static_cast<uint8_t>((other << 4) | (bad[pos] & 0x0F));
        EXPECT_EQ(PrintRaw(config::kBlockGeneral, 0, bad), "") << "value " << values;
        EXPECT_EQ(ctx.ControllerType, command::kQtr5100MM);
        EXPECT_EQ(memcmp(&ctx.printer.general, &before, sizeof before), 0);
        // Tag 1 is Boolean, whose value lives in the length bits, so it has no content octets;
        // every other value skips lvt bytes.
        pos += hs + (h.number == 1 ? 0 : h.lvt);
        ++values;
    }
    // Confirms the walk covered the whole block rather than stopping early.
    EXPECT_GT(values, 20);

    // A context tag with the right number is no value of the block either.
    config::AnalogOutputConfig ao{};
    block = BodyOf(test::EncodeRecord(ctx, config::kBlockAnalogOutput, 0, &ao));
    // 0x21 is an application Unsigned of one octet.
    ASSERT_EQ(block[0], 0x21);
    // Setting bit 3 makes the same tag number a context tag.
    block[0] = 0x29;
    EXPECT_EQ(PrintRaw(config::kBlockAnalogOutput, 0, block), "");
    // Nor is a first value of another kind.
    EXPECT_EQ(PrintRaw(config::kBlockAnalogOutput, 0, test::Octets("31 00")), "");
    // An empty body prints nothing too.
    EXPECT_EQ(PrintRaw(config::kBlockAnalogOutput, 0, {}), "");
}

TEST_F(ConfigPrinterTest, TruncatedBlocksPrintNothing) {
    // The M-Bus model, so the meter encodes and reads with the M-Bus layout.
    UseController(command::kQtr5100MB);
    config::AnalogInputConfig ai = AnalogInput(config::kSensorCustom, 0, 1, 2, 3);
    config::AnalogOutputConfig ao{};
    config::MeterConfig m = BusMeter();
    config::ModbusPointConfig p = CommandPoint(0, 0);
    const struct {
        uint8_t type;
        const void* record;
    } whole[] = {{1, &ai}, {3, &ao}, {5, &m}, {6, &p}};
    // These four types have no optional tail, so any shorter body must fail.
    for (const auto& w : whole) {
        std::vector<uint8_t> block = BodyOf(test::EncodeRecord(ctx, config::BlockTypeOf(w.type), 0, w.record));
        // The uncut body must print, or the empty results below would prove nothing.
        ASSERT_NE(PrintRaw(config::BlockTypeOf(w.type), 0, block), "");
        // Every prefix is tried, from empty up to one byte short.
        for (size_t cut = 0; cut < block.size(); ++cut) {
            std::vector<uint8_t> part(block.begin(), block.begin() + static_cast<ptrdiff_t>(cut));
            EXPECT_EQ(PrintRaw(config::BlockTypeOf(w.type), 0, part), "") << int(w.type) << " cut at " << cut;
        }
    }
    // Blocks with optional tails: a value cut in the middle still spoils them.
    config::GeneralConfig gc = MinimalGeneral(command::kQtr5100SPMM);
    // The tails are set so that each block ends in its optional values.
    SetText(gc.xml_file, "feed.xml");
    gc.xml_interval = 3600;
    config::DigitalInputConfig di = PulseInput();
    di.scaling = 1;
    di.factor = 300;
    di.filter = 400;
    config::DigitalOutputConfig dout{};
    dout.mode_word2 = 500;
    const struct {
        uint8_t type;
        const void* record;
        size_t cuts[2];  // octets cut off the end
    } tails[] = {{0, &gc, {1, 5}}, {2, &di, {1, 4}}, {4, &dout, {1, 3}}};
    // Each cut length ends the block inside its last value, which must spoil the block rather than
    // be taken as an absent tail.
    for (const auto& t : tails) {
        std::vector<uint8_t> block = BodyOf(test::EncodeRecord(ctx, config::BlockTypeOf(t.type), 0, t.record));
        for (size_t cut : t.cuts) {
            std::vector<uint8_t> part(block.begin(), block.end() - static_cast<ptrdiff_t>(cut));
            EXPECT_EQ(PrintRaw(config::BlockTypeOf(t.type), 0, part), "") << int(t.type) << " short by " << cut;
        }
    }
}

TEST_F(ConfigPrinterTest, TextsAreCutAtTheirFieldWidth) {
    // Build an analog output block by hand with over-long and odd texts.
    uint8_t bytes[512];
    config::BlockWriter w = config::StartBlock(bytes, sizeof bytes);
    // Forty characters, more than the 32 that the name keeps.
    const std::string long_name(40, 'N');
    config::PutUnsigned(&w, 0);  // the header's 0
    config::PutUnsigned(&w, 0);
    config::PutUnsigned(&w, 20);
    // Written with its terminator.
    config::PutText(&w, long_name.c_str(), long_name.size() + 1);
    // Ten bytes including the terminator.
    config::PutText(&w, "two\nlines", 10);
    config::PutText(&w, "", 1);
    // The five remaining unsigned values complete the analog output fields.
    for (uint32_t v : {5u, 0u, 0u, 0u, 0u}) config::PutUnsigned(&w, v);
    std::vector<uint8_t> block(bytes, bytes + config::FinishBlock(w));
    std::string text = PrintRaw(config::kBlockAnalogOutput, 0, block);
    // A line feed inside a text is shown as an escape: it would end the line.
    EXPECT_NE(text.find(Crlf("  Name        : " + std::string(32, 'N') + "\n  Description : two\\nlines\n")),
              std::string::npos)
        << text;
    // The stored record keeps the same 32 characters, so the cut happens on reading, not only when
    // printing.
    EXPECT_EQ(ctx.printer.analog_output.name, std::string(32, 'N'));

    // A server name of 80 characters keeps its first 64.
    config::GeneralConfig gc = MinimalGeneral(command::kQtr5100);
    gc.ftp1.ftp_port = 21;
    std::vector<uint8_t> general = BodyOf(test::EncodeRecord(ctx, config::kBlockGeneral, 0, &gc));
    // The first upload group's server is the first text: 71 00 (empty, encoding 0).
    const std::vector<uint8_t> empty_text = {0x71, 0x00};
    // Finds the first empty text in the body.
    auto at = std::search(general.begin(), general.end(), empty_text.begin(), empty_text.end());
    ASSERT_NE(at, general.end());
    // 0x75 takes its length from the next octet: 81 is the encoding byte plus 80 characters.
    std::vector<uint8_t> server = {0x75, 81, 0x00};
    for (int i = 0; i < 80; ++i) server.push_back(static_cast<uint8_t>('a' + i % 26));
    // erase returns the position for the insert, since the old iterator is no longer valid.
    at = general.erase(at, at + 2);
    general.insert(at, server.begin(), server.end());
    text = PrintRaw(config::kBlockGeneral, 0, general);
    std::string expected;
    // The expected text is the first 64 of the generated letters, cycling a to z.
    for (int i = 0; i < 64; ++i) expected += static_cast<char>('a' + i % 26);
    EXPECT_NE(text.find(Crlf("Server      : " + expected + "\nUser Name")), std::string::npos) << text;
}

// Whatever a device sends, the printer reads only the bytes it is given (the
// sanitizer build checks each read) and every line it writes stays a line.
TEST_F(ConfigPrinterTest, DamagedBlocksStayInsideTheirBytes) {
    // The M-Bus model, so damaged meter blocks are read with the M-Bus layout.
    UseController(command::kQtr5100MB);
    config::GeneralConfig gc = MinimalGeneral(command::kQtr5100SPMM);
    gc.ftp1.ftp_port = 21;
    config::AnalogInputConfig ai = AnalogInput(config::kSensorCustom, 0, 1, 2, 3);
    config::DigitalInputConfig di = PulseInput();
    di.scaling = 1;
    di.filter = 3;
    config::AnalogOutputConfig ao{};
    config::DigitalOutputConfig dout{};
    dout.output_mode = 1;
    config::MeterConfig m = BusMeter();
    config::ModbusPointConfig p = CommandPoint(DataType(4) | Count(2), 0x3FC00000);
    const void* records[] = {&gc, &ai, &di, &ao, &dout, &m, &p};
    // A fixed seed gives the same damage on each run, so a failure repeats.
    uint32_t state = 2024;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        // The low bits of a power-of-two linear congruential generator repeat with short periods;
        // shifting by 8 drops them.
        return state >> 8;
    };
    for (uint8_t type = 0; type < 7; ++type) {
        const std::vector<uint8_t> good = BodyOf(test::EncodeRecord(ctx, config::BlockTypeOf(type), 0, records[type]));
        ASSERT_FALSE(good.empty());
        for (int round = 0; round < 400; ++round) {
            std::vector<uint8_t> bad = good;
            // One to four random bytes are overwritten in each round.
            for (int flips = 1 + static_cast<int>(next() % 4); flips > 0; --flips) {
                bad[next() % bad.size()] = static_cast<uint8_t>(next());
            }
            // Every third round also cuts the body to a length from 0 up to its full size.
            if (round % 3 == 0) bad.resize(next() % (bad.size() + 1));
            // An exact-size copy on the heap: one byte more would be caught.
            std::unique_ptr<uint8_t[]> exact(new uint8_t[bad.size()]);
            std::copy(bad.begin(), bad.end(), exact.get());
            // An empty body passes a null pointer with size zero.
            PrintBlock(ctx, type, 0, bad.empty() ? nullptr : exact.get(), bad.size());
        }
    }
    // Every line break is the file's CR LF: no stray line feed from a text.
    const std::string text = out_.Text();
    // Some variants must still print, so the line check below has text to inspect.
    EXPECT_FALSE(text.empty());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            // The failure message shows up to 220 characters around the bad line feed.
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << text.substr(i > 200 ? i - 200 : 0, 220);
        }
    }
}

// ObjectTypeText maps numbers to names with spaces between words; 31 gives a reserved-range name
// and 65535 the vendor proprietary name.
TEST(ObjectTypeTextTest, BlanksForDashesAndTheTableDefaults) {
    char out[64];
    EXPECT_STREQ(ObjectTypeText(0, out, sizeof out), "analog input");
    EXPECT_STREQ(ObjectTypeText(27, out, sizeof out), "trend log multiple");
    EXPECT_STREQ(ObjectTypeText(31, out, sizeof out), "Reserved for Use by ASHRAE");
    EXPECT_STREQ(ObjectTypeText(65535, out, sizeof out), "Vendor Proprietary Value");
    char small[7];
    // A 7-byte buffer keeps six characters and the terminator, cutting "analog input" to "analog".
    EXPECT_STREQ(ObjectTypeText(0, small, sizeof small), "analog");
}

}  // namespace
}  // namespace tw::transfer
