/*
 * Checks EncodeBlock, which turns one configuration record into a block of tagged values for a
 * given block type and index, with fields chosen by ctx.ControllerType. A few tests compare raw
 * octets. Most compare the token list from test::WalkTags, where each prefix names the tag type: U
 * unsigned, S signed, R real, B boolean, C character string, O octet string. Every block opens
 * with the block type, the index and 0. A refused record, or a capacity that is too small, gives 0
 * with nothing written past the capacity.
 */
#include "app/command.h"
#include "config/block_encoder.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command/command_state.h"
#include "config/records.h"
#include "support/tag_walker.h"

namespace tw::config {
namespace {

using Tokens = std::vector<std::string>;

// snprintf cuts the text to N - 1 characters and always ends the field with a terminator.
template <size_t N>
void SetText(char (&field)[N], const char* text) {
    snprintf(field, N, "%s", text);
}

// Joins the token lists in the order given.
Tokens Concat(std::initializer_list<Tokens> parts) {
    Tokens all;
    for (const Tokens& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class BlockEncoderTest : public ::testing::Test {
protected:
    app::Command ctx;
    // Every test starts from this model; tests that need another one assign ctx.ControllerType
    // themselves.
    void SetUp() override { ctx.ControllerType = command::kQtr5100; }

    // The block's octets; empty when EncodeBlock gives 0.
    std::vector<uint8_t> Encode(BlockType type, uint32_t index, const void* record) {
        uint8_t out[1476];
        size_t n = EncodeBlock(ctx, type, index, record, out, sizeof out);
        return std::vector<uint8_t>(out, out + n);
    }
    // Turns the encoded block into tokens, so field order and tag types can be compared without
    // octet detail.
    Tokens Walk(BlockType type, uint32_t index, const void* record) {
        return test::WalkTags(Encode(type, index, record));
    }
};

// ---- Octets ----

TEST_F(BlockEncoderTest, AnalogOutputOctetsByteForByte) {
    AnalogOutputConfig ao{};
    ao.object_type = 0;
    ao.object_id = 2;
    SetText(ao.name, "AB");
    ao.units = 95;
    // Units 95 is the 5F after the strings. The remaining four unsigned values are fields left at
    // zero by the value-initialization.
    EXPECT_EQ(Encode(kBlockAnalogOutput, 2, &ao),
              test::Octets("21 03 21 02 21 00"  // header: type 3, index 2, 0
                           " 21 00 21 02"       // object type, object ID
                           " 73 00 41 42"       // name AB
                           " 71 00 71 00"       // empty description and device type
                           " 21 5F 21 00 21 00 21 00 21 00"));
}

TEST_F(BlockEncoderTest, FixedScaleAndScanOffsetOctets) {
    // A digital input with the fixed scale values: B true, S 1, R 0.0.
    DigitalInputConfig di{};
    di.scale_type = 1;
    di.integer_scale = 1;
    di.float_scale = 0.0f;
    di.scaling = kNoScaling;
    di.filter = kNoFilter;
    std::vector<uint8_t> block = Encode(kBlockDigitalInput, 0, &di);
    std::vector<uint8_t> scale = test::Octets("11 31 01 44 00 00 00 00");
    // std::search only requires the boolean, signed and real sequence to appear somewhere in the
    // block; its exact position is checked by the token tests.
    EXPECT_NE(std::search(block.begin(), block.end(), scale.begin(), scale.end()), block.end());

    // An M-Bus meter ends: scan time 60, scan offset -1, align YES, reset 1, address 5.
    ctx.ControllerType = command::kQtr5100MB;
    MeterConfig meter{};
    meter.scan_time = 60;
    meter.scan_offset = -1;
    meter.align_time = 1;
    meter.reset_type = 1;
    meter.primary_address = 5;
    block = Encode(kBlockMeter, 0, &meter);
    // A scan offset of -1 takes a single signed octet, FF, and these values must be the block's
    // last nine octets.
    std::vector<uint8_t> tail = test::Octets("21 3C 31 FF 11 21 01 21 05");
    ASSERT_GE(block.size(), tail.size());
    EXPECT_EQ(std::vector<uint8_t>(block.end() - static_cast<long>(tail.size()), block.end()), tail);
}

// ---- Field order ----

GeneralConfig SampleGeneral(uint16_t controller_type) {
    // Each field gets a distinct value so that a misplaced field shows in the token list. The
    // directory is left empty on ftp2 and appears as C''.
    GeneralConfig g{};
    g.controller_type = controller_type;
    // 2 × 65536 + 5 = 131077, which is the first group token.
    g.trend_log_layout = (2u << 16) | 5;
    SetText(g.ftp1.server, "srv1");
    SetText(g.ftp1.user_name, "usr1");
    SetText(g.ftp1.password, "pw1");
    SetText(g.ftp1.directory, "dir1");
    SetText(g.ftp1.site_code, "site1");
    g.ftp1.ftp_port = 21;
    g.ftp1.upload_flags = 0x2014;
    g.ftp1.time1 = 390;
    g.ftp1.time2 = 65535;
    g.ftp1.overlap = 4000;
    SetText(g.ftp2.server, "srv2");
    SetText(g.ftp2.user_name, "usr2");
    SetText(g.ftp2.password, "pw2");
    SetText(g.ftp2.site_code, "site2");
    g.ftp2.ftp_port = 2121;
    g.ftp2.upload_flags = 0x0101;
    g.ftp2.time1 = 1455;
    g.ftp2.time2 = 5;
    g.ftp2.overlap = 7;
    g.serial_port = 1;
    g.baud_rate = 19200;
    g.serial_flags = 0x23;
    g.utc_offset = -60;
    SetText(g.time_server[0], "ts1");
    SetText(g.time_server[1], "ts2");
    SetText(g.time_server[2], "ts3");
    g.time_synch_interval = 600;
    g.time_synch_offset = 30;
    g.time_flags = 0x8001;
    SetText(g.udp_server, "udp.s");
    SetText(g.udp_file, "udp.f");
    g.udp_port = 5000;
    g.udp_interval = 70000;
    SetText(g.tcp_server, "tcp.s");
    SetText(g.tcp_file, "tcp.f");
    g.tcp_port = 5001;
    g.tcp_interval = 70001;
    SetText(g.xml_server, "xml.s");
    SetText(g.xml_file, "xml.f");
    g.xml_port = 5002;
    g.xml_interval = 70002;
    return g;
}

TEST_F(BlockEncoderTest, GeneralBlockByControllerType) {
    const Tokens head = {"U0", "U0", "U0"};
    // Upload flags precede the port in each FTP group: ftp1's 0x2014 is U8212 before U21, and
    // ftp2's 0x0101 is U257 before U2121.
    const Tokens groups = {"U131077", "U0",      "C'srv1'", "C'usr1'", "C'pw1'", "C'dir1'", "C'site1'",
                           "U8212",   "U21",     "U390",    "U65535",  "U4000",  "C'srv2'", "C'usr2'",
                           "C'pw2'",  "C''",     "C'site2'", "U257",   "U2121",  "U1455",   "U5",
                           "U7"};
    const Tokens full_serial = {"U1", "U19200", "U35"};
    // Model code 3 drops the serial flags 0x23 (U35) that codes 2 and 10 send.
    const Tokens mbus_serial = {"U1", "U19200"};
    // time_flags 0x8001 gives U32769 at the end of the time group; utc_offset -60 is the group's
    // only signed value.
    const Tokens time = {"S-60", "C'ts1'", "C'ts2'", "C'ts3'", "U600", "U30", "U32769"};
    const Tokens servers = {"C'udp.s'", "C'udp.f'", "U5000", "U70000", "C'tcp.s'", "C'tcp.f'",
                            "U5001",    "U70001",   "C'xml.s'", "C'xml.f'", "U5002",  "U70002"};
    struct Case {
        uint16_t controller_type;
        Tokens serial;
        Tokens tail;
    };
    // Codes 0 and 1 send no serial group. Only code 10 appends the UDP, TCP and XML server groups.
    const Case cases[] = {
        {0, {}, {}},
        {1, {}, {}},
        {2, full_serial, {}},
        {3, mbus_serial, {}},
        {10, full_serial, servers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controller_type);
        // ModelOf maps the numeric code to the model that the encoder switches on, while the
        // record keeps the raw code.
        ctx.ControllerType = command::ModelOf(c.controller_type);
        GeneralConfig g = SampleGeneral(c.controller_type);
        // The controller type code sits between the three header tokens and the groups.
        Tokens expected = Concat({head, {std::string("U").append(std::to_string(c.controller_type))}, groups, c.serial, time, c.tail});
        EXPECT_EQ(Walk(kBlockGeneral, 0, &g), expected);
    }
}

// Only the fields set here are known by value. The zeros between them are fields the records leave
// at 0, and these still take their places in the sequence.
TEST_F(BlockEncoderTest, InputAndOutputBlocksInOrder) {
    AnalogInputConfig ai{};
    ai.object_type = 2;
    ai.object_id = 11;
    SetText(ai.name, "ai");
    SetText(ai.description, "d");
    SetText(ai.device_type, "dev");
    ai.units = 62;
    ai.polarity = 1;
    ai.input_mode = 4;
    ai.sensor_type = -3;
    ai.coefficient[0] = 1.5f;
    ai.coefficient[1] = -2.25f;
    ai.coefficient[2] = 0.5f;
    ai.filter_time = 7;
    ai.upper_limit = 9;
    // sensor_type -3 is the one signed value, followed by the three coefficients as reals in index
    // order.
    EXPECT_EQ(Walk(kBlockAnalogInput, 3, &ai),
              (Tokens{"U1", "U3", "U0", "U2", "U11", "C'ai'", "C'd'", "C'dev'", "U62", "U0", "U1", "U4", "U0",
                      "S-3", "R1.5", "R-2.25", "R0.5", "U7", "U9"}));

    AnalogOutputConfig ao{};
    ao.object_type = 3;
    ao.object_id = 13;
    SetText(ao.name, "ao");
    SetText(ao.description, "x");
    SetText(ao.device_type, "y");
    ao.units = 98;
    ao.output_mode = 1;
    ao.polarity = 1;
    ao.lower_limit = 10;
    ao.upper_limit = 300;
    EXPECT_EQ(Walk(kBlockAnalogOutput, 7, &ao),
              (Tokens{"U3", "U7", "U0", "U3", "U13", "C'ao'", "C'x'", "C'y'", "U98", "U1", "U1", "U10", "U300"}));

    DigitalOutputConfig dout{};
    dout.object_type = 5;
    dout.object_id = 14;
    SetText(dout.name, "do");
    dout.output_mode = 1;
    dout.polarity = 1;
    dout.mode_word1 = 0xC0;
    dout.mode_word2 = 250;
    // The unset description and device type still appear as empty strings, and mode_word1 0xC0
    // appears as U192.
    EXPECT_EQ(Walk(kBlockDigitalOutput, 1, &dout),
              (Tokens{"U4", "U1", "U0", "U5", "U14", "C'do'", "C''", "C''", "U0", "U1", "U1", "R0", "U192", "U250"}));
}

// kNoScaling and kNoFilter each drop their fields from the end, while 0 is an ordinary value for
// both. The scaling code and the factor U60 always come as a pair, followed by the filter.
TEST_F(BlockEncoderTest, DigitalInputOptionalTail) {
    DigitalInputConfig di{};
    di.object_type = 23;
    di.object_id = 12;
    SetText(di.name, "di");
    SetText(di.device_type, "cnt");
    di.units = 95;
    di.input_mode = 1;
    di.scale_type = 0;
    di.integer_scale = -5;
    di.float_scale = 2.5f;
    di.prescale_multiplier = 3;
    di.prescale_modulo_divider = 4;
    di.max_present_value = 4294967295u;
    di.trigger_type = 2;
    di.factor = 60;
    const Tokens body = {"U2",  "U4", "U0", "U23", "U12", "C'di'", "C''", "C'cnt'", "U95", "U1", "U0",
                         "B0", "S-5", "R2.5", "U3", "U4", "U4294967295", "U2"};
    struct Case {
        uint8_t scaling;
        uint16_t filter;
        Tokens tail;
    };
    // For example, scaling 2 with filter 0 appends U2, U60 and U0, while filter 100 alone appends
    // just U100.
    const Case cases[] = {
        {kNoScaling, kNoFilter, {}},
        {1, kNoFilter, {"U1", "U60"}},
        {kNoScaling, 100, {"U100"}},
        {2, 0, {"U2", "U60", "U0"}},
        {0, 64000, {"U0", "U60", "U64000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.scaling) << "/" << c.filter);
        di.scaling = c.scaling;
        di.filter = c.filter;
        EXPECT_EQ(Walk(kBlockDigitalInput, 4, &di), Concat({body, c.tail}));
    }
}

// Shared by the meter tests; vife_count 2 limits the octet string to FD 3A.
MeterConfig SampleMeter() {
    MeterConfig m{};
    m.object_type = 23;
    m.object_id = 40;
    SetText(m.name, "m");
    SetText(m.description, "heat");
    SetText(m.device_type, "dt");
    m.units = 95;
    m.scale_type = 1;
    m.integer_scale = 1;
    m.prescale_multiplier = 2;
    m.prescale_modulo_divider = 3;
    m.max_present_value = 4294967295u;
    m.address_match = 5;
    m.serial_number = 0x12345678;
    m.manufacturer = 0x0421;
    m.version = 3;
    m.type = 7;
    m.function_field = 16;
    m.tariff = 2;
    m.unit_number = 1;
    m.vif = 0x13;
    m.vife_count = 2;
    m.vife[0] = 0xFD;
    m.vife[1] = 0x3A;
    m.timeout = 3600;
    m.scan_time = 60;
    m.scan_offset = -1;
    m.align_time = 1;
    m.reset_type = 2;
    m.primary_address = 252;
    return m;
}

// Both models share the body and differ only in the tail. The WM model ends with the timeout; the
// MB model ends with the scan time, scan offset, align flag, reset type and primary address.
TEST_F(BlockEncoderTest, MeterTailFollowsControllerType) {
    // serial_number 0x12345678 shows as U305419896, and manufacturer 0x0421 as U1057.
    const Tokens body = {"U40", "C'm'", "C'heat'", "C'dt'", "U95", "B1",    "S1",    "R0",
                         "U2",  "U3",   "U4294967295", "U5", "U305419896", "U1057", "U3", "U7",
                         "U16", "U2",   "U1",      "U19",   "U2",          "O:FD3A"};
    const MeterConfig m = SampleMeter();

    ctx.ControllerType = command::kQtr5100WM;
    EXPECT_EQ(Walk(kBlockMeter, 6, &m), Concat({{"U5", "U6", "U0", "U23"}, body, {"U3600"}}));

    ctx.ControllerType = command::kQtr5100MB;
    EXPECT_EQ(Walk(kBlockMeter, 6, &m), Concat({{"U5", "U6", "U0", "U23"}, body, {"U60", "S-1", "B1", "U2", "U252"}}));
}

TEST_F(BlockEncoderTest, VifeCountBoundsTheOctetString) {
    ctx.ControllerType = command::kQtr5100MB;
    MeterConfig m = SampleMeter();
    m.vife_count = 0;  // the bytes stay in the record but are not sent
    Tokens t = Walk(kBlockMeter, 0, &m);
    ASSERT_GE(t.size(), 7u);
    // The MB tail is five tokens, so the count and the empty octet string sit seventh and sixth
    // from the end.
    EXPECT_EQ(Tokens(t.end() - 7, t.end() - 5), (Tokens{"U0", "O:"}));
    std::vector<uint8_t> block = Encode(kBlockMeter, 0, &m);
    std::vector<uint8_t> empty_vife = test::Octets("21 13 21 00 60 21 3C");  // VIF, count 0, empty O, scan time
    EXPECT_NE(std::search(block.begin(), block.end(), empty_vife.begin(), empty_vife.end()), block.end());

    m.vife_count = kMaxVife;
    memset(m.vife, 0xAB, sizeof m.vife);
    t = Walk(kBlockMeter, 0, &m);
    ASSERT_GE(t.size(), 6u);
    // At kMaxVife the string carries twelve AB octets, so this expectation holds only while
    // kMaxVife is 12.
    EXPECT_EQ(t[t.size() - 6], "O:ABABABABABABABABABABABAB");

    m.vife_count = kMaxVife + 1;  // more than the record holds
    // A count above kMaxVife refuses the whole block instead of clipping the string.
    EXPECT_TRUE(Encode(kBlockMeter, 0, &m).empty());
}

// write_priority is set early but encoded after max_present_value. integer_scale 0x04030201 shows
// as S67305985, and point_flags 0x2884 as U10372.
TEST_F(BlockEncoderTest, ModbusPointInOrder) {
    ModbusPointConfig p{};
    p.object_type = 2;
    p.object_id = 15;
    SetText(p.name, "mb");
    SetText(p.description, "m");
    SetText(p.device_type, "dev");
    p.units = 95;
    p.mode = 2;
    p.write_priority = 8;
    p.scale_type = 1;
    p.integer_scale = 0x04030201;
    p.prescale_multiplier = 0xFFFFFFFFu;
    p.prescale_modulo_divider = 1;
    p.max_present_value = 4294967295u;
    p.slave_address = 17;
    p.register_type = 3;
    p.register_number = 40001;
    p.point_flags = 0x2884;
    p.scan_time = 1000;
    EXPECT_EQ(Walk(kBlockModbusPoint, 62, &p),
              (Tokens{"U6",   "U62", "U0",  "U2",          "U15", "C'mb'", "C'm'", "C'dev'", "U95", "U2",
                      "U0",   "B1",  "S67305985", "R0",    "U4294967295", "U1", "U4294967295", "U8", "U17",
                      "U3",   "U40001", "U10372", "U1000"}));
}

// ---- Bounds ----

TEST_F(BlockEncoderTest, IndexBounds) {
    // Each record pointer sits at the index of its block type code, from 0 to 6, as BlockTypeOf
    // maps them.
    SectionRecords records{};
    const void* by_type[] = {&records.general,        &records.analog_input, &records.digital_input,
                             &records.analog_output,  &records.digital_output, &records.meter,
                             &records.modbus_point};
    struct Case {
        int type;
        uint32_t index;
        int32_t controller_type;
        bool accepted;
    };
    // General blocks take only index 0. Types 1 to 4, and meters under code 1, refuse index 8.
    // Meters under code 3 and Modbus points under code 2 take indexes up to 62. Codes 7 and -1
    // name no block type.
    const Case cases[] = {
        {0, 0, 0, true},     {0, 1, 0, false},    {1, 7, 0, true},     {1, 8, 0, false},
        {2, 8, 0, false},    {3, 8, 0, false},    {4, 7, 0, true},     {4, 8, 0, false},
        {5, 7, 1, true},     {5, 8, 1, false},    {5, 62, 3, true},    {5, 63, 3, false},
        {6, 62, 2, true},    {6, 63, 2, false},   {6, 128, 2, false},  {6, 0xFFFFFFFFu, 2, false},
        {7, 0, 0, false},    {-1, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " index " << c.index);
        ctx.ControllerType = command::ModelOf(c.controller_type);
        // Types outside 0 to 6 still get a valid record, so only the type can cause the refusal.
        const void* record = c.type >= 0 && c.type <= 6 ? by_type[c.type] : &records.general;
        std::vector<uint8_t> block = Encode(BlockTypeOf(c.type), c.index, record);
        EXPECT_EQ(!block.empty(), c.accepted);
    }
}

TEST_F(BlockEncoderTest, NeverWritesPastCapacity) {
    ctx.ControllerType = command::kQtr5100SPMM;
    GeneralConfig g = SampleGeneral(command::CodeOf(command::kQtr5100SPMM));
    const size_t full = Encode(kBlockGeneral, 0, &g).size();
    ASSERT_GT(full, 0u);
    // Any capacity below the full size gives 0, and the fill value must survive from cap onward.
    // The check starts at cap, so octets inside the capacity may still be written.
    for (size_t cap = 0; cap <= full; ++cap) {
        std::vector<uint8_t> out(full + 8, 0xEE);
        size_t n = EncodeBlock(ctx, kBlockGeneral, 0, &g, out.data(), cap);
        EXPECT_EQ(n, cap == full ? full : 0u) << cap;
        for (size_t i = cap; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << "cap " << cap << " byte " << i;
    }
    uint8_t out[16];
    // A null record or a null output buffer gives 0.
    EXPECT_EQ(EncodeBlock(ctx, kBlockGeneral, 0, nullptr, out, sizeof out), 0u);
    EXPECT_EQ(EncodeBlock(ctx, kBlockGeneral, 0, &g, nullptr, 1476), 0u);
}

}  // namespace
}  // namespace tw::config
