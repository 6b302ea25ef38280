/*
 * Builds random but mostly plausible contents for tests. Each field comes either from a short list
 * of usual values or, when Wild() holds, from a raw Word(). Block fills one configuration record
 * of the given type and encodes it with EncodeRecord. Text, Typed and LoggedProperty encode single
 * values with the BACnet encoders, and TrendLog gathers such values into a map keyed by number.
 * layout_, when not negative, fixes the trend log layout that Block would otherwise draw.
 */
#include "support/random_contents.h"

#include <cstring>
#include <initializer_list>

#include "bacnet/encoding.h"
#include "bacnet/limits.h"
#include "config/records.h"
#include "transfer/printer_fixture.h"

namespace tw::test {

uint32_t RandomContents::Of(std::initializer_list<uint32_t> usual) {
    if (Wild()) return Word();
    // The usual value is chosen by position: with {1, 10, 100} and Pick returning 2, the result is
    // 100.
    return *(usual.begin() + Pick(static_cast<uint32_t>(usual.size())));
}

float RandomContents::Real() {
    if (Wild()) {
        // The word's bits are taken as a float, so NaN, infinities and denormals can come out.
        uint32_t w = Word();
        float f;
        memcpy(&f, &w, sizeof f);
        return f;
    }
    // An integer offset by 10000 is divided by one plus a second draw: Pick results 12345 and 4
    // give 2345 / 5 = 469.
    return static_cast<float>(static_cast<int32_t>(Pick(20001)) - 10000) / static_cast<float>(1 + Pick(100));
}

template <size_t N>
void RandomContents::FillText(char (&field)[N]) {
    // The field is zeroed first, so the octets past the chosen length stay zero.
    memset(field, 0, N);
    const size_t len = Pick(N);
    for (size_t i = 0; i < len; ++i) {
        // Normally the character is ' ' plus Pick(95). When Wild() holds and Pick(4) is 0, it is 1
        // plus Pick(255) instead, so this rare case can reach control and high octets.
        uint32_t c = Wild() && Pick(4) == 0 ? 1 + Pick(255) : ' ' + Pick(95);
        field[i] = static_cast<char>(c);
    }
}

template <class H>
void RandomContents::Head(H* h, std::initializer_list<uint32_t> object_types) {
    h->object_type = Of(object_types);
    h->object_id = Wild() ? Word() : Pick(4194303);
    FillText(h->name);
    FillText(h->description);
    FillText(h->device_type);
    // Only record types that have a units member get one; the requires expression is checked per
    // type at compile time.
    if constexpr (requires { h->units; }) h->units = Of({62, 95, 98, 5, 0});
}

template <class S>
void RandomContents::Scale(S* s) {
    s->scale_type = static_cast<uint8_t>(Pick(2));
    s->integer_scale = static_cast<int32_t>(Of({1, 10, 100}));
    s->float_scale = Real();
    s->prescale_multiplier = Of({1, 0, 60});
    s->prescale_modulo_divider = Of({1, 0, 1000});
    s->max_present_value = Of({0, 99999});
}

template <class G>
void RandomContents::Upload(G* g) {
    FillText(g->server);
    FillText(g->user_name);
    FillText(g->password);
    FillText(g->directory);
    FillText(g->site_code);
    g->ftp_port = static_cast<uint16_t>(Of({0, 21, 2121}));
    // The usual value packs four small fields: Pick results 3, 1, 2 and 5 give 3 | 16 | 512 |
    // 40960 = 41491.
    g->upload_flags = static_cast<uint16_t>(Wild() ? Word() : Pick(5) | (Pick(2) << 4) | (Pick(5) << 8) |
                                                                  (Pick(8) << 13));
    g->time1 = static_cast<uint16_t>(Of({0, 600, 1439, 1440, 1500}));
    g->time2 = static_cast<uint16_t>(Of({0, 65535, 30, 1439}));
    g->overlap = static_cast<uint16_t>(Of({0, 15, 4000}));
}

ValueOctets RandomContents::Block(command::CommandState& ctx, config::BlockType type, uint8_t index, uint16_t model) {
    // Each case fills a zeroed record of its type and returns EncodeRecord's octets for that type
    // and index.
    switch (type) {
        case config::kBlockGeneral: {
            config::GeneralConfig g{};
            g.controller_type = model;
            g.trend_log_layout = Wild() ? Word() : (Pick(5) << 16) | Pick(7);
            // A layout set on the object overrides the drawn one, so a test can fix the trend log
            // layout while the rest stays random.
            if (layout_ >= 0) g.trend_log_layout = static_cast<uint32_t>(layout_);
            g.wireless_mode = static_cast<uint16_t>(Of({0}));
            g.serial_port = static_cast<uint16_t>(Of({0, 1}));
            g.baud_rate = Of({0, 9600, 19200});
            g.serial_flags = static_cast<uint16_t>(Wild() ? Word() : Pick(64));
            Upload(&g.ftp1);
            Upload(&g.ftp2);
            // The cast keeps -60 in the uint32_t list, and converted to int16_t it reads as -60
            // again.
            g.utc_offset = static_cast<int16_t>(Of({0, 60, static_cast<uint32_t>(-60), 780}));
            for (auto& s : g.time_server) FillText(s);
            g.time_synch_interval = static_cast<uint16_t>(Of({0, 60, 64000}));
            g.time_synch_offset = static_cast<uint16_t>(Of({0, 30}));
            g.time_flags = static_cast<uint16_t>(Wild() ? Word() : Pick(2) | (Pick(4) << 14));
            FillText(g.udp_server);
            FillText(g.udp_file);
            FillText(g.tcp_server);
            FillText(g.tcp_file);
            FillText(g.xml_server);
            FillText(g.xml_file);
            g.udp_port = static_cast<uint16_t>(Word());
            g.tcp_port = static_cast<uint16_t>(Word());
            g.xml_port = static_cast<uint16_t>(Word());
            g.udp_interval = Of({0, 60});
            g.tcp_interval = Of({0, 60});
            g.xml_interval = Of({0, 60});
            return EncodeRecord(ctx, type, index, &g);
        }
        case config::kBlockAnalogInput: {
            config::AnalogInputConfig a{};
            Head(&a, {0, 2});
            a.reserved1 = static_cast<uint8_t>(Of({0}));
            a.polarity = Of({0, 1});
            a.input_mode = Of({0, 1, 2, 3, 4, 5, 6});
            a.reserved2 = static_cast<uint8_t>(Of({0}));
            a.sensor_type = static_cast<int32_t>(Of({0, 3, 15, static_cast<uint32_t>(-1), static_cast<uint32_t>(-2),
                                                     static_cast<uint32_t>(-3), static_cast<uint32_t>(-6)}));
            for (float& c : a.coefficient) c = Real();
            a.filter_time = Of({0, 10});
            a.upper_limit = Of({0, 100});
            return EncodeRecord(ctx, type, index, &a);
        }
        case config::kBlockDigitalInput: {
            config::DigitalInputConfig d{};
            Head(&d, {3, 5, 23, 0, 2});
            d.input_mode = static_cast<uint8_t>(Of({0, 1, 2}));
            d.trigger_type = static_cast<uint8_t>(Of({0, 1, 2}));
            d.polarity = Of({0, 1});
            Scale(&d);
            d.scaling = static_cast<uint8_t>(Of({255, 0, 1, 2}));
            d.factor = Of({1, 10});
            d.filter = static_cast<uint16_t>(Of({65535, 0, 50}));
            return EncodeRecord(ctx, type, index, &d);
        }
        case config::kBlockAnalogOutput: {
            config::AnalogOutputConfig a{};
            Head(&a, {1, 2});
            a.output_mode = static_cast<uint8_t>(Of({0, 1}));
            a.polarity = Of({0, 1});
            a.lower_limit = Of({0, 10});
            a.upper_limit = Of({0, 100});
            return EncodeRecord(ctx, type, index, &a);
        }
        case config::kBlockDigitalOutput: {
            config::DigitalOutputConfig d{};
            Head(&d, {4, 5});
            d.reserved = Of({0});
            d.output_mode = static_cast<uint8_t>(Of({0, 1, 2, 3}));
            d.polarity = Of({0, 1});
            d.reserved_real = Wild() ? Real() : 0.0f;
            d.mode_word1 = static_cast<uint16_t>(Of({0, 165, 10}));
            d.mode_word2 = static_cast<uint16_t>(Of({0, 5}));
            return EncodeRecord(ctx, type, index, &d);
        }
        case config::kBlockMeter: {
            config::MeterConfig m{};
            Head(&m, {0, 2, 23, 65535});
            Scale(&m);
            m.address_match = static_cast<uint8_t>(Of({0, 1, 2, 4, 5, 0x80}));
            m.serial_number = Of({0x12345678, 0});
            m.manufacturer = static_cast<uint16_t>(Of({0x0442, 0x2C2D}));
            m.version = static_cast<uint8_t>(Word());
            m.type = static_cast<uint8_t>(Word());
            m.function_field = static_cast<uint8_t>(Of({0, 16, 32, 48}));
            m.tariff = Of({0, 1});
            m.unit_number = static_cast<uint16_t>(Of({0, 1}));
            m.vif = static_cast<uint8_t>(Word());
            // The count is drawn separately from the vife array, which is filled whole.
            m.vife_count = static_cast<uint8_t>(Pick(config::kMaxVife + 1));
            for (uint8_t& v : m.vife) v = static_cast<uint8_t>(Word());
            m.timeout = Of({0, 3600});
            m.scan_time = Of({0, 900});
            m.scan_offset = static_cast<int32_t>(Of({0, 30}));
            m.align_time = static_cast<uint8_t>(Pick(2));
            m.reset_type = static_cast<uint8_t>(Of({0, 1, 2}));
            m.primary_address = static_cast<uint8_t>(Of({0, 1, 250, 252}));
            return EncodeRecord(ctx, type, index, &m);
        }
        // Every type not named above is filled as a Modbus point.
        default: {
            config::ModbusPointConfig p{};
            Head(&p, {0, 2, 3, 5, 23, 65535});
            p.mode = static_cast<uint8_t>(Of({0, 1, 2}));
            p.polarity = Of({0, 1});
            p.write_priority = static_cast<uint8_t>(Of({16, 8}));
            Scale(&p);
            p.slave_address = static_cast<uint8_t>(Of({1, 247}));
            p.register_type = static_cast<uint8_t>(Of({0, 1, 2, 3, 4}));
            p.register_number = static_cast<uint16_t>(Word());
            // Six fields are shifted to bits 0, 2, 3, 6, 10 and 13: Pick results 1, 1 and 2, usual
            // value 14, then Pick results 1 and 3 give 1 | 4 | 16 | 896 | 2048 | 24576 = 27541.
            p.point_flags = static_cast<uint16_t>(Wild() ? Word()
                                                           : Pick(4) | (Pick(2) << 2) | (Pick(3) << 3) |
                                                                 (Of({0, 1, 2, 4, 14, 15}) << 6) |
                                                                 ((1 + Pick(4)) << 10) | (Pick(4) << 13));
            p.scan_time = Of({0, 10});
            return EncodeRecord(ctx, type, index, &p);
        }
    }
}

ValueOctets RandomContents::Text(uint32_t max_chars) {
    // When Pick(5) is 0 the length may reach max_chars, otherwise at most 32. For max_chars 40 the
    // draws are Pick(41) or Pick(33); for max_chars 10 both are Pick(11).
    const uint32_t len = Pick(5) == 0 ? Pick(max_chars + 1) : Pick(max_chars < 33 ? max_chars + 1 : 33);
    // The first entry is listed three times, weighting the choice toward it.
    static const uint8_t kSets[] = {0, 0, 0, 3, 4, 5, 1};
    const uint8_t charset = kSets[Pick(sizeof kSets)];
    bacnet::CharString s;
    s.encoding = charset;
    size_t n = 0;
    // At most 250 octets: what a controller keeps of one text.
    const uint32_t width = charset == 3 ? 4 : (charset == 4 ? 2 : 1);
    // The loop stops before a character would pass 250 octets: at width 4 that is at most 62
    // characters (248 octets), at width 2 at most 125.
    for (uint32_t i = 0; i < len && (i + 1) * width <= 250; ++i) {
        // Mostly lowercase letters, and when Pick(4) is 0 any octet, zero included.
        const uint8_t c = static_cast<uint8_t>(Pick(4) == 0 ? Pick(256) : 'a' + Pick(26));
        if (charset == 4) s.value[n++] = 0;
        if (charset == 3) {
            for (int k = 0; k < 3; ++k) s.value[n++] = 0;
        }
        s.value[n++] = static_cast<char>(c);
    }
    s.length = static_cast<uint32_t>(n);
    uint8_t b[bacnet::kMaxApdu];
    const size_t k = bacnet::EncodeApplicationCharacterString(b, sizeof b, s);
    return ValueOctets(b, b + k);
}

ValueOctets RandomContents::Typed() {
    uint8_t b[8];
    size_t n = 0;
    switch (Pick(6)) {
        case 0: n = bacnet::EncodeApplicationNull(b, sizeof b); break;
        case 1: n = bacnet::EncodeApplicationBoolean(b, sizeof b, Pick(2) == 1); break;
        case 2: n = bacnet::EncodeApplicationUnsigned(b, sizeof b, Word()); break;
        case 3: n = bacnet::EncodeApplicationSigned(b, sizeof b, static_cast<int32_t>(Word())); break;
        case 4: n = bacnet::EncodeApplicationEnumerated(b, sizeof b, Word()); break;
        default: {
            n = bacnet::EncodeApplicationReal(b, sizeof b, Real());  // NaN and infinities too
        }
    }
    return ValueOctets(b, b + n);
}

ValueOctets RandomContents::LoggedProperty() {
    uint8_t b[64];
    size_t n = 0;
    // The object type is drawn either from a range starting at 128 or from a low range.
    const uint32_t type = Pick(3) == 0 ? 128 + Pick(896) : Pick(60);
    n += bacnet::EncodeContextObjectId(b + n, sizeof b - n, 0, type, Pick(4194304));
    // Context tag 1 holds 85 when Pick(2) is 0 and another draw otherwise.
    n += bacnet::EncodeContextEnumerated(b + n, sizeof b - n, 1, Pick(2) == 0 ? 85 : Pick(1000));
    // Tags 2 and 3 are each present or absent on their own draw, so the sequence comes in four
    // shapes.
    if (Pick(2) == 0) n += bacnet::EncodeContextUnsigned(b + n, sizeof b - n, 2, Word());
    if (Pick(2) == 0) n += bacnet::EncodeContextObjectId(b + n, sizeof b - n, 3, 8, Pick(4194303));
    return ValueOctets(b, b + n);
}

std::map<uint32_t, ValueOctets> RandomContents::TrendLog(bool specified_times) {
    auto unsigned_value = [](uint32_t v) {
        uint8_t b[8];
        size_t n = bacnet::EncodeApplicationUnsigned(b, sizeof b, v);
        return ValueOctets(b, b + n);
    };
    auto boolean = [this]() {
        uint8_t b[2];
        size_t n = bacnet::EncodeApplicationBoolean(b, sizeof b, Pick(2) == 1);
        return ValueOctets(b, b + n);
    };
    auto date_time = [this, specified_times]() {
        uint8_t b[16];
        // These values stay unless specified_times is set and Pick(2) gives 0.
        bacnet::BacDate d{2155, 255, 255, 255};
        bacnet::BacTime t{255, 255, 255, 255};
        if (specified_times && Pick(2) == 0) {
            d = bacnet::BacDate{static_cast<uint16_t>(2000 + Pick(50)), static_cast<uint8_t>(1 + Pick(12)),
                                static_cast<uint8_t>(1 + Pick(28)), static_cast<uint8_t>(1 + Pick(7))};
            t = bacnet::BacTime{static_cast<uint8_t>(Pick(24)), static_cast<uint8_t>(Pick(60)),
                                static_cast<uint8_t>(Pick(60)), 0};
        }
        size_t n = bacnet::EncodeApplicationDate(b, sizeof b, d);
        // The date and time are encoded back to back as one value.
        n += bacnet::EncodeApplicationTime(b + n, sizeof b - n, t);
        return ValueOctets(b, b + n);
    };
    std::map<uint32_t, ValueOctets> p;
    p[77] = Text(40);
    p[28] = Text(40);
    p[133] = boolean();
    p[142] = date_time();
    p[143] = date_time();
    {
        uint8_t b[8];
        size_t n = bacnet::EncodeApplicationEnumerated(b, sizeof b, Pick(3));
        p[197] = ValueOctets(b, b + n);
    }
    p[132] = LoggedProperty();
    p[134] = unsigned_value(Pick(2) == 0 ? Pick(200) : Word());
    p[193] = boolean();
    p[195] = unsigned_value(Word());
    p[144] = boolean();
    // The same encoded boolean is stored under both numbers.
    p[10000] = p[144];
    for (uint32_t id : {10001u, 10002u, 10003u, 10004u, 10005u, 10007u, 10008u}) p[id] = Text(70);
    p[10006] = unsigned_value(Pick(6));
    p[10009] = unsigned_value(Pick(3));
    // The usual value packs Pick(8) into the low bits, Pick(2) at bit 6 and, unless Pick(4) is 0,
    // bit 7: draws 5, 1 and non-zero give 5 | 64 | 128 = 197.
    p[10010] = unsigned_value(Pick(4) == 0 ? Word() : (Pick(8) | (Pick(2) << 6) | (Pick(4) != 0 ? 0x80 : 0)));
    p[10011] = Typed();
    p[10012] = Typed();
    p[10013] = unsigned_value(Pick(10));
    p[10014] = boolean();
    p[10015] = Typed();
    return p;
}

}  // namespace tw::test
