// A retrieved configuration must set the very blocks it was retrieved from:
// sections are read and encoded, the blocks printed, the printed text read
// and encoded again, and the two sets of blocks compared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/command_state.h"
#include "config/records.h"
#include "config/section_readers.h"
#include "support/config_fixture.h"
#include "support/tag_walker.h"
#include "transfer/block_decoder.h"
#include "transfer/printer_fixture.h"

namespace tw::transfer {
namespace {

// Names one block to read, encode and compare: its block type and its index within that type,
// which is 0 for the general block and the number on a section's first line otherwise.
struct BlockId {
    config::BlockType type;
    uint8_t index;
};

using Block = std::vector<uint8_t>;

// Reads `text` as a configuration file holding the general section and then
// the sections of `order`, and encodes each. Empty on a reader failure, with
// the failure recorded. A trend-log header follows, as in a whole file, so
// that a section may end with its optional keys left out.
std::vector<Block> ReadAndEncode(app::Command& ctx, const std::string& text, const std::vector<BlockId>& order) {
    // The ConfigText object serves the text as the command's configuration file until the function
    // returns. The sections are read in the order given, so `order` must list them as they appear
    // in `text`.
    test::ConfigText file(ctx, text + "Trend Log : 0\n");
    std::vector<Block> blocks;
    for (const BlockId& id : order) {
        // ReadSection returns the parsed record, or nullptr when the reader fails. Each record is
        // encoded at once, before the next section is read.
        const void* record = config::ReadSection(ctx, id.type, id.index);
        if (record == nullptr) {
            ADD_FAILURE() << "reading block " << config::BlockCode(id.type) << "/" << int(id.index) << ": "
                          << test::Status(ctx) << "\n"
                          << text;
            // The empty result makes the caller's size assertion fail, so a case with a reader
            // failure stops before any partial set of blocks is compared.
            return {};
        }
        // EncodeRecord gives an empty block when EncodeBlock returns 0, and the check on the next
        // line reports it.
        blocks.push_back(test::EncodeRecord(ctx, id.type, id.index, record));
        EXPECT_FALSE(blocks.back().empty());
    }
    // Checks the command's recorded status after every section has been read, so a failure noted
    // while the readers still returned records also fails the case.
    EXPECT_FALSE(test::Failed(ctx)) << test::Status(ctx);
    return blocks;
}

// The blocks printed as a read reply would print them; the file's text.
std::string PrintAll(app::Command& ctx, const std::vector<Block>& blocks) {
    // PrinterOutput sets its temporary file as the command's text file, so each PrintBlock writes
    // there. The text is taken before `out` is destroyed, and its destructor then detaches the
    // file and closes it.
    test::PrinterOutput out(ctx);
    // Each block starts with its type and index as encoded values. PrintEncoded takes them off and
    // hands the remaining bytes to PrintBlock, the way a read reply does.
    for (const Block& b : blocks) test::PrintEncoded(ctx, b);
    return out.Text();
}

// Reads, prints, reads the print again; both encodings must agree block for
// block, and printing the second set gives the same text again.
void ExpectRoundTrip(app::Command& ctx, const std::string& text, const std::vector<BlockId>& order) {
    // First pass: the hand-written text becomes blocks, and these blocks are the reference the
    // printed text must reproduce.
    const std::vector<Block> first = ReadAndEncode(ctx, text, order);
    // An assertion rather than an expectation, because the loop below indexes `first` by the
    // positions in `order`.
    ASSERT_EQ(first.size(), order.size());
    const std::string printed = PrintAll(ctx, first);
    // The printed text is read with the same `order`. The printer must therefore write the
    // sections in block order and include every key the readers require.
    const std::vector<Block> second = ReadAndEncode(ctx, printed, order);
    ASSERT_EQ(second.size(), order.size()) << printed;
    for (size_t i = 0; i < order.size(); ++i) {
        // Blocks are compared as WalkTags sees them. On a mismatch, the whole printed text is
        // shown so the line that lost or changed a value can be found.
        EXPECT_EQ(test::WalkTags(second[i]), test::WalkTags(first[i]))
            << "block " << config::BlockCode(order[i].type) << "/" << int(order[i].index) << " printed as\n"
            << printed;
    }
    // Printing the re-read blocks must reproduce the printed text character for character, so the
    // printer's output stays stable from one round trip to the next.
    EXPECT_EQ(PrintAll(ctx, second), printed);
}

// ---- General sections, one per model and then some ----

const char* const kPlainGeneral =
    "Controller Type : QTR-5100\n"
    "Trend Log Groups : 0\n"
    "Trend Logs : 8\n"
    "FTP : DISABLED\n";

// General section of the wireless-meter model. The wireless meter cases use it so that meter
// blocks are read under that controller type.
const char* const kWirelessGeneral =
    "Controller Type : QTR-5100WM\n"
    "Trend Log Groups : 1\n"
    "Trend Logs : 15\n"
    "Wireless Mode : T2 Other\n"
    "FTP : DISABLED\n"
    "FTP2 : DISABLED\n"
    "UTC Offset : 120\n"
    "Time Synch : Disabled\n"
    "DST : NONE\n"
    "Log Time : UTC\n"
    "Schedule Time : UTC\n";

// General section of the Modbus model, with FTP and time synchronisation enabled and Interval and
// Offset at 64000. The Modbus point cases and the command value cases are read under it.
const char* const kModbusGeneral =
    "Controller Type : QTR-5100MM\n"
    "Trend Log Groups : 2\n"
    "Trend Logs : 62\n"
    "Serial Port : RS232\n"
    "Baud Rate : 19200\n"
    "Parity : ODD\n"
    "Data Bits : 7\n"
    "Stop Bits : 2\n"
    "Flow Control : ON\n"
    "FTP : ENABLED\n"
    "File Format : D-OZAVO MULTI\n"
    "Date Format : ISO 8601\n"
    "Server : s\n"
    "User Name : u\n"
    "PASSWORD : p w\n"
    "DIRECTORY : d\n"
    "Site Code : c\n"
    "File Serial : SEQUENTIAL 0\n"
    "FTP Port : 2121\n"
    "Time1 : 23:59\n"
    "Time2 : 00:00\n"
    "Overlap : 15\n"
    "Remote Config : DISABLED\n"
    "UTC Offset : 780\n"
    "Time Synch : Enabled\n"
    "Server 1 : a\n"
    "Server 2 : b\n"
    "Server 3 : c\n"
    "Interval : 64000\n"
    "Offset : 64000\n"
    "DST : NONE\n"
    "Log Time : UTC\n"
    "Schedule Time : LOCAL\n";

// The controller type is in lower case, so the reader must accept it without regard to case. The
// printed form, whatever its case, must read back to the same block. The M-Bus meter cases are
// read under this section.
const char* const kBusGeneral =
    "Controller Type : qtr-5100mb\n"
    "Trend Log Groups : 0\n"
    "Trend Logs : 40\n"
    "Serial Port : RS485\n"
    "Baud Rate : 0\n"
    "FTP : DISABLED\n";

// Each entry is a whole general section, read alone as block 0. After the four named sections come
// entries that reach the FTP2, remote config, UDP/TCP/XML and synchronisation keys and values the
// named ones leave out. One entry has a 64-character third server name.
const std::string kGeneralSections[] = {
    kPlainGeneral,
    kWirelessGeneral,
    kModbusGeneral,
    kBusGeneral,
    // Both schedule forms, Interval 0, remote config, synchronisation enabled
    // with an interval of 0.
    "Controller Type : QTR-5100\n"
    "Trend Log Groups : 4\n"
    "Trend Logs : 60\n"
    "FTP : ENABLED\n"
    "File Format : D-OZAVO MULTI\n"
    "Date Format : EU MINUTES\n"
    "Server : ftp.example.com\n"
    "User Name : user\n"
    "PASSWORD : secret word\n"
    "DIRECTORY :\n"
    "Site Code :\n"
    "File Serial : SEQUENTIAL 000\n"
    "FTP Port : 21\n"
    "Time1 : 06:30\n"
    "Time2 :\n"
    "Overlap : 0\n"
    "Remote Config : ENABLED\n"
    "Change Dir : YES\n"
    "File Action : DELETE\n"
    "Check In : NO\n"
    "FTP2 : ENABLED\n"
    "File Format : D-OZAVO\n"
    "Date Format : US\n"
    "Server : backup.example.com\n"
    "User Name : b\n"
    "PASSWORD : p\n"
    "DIRECTORY : /up load\n"
    "Site Code : S1\n"
    "File Serial : DATE\n"
    "FTP Port : 65535\n"
    "Interval : 0\n"
    "Offset : 0\n"
    "Overlap : 4000\n"
    "Remote Config : ENABLED\n"
    "Change Dir : NO\n"
    "File Action : RENAME\n"
    "Check In : YES\n"
    "UTC Offset : -60\n"
    "Time Synch : Enabled\n"
    "Server 1 : ntp1\n"
    "Server 2 : ntp2\n"
    "Server 3 : ntp3\n"
    "Interval : 0\n"
    "Offset : 0\n"
    "DST : EU\n"
    "Log Time : LOCAL\n"
    "Schedule Time : LOCAL\n",
    // The other parities, date formats and file serials; a UTC offset that
    // synchronisation Disabled does not keep.
    "Controller Type : QTR-5100MM\n"
    "Trend Log Groups : 1\n"
    "Trend Logs : 63\n"
    "Serial Port : RS485\n"
    "Baud Rate : 50\n"
    "Parity : EVEN\n"
    "Data Bits : 8\n"
    "Stop Bits : 1\n"
    "Flow Control : OFF\n"
    "FTP : ENABLED\n"
    "File Format : D-OZAVO\n"
    "Date Format : US MINUTES\n"
    "Server : s\n"
    "User Name : u\n"
    "PASSWORD : p\n"
    "DIRECTORY : d\n"
    "Site Code : c\n"
    "File Serial : SEQUENTIAL 00\n"
    "FTP Port : 1\n"
    "Interval : 64000\n"
    "Offset : 64000\n"
    "Overlap : 1\n"
    "Remote Config : DISABLED\n"
    "FTP2 : ENABLED\n"
    "File Format : D-OZAVO MULTI\n"
    "Date Format : EU\n"
    "Server : s2\n"
    "User Name : u2\n"
    "PASSWORD : p2\n"
    "DIRECTORY : d2\n"
    "Site Code : c2\n"
    "File Serial : SEQUENTIAL 0000\n"
    "FTP Port : 20\n"
    "Time1 : 00:00\n"
    "Time2 : 12:05\n"
    "Overlap : 2\n"
    "Remote Config : DISABLED\n"
    "UTC Offset : 120\n"
    "Time Synch : Disabled\n"
    "DST : NONE\n"
    "Log Time : UTC\n"
    "Schedule Time : UTC\n",
    "Controller Type : QTR-5100SPMM\n"
    "Trend Log Groups : 0\n"
    "Trend Logs : 25\n"
    "Serial Port : RS485\n"
    "Baud Rate : 115200\n"
    "Parity : MARK\n"
    "Data Bits : 8\n"
    "Stop Bits : 1\n"
    "Flow Control : OFF\n"
    "FTP : DISABLED\n"
    "FTP2 : DISABLED\n"
    "UDP Server :\n"
    "UDP File :\n"
    "UDP Port : 0\n"
    "Interval : 4294967295\n"
    "TCP Server : tcp.example.com\n"
    "TCP File : data.csv\n"
    "TCP Port : 65535\n"
    "Interval : 0\n"
    "XML Server : xml.example.com\n"
    "XML File : feed.xml\n"
    "XML Port : 8080\n"
    "Interval : 3600\n",
    "Controller Type : QTR-5100SPMM\n"
    "Trend Log Groups : 2\n"
    "Trend Logs : 14\n"
    "Serial Port : RS232\n"
    "Baud Rate : 9600\n"
    "Parity : SPACE\n"
    "Data Bits : 7\n"
    "Stop Bits : 2\n"
    "Flow Control : ON\n"
    "FTP : DISABLED\n"
    "UTC Offset : -780\n"
    "Time Synch : Enabled\n"
    "Server 1 : pool.ntp.org\n"
    "Server 2 : time.nist.gov\n"
    "Server 3 : " + std::string(64, 'n') + "\n"
    "Interval : 720\n"
    "Offset : 15\n"
    "DST : NONE\n"
    "Log Time : LOCAL\n"
    "Schedule Time : UTC\n"
    "UDP Server : udp.example.com\n"
    "UDP File : u.csv\n"
    "UDP Port : 9000\n"
    "Interval : 60\n"
    "TCP Server : t\n"
    "TCP File : t.csv\n"
    "TCP Port : 0\n"
    "Interval : 1\n"
    "XML Server : x\n"
    "XML File : x.xml\n"
    "XML Port : 1\n"
    "Interval : 2\n",
};

// One ctx is reused for every entry, and SCOPED_TRACE attaches the section text to any failure
// inside ExpectRoundTrip.
TEST(PrinterRoundTripTest, GeneralSections) {
    app::Command ctx;
    for (const std::string& text : kGeneralSections) {
        SCOPED_TRACE(text);
        ExpectRoundTrip(ctx, text, {{config::kBlockGeneral, 0}});
    }
}

// ---- Point sections, every mode of every block type ----

struct PointCase {
    // General section put before the point section; it decides the controller type the point is
    // read under.
    const char* general;
    // Numeric block type, turned into a BlockType by BlockTypeOf. The cases use 1 to 4 for the
    // input and output types, 5 for wireless and M-Bus meters and 6 for Modbus points.
    int type;
    // Index of the block within its type; it matches the number on the section's first line.
    uint8_t index;
    // Point section text, one "Key : value" line per entry, built by Lines.
    std::string section;
};

// Key/value lines to section text.
std::string Lines(std::initializer_list<const char*> lines) {
    // Each line gets its own "\n", so the last key is ended too and the caller can append the next
    // section straight after it.
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\n";
    return text;
}

// The cases are built once, on the first call, as a function-local static, and each test run then
// walks the same list.
const std::vector<PointCase>& PointCases() {
    // The cases cover every input and output mode and the sensor types, plus field limits such as
    // 4294967295, 65535 and -1 and disabled meters and points. Several cases reuse index 0, which
    // is fine because each case is read and compared on its own.
    static const std::vector<PointCase> cases = {
        // Analog inputs: every mode and every kind of sensor.
        {kPlainGeneral, 1, 0,
         Lines({"Analog Input : 0", "Input Mode : RAW", "Sensor Type : NONE", "Coefficient : 2, 0.5, -1e-3",
                "Units : millivolts", "Filter Time : 0", "Object Type : AV", "Object ID : 5000", "Name : Raw channel",
                "Description :", "Device Type :"})},
        {kPlainGeneral, 1, 1,
         Lines({"Analog Input : 1", "Input Mode : VOLTAGE", "Sensor Type : H970 5V", "Coefficient : 7.3, 0, 0",
                "Units : degrees-celsius", "Filter Time : 10", "Object Type : AI", "Object ID : 5001",
                "Name : Duct temp", "Description : H970 0-5 V", "Device Type : H970"})},
        {kPlainGeneral, 1, 2,
         Lines({"Analog Input : 2", "Input Mode : CURRENT", "Sensor Type : H970 10V", "Coefficient : 0, 0, 0",
                "Units : degrees celsius", "Filter Time : 4294967295", "Object Type : ANALOG INPUT",
                "Object ID : -1", "Name : " "12345678901234567890123456789012", "Description : d",
                "Device Type : t"})},
        {kPlainGeneral, 1, 3,
         Lines({"Analog Input : 3", "Input Mode : 0-20MA", "Sensor Type : CUSTOM",
                "Coefficient : 0.000987654321, 0.000212345678, 0.0000000912345", "Units : degrees-celsius",
                "Filter Time : 12", "Object Type : AI", "Object ID : 5003", "Name : Custom NTC", "Description :",
                "Device Type :"})},
        {kPlainGeneral, 1, 4,
         Lines({"Analog Input : 4", "Input Mode : 4-20MA", "Sensor Type : H970 MA", "Coefficient : 100, 1, 1",
                "Units : percent-relative-humidity", "Filter Time : 1", "Object Type : AV", "Object ID : 5004",
                "Name : RH", "Description :", "Device Type :"})},
        {kPlainGeneral, 1, 5,
         Lines({"Analog Input : 5", "Input Mode : 4-20MA", "Sensor Type : H971", "Coefficient : 0, 0, 0",
                "Units : degrees-celsius", "Filter Time : 1", "Object Type : AI", "Object ID : 5005",
                "Name : H971 default", "Description :", "Device Type :"})},
        {kPlainGeneral, 1, 6,
         Lines({"Analog Input : 6", "Input Mode : CURRENT", "Sensor Type : H971", "Coefficient : 37.3, 0, 0",
                "Units : degrees-celsius", "Filter Time : 1", "Object Type : AI", "Object ID : 5006",
                "Name : H971 range", "Description :", "Device Type :"})},
        {kPlainGeneral, 1, 7,
         Lines({"Analog Input : 7", "Input Mode : SENSOR", "Sensor Type : 10K3A1", "Coefficient : 1, 2, 3",
                "Units : degrees-celsius", "Filter Time : 5", "Object Type : AI", "Object ID : 5007",
                "Name : Room", "Description :", "Device Type :"})},
        {kPlainGeneral, 1, 0,
         Lines({"Analog Input : 0", "Input Mode : RESISTANCE", "Sensor Type : PT1000", "Coefficient : 0, 0, 0",
                "Units : ohms", "Filter Time : 5", "Object Type : AI", "Object ID : 1", "Name : Pt",
                "Description :", "Device Type :"})},
        {kPlainGeneral, 1, 0,
         Lines({"Analog Input : 0", "Input Mode : SENSOR", "Sensor Type : NTCALUG02A103F", "Coefficient : 0,0,0",
                "Units : degrees-celsius", "Filter Time : 5", "Object Type : AI", "Object ID : 1", "Name : Ntc",
                "Description :", "Device Type :"})},
        {kPlainGeneral, 1, 0,
         Lines({"Analog Input : 0", "Input Mode : VOLTAGE", "Sensor Type : E-VANE", "Coefficient : 12.5, -3.25, 9",
                "Units : meters-per-second", "Filter Time : 5", "Object Type : AI", "Object ID : 1",
                "Name : Vane", "Description :", "Device Type :"})},
        {kPlainGeneral, 1, 0,
         Lines({"Analog Input : 0", "Input Mode : RAW", "Sensor Type : E-MU-68-C Temperature",
                "Coefficient : 0, 0, 0", "Units : degrees-celsius", "Filter Time : 5", "Object Type : AI",
                "Object ID : 1", "Name : Emu", "Description :", "Device Type :"})},
        {kPlainGeneral, 1, 0,
         Lines({"Analog Input : 0", "Input Mode : VOLTAGE", "Sensor Type : E-MU-68-C Radiance",
                "Coefficient : 1, 1, 1", "Units : watts-per-square-meter", "Filter Time : 5", "Object Type : AV",
                "Object ID : 1", "Name : Sun", "Description :", "Device Type :"})},
        {kPlainGeneral, 1, 0,
         Lines({"Analog Input : 0", "Input Mode : DIGITAL", "Lower Limit : 10", "Upper Limit : 4294967295",
                "Polarity : REVERSE", "Object Type : BI", "Object ID : 2", "Name : Door", "Description : contact",
                "Device Type :"})},
        {kPlainGeneral, 1, 0,
         Lines({"Analog Input : 0", "Input Mode : DIGITAL", "Lower Limit : 0", "Upper Limit : 0",
                "Polarity : NORMAL", "Object Type : DV", "Object ID : 2", "Name : Door", "Description :",
                "Device Type :"})},
        // Digital inputs.
        {kPlainGeneral, 2, 0,
         Lines({"Digital Input : 0", "Input Mode : NORMAL", "Polarity : REVERSE", "Object Type : DI",
                "Object ID : 10", "Name : Alarm", "Description :", "Device Type :"})},
        {kPlainGeneral, 2, 1,
         Lines({"Digital Input : 1", "Input Mode : DIGITAL", "Polarity : NORMAL", "Object Type : BV",
                "Object ID : 11", "Name : Flag", "Description :", "Device Type :"})},
        {kPlainGeneral, 2, 2,
         Lines({"Digital Input : 2", "Input Mode : PULSE", "Trigger Type : RISING EDGE", "Units : kilowatt-hours",
                "Object Type : ACC", "Scale Type : INTEGER", "Scale : 10", "Prescale Multiplier : 1",
                "Prescale Modulo Divider : 2", "Max Present Value : 4294967295", "Object ID : 12",
                "Name : Energy", "Description :", "Device Type :"})},
        {kPlainGeneral, 2, 3,
         Lines({"Digital Input : 3", "Input Mode : COUNTER", "Trigger Type : FALLING EDGE", "Units : liters",
                "Object Type : ACCUMULATOR", "Scale Type : FLOAT", "Scale : 0.0001234", "Prescale Multiplier : 3",
                "Prescale Modulo Divider : 4", "Max Present Value : 99999", "Object ID : 13", "Name : Water",
                "Description :", "Device Type :", "Scaling : DIVIDE", "Factor : 10", "Filter : 5"})},
        {kPlainGeneral, 2, 4,
         Lines({"Digital Input : 4", "Input Mode : PULSE", "Trigger Type : BOTH EDGES", "Units : no units",
                "Object Type : AI", "Object ID : 14", "Name : Count", "Description :", "Device Type :",
                "Scaling : NONE", "Factor : 1"})},
        {kPlainGeneral, 2, 5,
         Lines({"Digital Input : 5", "Input Mode : PULSE", "Trigger Type : RISING EDGE", "Units : no-units",
                "Object Type : AV", "Object ID : 15", "Name : Filtered", "Description :", "Device Type :",
                "Filter : 0"})},
        {kPlainGeneral, 2, 6,
         Lines({"Digital Input : 6", "Input Mode : PULSE", "Trigger Type : RISING EDGE", "Units : no-units",
                "Object Type : ACC", "Scale Type : FLOATING POINT", "Scale : 123456.789", "Prescale Multiplier : 1",
                "Prescale Modulo Divider : 1", "Max Present Value : 1", "Object ID : 16", "Name : Big",
                "Description :", "Device Type :", "Scaling : MULTIPLY", "Factor : 64000", "Filter : 64000"})},
        {kPlainGeneral, 2, 7,
         Lines({"Digital Input : 7", "Input Mode : VORTEX", "Units : meters-per-second", "Object Type : AI",
                "Object ID : 17", "Name : Wind", "Description :", "Device Type :", "Period : 60"})},
        {kPlainGeneral, 2, 0,
         Lines({"Digital Input : 0", "Input Mode : WIND", "Units : kilometers-per-hour", "Object Type : AV",
                "Object ID : 17", "Name : Wind", "Description :", "Device Type :", "Period : 64000"})},
        // Analog outputs.
        {kPlainGeneral, 3, 0,
         Lines({"Analog Output : 0", "Output Mode : ANALOG", "Units : volts", "Object Type : AO", "Object ID : 20",
                "Name : Valve", "Description :", "Device Type :"})},
        {kPlainGeneral, 3, 1,
         Lines({"Analog Output : 1", "Output Mode : NORMAL", "Units : percent", "Object Type : ANALOG VALUE",
                "Object ID : 21", "Name : Set", "Description : x", "Device Type : y"})},
        {kPlainGeneral, 3, 2,
         Lines({"Analog Output : 2", "Output Mode : DIGITAL", "Lower Limit : 0", "Upper Limit : 100",
                "Polarity : NORMAL", "Object Type : DO", "Object ID : 22", "Name : Fan", "Description :",
                "Device Type :"})},
        {kPlainGeneral, 3, 7,
         Lines({"Analog Output : 7", "Output Mode : BINARY", "Lower Limit : 5", "Upper Limit : 4294967295",
                "Polarity : REVERSE", "Object Type : BV", "Object ID : 27", "Name : Pump", "Description :",
                "Device Type :"})},
        // Digital outputs.
        {kPlainGeneral, 4, 0,
         Lines({"Digital Output : 0", "Output Mode : NORMAL", "Polarity : NORMAL", "Object Type : DO",
                "Object ID : 30", "Name : Relay", "Description :", "Device Type :"})},
        {kPlainGeneral, 4, 1,
         Lines({"Digital Output : 1", "Output Mode : DIGITAL", "Polarity : REVERSE", "Object Type : BV",
                "Object ID : 31", "Name : Flag", "Description :", "Device Type :"})},
        {kPlainGeneral, 4, 2,
         Lines({"Digital Output : 2", "Output Mode : PASS THROUGH", "Polarity : NORMAL", "Object Type : DV",
                "Object ID : 32", "Name : Pass", "Description :", "Device Type :", "Input Mask : 10100101",
                "Minimum Width : 250"})},
        {kPlainGeneral, 4, 3,
         Lines({"Digital Output : 3", "Output Mode : RESET PULSE", "Polarity : REVERSE", "Object Type : BV",
                "Object ID : 33", "Name : Reset", "Description :", "Device Type :", "Interval : 65535",
                "Duration : 0"})},
        {kPlainGeneral, 4, 7,
         Lines({"Digital Output : 7", "Output Mode : SYNCH RESET PULSE", "Polarity : NORMAL",
                "Object Type : DIGITAL VALUE", "Object ID : 37", "Name : Sync", "Description :", "Device Type :",
                "Interval : 60", "Duration : 5"})},
        // Wireless meters.
        {kWirelessGeneral, 5, 0, Lines({"Wireless Meter : 0", "Disabled : Yes"})},
        {kWirelessGeneral, 5, 1,
         Lines({"Wireless Meter : 1", "Units : cubic-meters", "Object Type : AI", "Object ID : 901",
                "Name : Water", "Description :", "Device Type : Multical", "Scale : 0.001",
                "Address Match : BLOCK 1", "Match Version : YES", "Serial Number : 00000001",
                "Manufacturer : KAM", "Version : 27", "Type : 7", "Function Field : PRESENT VALUE", "Tariff : 0",
                "Unit Number : 0", "VIF : 0x13", "VIFE Count : 0", "VIFE : 0", "Timeout : 3600"})},
        {kWirelessGeneral, 5, 7,
         Lines({"Wireless Meter : 7", "Units : kilowatt-hours", "Object Type : ACC", "Object ID : 907",
                "Name : Heat", "Description :", "Device Type :", "Scale Type : INT", "Scale : 10",
                "Prescale Multiplier : 1", "Prescale Modulo Divider : 1", "Max Present Value : 4294967295",
                "Address Match : HEADER", "Match Version : NO", "Serial Number : 99999999", "Manufacturer : abc",
                "Version : 255", "Type : 4", "Function Field : MAX VALUE", "Tariff : 4294967295",
                "Unit Number : 65535", "VIF : 255", "VIFE Count : 3", "VIFE : 0xFD, 0x3A, 255", "Timeout : 0"})},
        {kWirelessGeneral, 5, 2,
         Lines({"Wireless Meter : 2", "Units : watts", "Object Type : AV", "Object ID : 902", "Name : Power",
                "Description :", "Device Type :", "Address Match : HEADER", "Match Version : NO",
                "Serial Number : 12345678", "Manufacturer : @@@", "Version : 0", "Type : 0",
                "Function Field : MIN VALUE", "Tariff : 1", "Unit Number : 1", "VIF : 0", "VIFE Count : 0",
                "VIFE : none", "Timeout : 60"})},
        // M-Bus meters.
        {kBusGeneral, 5, 62, Lines({"M-Bus Meter : 62", "Disabled : Yes"})},
        {kBusGeneral, 5, 0,
         Lines({"M-Bus Meter : 0", "Units : kilowatt-hours", "Object Type : ANALOG INPUT", "Object ID : 800",
                "Name : Flat 1", "Description : Heat", "Device Type : Sharky", "Scale : 2.5",
                "Address Match : PRIMARY", "Primary Address : 252", "Match Version : NO",
                "Serial Number : 12345678", "Manufacturer : DME", "Version : 1", "Type : 4",
                "Function Field : ERROR VALUE", "Tariff : 2", "Unit Number : 3", "VIF : 0x06", "VIFE Count : 12",
                "VIFE : 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xFF", "Scan Time : 900", "Scan Offset : -5",
                "Align Time : YES", "Reset Type : SND_NKE", "Failure Mode : Preserve"})},
        {kBusGeneral, 5, 1,
         Lines({"M-Bus Meter : 1", "Units : cubic-meters", "Object Type : ACC", "Object ID : 801",
                "Name : Flat 2", "Description :", "Device Type :", "Scale Type : FLOAT", "Scale : 0.01",
                "Prescale Multiplier : 7", "Prescale Modulo Divider : 8", "Max Present Value : 9",
                "Address Match : SECONDARY", "Primary Address : 0", "Match Version : YES",
                "Serial Number : 00000000", "Manufacturer : @@@", "Version : 0", "Type : 0",
                "Function Field : PRESENT VALUE", "Tariff : 0", "Unit Number : 0", "VIF : 0", "VIFE Count : 0",
                "VIFE : 0", "Scan Time : 0", "Scan Offset : 2147483647", "Align Time : NO",
                "Reset Type : APPLICATION", "Failure Mode : Zero"})},
        {kBusGeneral, 5, 2,
         Lines({"M-Bus Meter : 2", "Units : watts", "Object Type : AV", "Object ID : 802", "Name : Power",
                "Description :", "Device Type : x", "Address Match : PRIMARY", "Primary Address : 3",
                "Match Version : NO", "Serial Number : 00000003", "Manufacturer : ZZZ", "Version : 2", "Type : 2",
                "Function Field : MIN VALUE", "Tariff : 0", "Unit Number : 0", "VIF : 0x2B", "VIFE Count : 1",
                "VIFE : 0x3C", "Scan Time : 60", "Scan Offset : 0", "Align Time : NO", "Reset Type : NONE",
                "Failure Mode : Zero"})},
        // Modbus points.
        {kModbusGeneral, 6, 0, Lines({"Modbus Point : 0", "Mode : Disabled"})},
        {kModbusGeneral, 6, 1,
         Lines({"Modbus Point : 1", "Mode : ANALOG", "Units : volts", "Object Type : AI", "Object ID : 4000",
                "Name : Voltage", "Description : reg 0", "Device Type : EM24", "Write Priority : 16",
                "Address : 1", "Register Type : INPUT REGISTER", "Register Number : 0", "Direction : RO",
                "Write Mode : QUEUED", "Endianess : LITTLE", "Data Type : FLOAT", "Register Count : 2",
                "Scan Time : 60", "Failure Mode : Zero", "Retry : Yes"})},
        {kModbusGeneral, 6, 2,
         Lines({"Modbus Point : 2", "Mode : ANALOG", "Units : kilowatt-hours", "Object Type : ACC",
                "Object ID : 4002", "Name : Energy", "Description :", "Device Type :", "Scale Type : INTEGER",
                "Scale : -3", "Prescale Multiplier : 1", "Prescale Modulo Divider : 1000",
                "Max Present Value : 4294967295", "Address : 247", "Register Type : HOLDING REGISTER",
                "Register Number : 65535", "Direction : RW", "Write Mode : IMMEDIATE", "Endianess : BIG",
                "Data Type : UNSIGNED", "Register Count : 4", "Scan Time : 4294967295",
                "Failure Mode : Preserve", "Retry : No"})},
        {kModbusGeneral, 6, 3,
         Lines({"Modbus Point : 3", "Mode : ANALOG", "Units : liters", "Object Type : ACCUMULATOR",
                "Object ID : 4003", "Name : Flow", "Description :", "Device Type :", "Scale Type : FLOAT",
                "Scale : 0.5", "Prescale Multiplier : 2", "Prescale Modulo Divider : 3", "Max Present Value : 4",
                "Address : 2", "Register Type : INPUT", "Register Number : 7", "Direction : WO",
                "Write Mode : QUEUED", "Endianess : WORD SWAP", "Data Type : SIGNED", "Register Count : 2",
                "Scan Time : 1", "Failure Mode : Zero", "Retry : No"})},
        {kModbusGeneral, 6, 4,
         Lines({"Modbus Point : 4", "Mode : DIGITAL", "Polarity : REVERSE", "Object Type : BI", "Object ID : 4004",
                "Name : Trip", "Description :", "Device Type :", "Write Priority : 1", "Address : 3",
                "Register Type : COIL", "Register Number : 8", "Direction : Write Only", "Write Mode : QUEUED",
                "Endianess : LITTLE", "Data Type : BOOL", "Register Count : 1", "Scan Time : 5",
                "Failure Mode : Preserve", "Retry : Yes"})},
        {kModbusGeneral, 6, 5,
         Lines({"Modbus Point : 5", "Mode : DIGITAL", "Polarity : NORMAL", "Object Type : DV", "Object ID : 4005",
                "Name : Run", "Description :", "Device Type :", "Write Priority : 8", "Address : 3",
                "Register Type : INPUT", "Register Number : 9", "Direction : READ/WRITE", "Write Mode : IMMEDIATE",
                "Endianess : BIG", "Data Type : ISKRA-T6", "Register Count : 0", "Scan Time : 5",
                "Failure Mode : Zero", "Retry : No"})},
    };
    // Returns a reference to the static list, so the loop in PointSections copies no cases.
    return cases;
}

// Command points, by data type, byte order and register count.
std::string CommandPoint(const char* endianess, const char* data_type, const char* count, const char* value) {
    // Only the byte order, data type, register count and value vary between calls. Every other key
    // of Modbus point 6 stays fixed, so a failing case points to how Value was encoded for that
    // combination.
    return "Modbus Point : 6\nMode : COMMAND\nObject Type : AV\nObject ID : 4006\nName : Command\n"
           "Description : set\nAddress : 9\nRegister Type : HOLDING REGISTER\nRegister Number : 100\n"
           "Endianess : " +
           std::string(endianess) + "\nData Type : " + data_type + "\nRegister Count : " + count +
           "\nValue : " + value + "\nScan Time : 3600\nScan Offset : -1\nRetry : Yes\n";
}

// One ctx is reused for every case, and SCOPED_TRACE labels a failure with the point section.
TEST(PrinterRoundTripTest, PointSections) {
    app::Command ctx;
    for (const PointCase& c : PointCases()) {
        SCOPED_TRACE(c.section);
        // The general block comes first, so the point is read under the model that c.general
        // names, and both blocks must round trip.
        ExpectRoundTrip(ctx, std::string(c.general) + c.section,
                        {{config::kBlockGeneral, 0}, {config::BlockTypeOf(c.type), c.index}});
    }
}

TEST(PrinterRoundTripTest, CommandValues) {
    app::Command ctx;
    // Each row gives the byte order, data type, register count and value. Values are written in
    // hex, decimal, float and word forms, and the printed value need only read back to the same
    // block, not match this text. For example, 1e-40 is a subnormal float and 3.4e38 lies near
    // FLT_MAX.
    const char* const cases[][4] = {
        {"BIG", "UNSIGNED", "2", "0x01020304"},  {"WORD SWAP", "UNSIGNED", "2", "0x01020304"},
        {"LITTLE", "UNSIGNED", "2", "4294967295"}, {"BIG", "UNSIGNED", "1", "0x1234"},
        {"LITTLE", "FLOAT", "2", "1.5"},          {"BIG", "FLOAT", "2", "0.1"},
        {"WORD SWAP", "FLOAT", "2", "-123.456"},  {"LITTLE", "FLOAT", "1", "1.0000001"},
        {"BIG", "FLOAT", "4", "3.4e38"},          {"LITTLE", "FLOAT", "2", "1e-40"},
        {"WORD SWAP", "SIGNED", "2", "-5"},       {"LITTLE", "SIGNED", "9", "-2"},
        {"BIG", "BOOL", "2", "off"},              {"LITTLE", "BOOL", "1", "0"},
        {"LITTLE", "ISKRA-T5", "4", "4294967295"}, {"BIG", "ISKRA-T6", "3", "0x7F"},
    };
    for (const auto& c : cases) {
        // Builds the Modbus point 6 section for this row; the general section is put before it
        // below.
        const std::string section = CommandPoint(c[0], c[1], c[2], c[3]);
        SCOPED_TRACE(section);
        // Block 6 is the Modbus point the CommandPoint text declares, read after the Modbus
        // general block.
        ExpectRoundTrip(ctx, std::string(kModbusGeneral) + section,
                        {{config::kBlockGeneral, 0}, {config::kBlockModbusPoint, 6}});
    }
}

// A whole file of each model: every block the driver reads, in its order.
TEST(PrinterRoundTripTest, ExampleFiles) {
    // A fresh ctx reads each example file whole, from the general section to its last point.
    app::Command ctx;
    // File names are resolved under the examples folder of the source tree by test::SourcePath.
    const char* const files[] = {"qtr5100.txt", "qtr5100wm.txt", "qtr5100mm.txt", "qtr5100mb.txt",
                                 "qtr5100spmm.txt"};
    for (const char* name : files) {
        SCOPED_TRACE(name);
        const std::string text = test::ReadFile(test::SourcePath(std::string("examples/") + name));
        // GTEST_SKIP returns from the test body, so one missing or empty example file skips the
        // files after it as well.
        if (text.empty()) GTEST_SKIP() << "no example " << name;
        std::vector<BlockId> order = {{config::kBlockGeneral, 0}};
        // Eight blocks of each type from analog input through digital output. The loop relies on
        // BlockCode giving those four types consecutive codes.
        for (int type = config::BlockCode(config::kBlockAnalogInput);
             type <= config::BlockCode(config::kBlockDigitalOutput); ++type) {
            for (uint8_t i = 0; i < 8; ++i) order.push_back({config::BlockTypeOf(type), i});
        }
        {
            // The controller type decides what follows the outputs.
            test::ConfigText file(ctx, text);
            // The general section is read alone first, in its own scope, so its ConfigText is gone
            // before ExpectRoundTrip opens the text again. The read also leaves the controller
            // type in ctx.sections.general.
            ASSERT_NE(config::ReadGeneralSection(ctx), nullptr) << test::Status(ctx);
        }
        // The model adds 8 wireless meters, 63 M-Bus meters (indexes 0 to 62) or 63 Modbus points
        // after the outputs. Any other model adds no blocks.
        switch (command::ModelOf(ctx.sections.general.controller_type)) {
            case command::kQtr5100WM:
                for (uint8_t i = 0; i < 8; ++i) order.push_back({config::kBlockMeter, i});
                break;
            case command::kQtr5100MB:
                for (uint8_t i = 0; i < 63; ++i) order.push_back({config::kBlockMeter, i});
                break;
            case command::kQtr5100MM:
            case command::kQtr5100SPMM:
                for (uint8_t i = 0; i < 63; ++i) order.push_back({config::kBlockModbusPoint, i});
                break;
            default:
                break;
        }
        // The whole file must round trip block for block, and `order` must follow the order in
        // which its sections appear.
        ExpectRoundTrip(ctx, text, order);
    }
}

}  // namespace
}  // namespace tw::transfer
