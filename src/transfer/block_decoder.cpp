/*
 * Turns the values of a received configuration block into the record of its type, taking them in
 * block order through the Take helpers of BlockValues. Each decoder fills a zeroed local record
 * and copies it to *out only when the reader is still ok at the end, so a failed decode leaves
 * *out as it was. Optional tails are recognized by whether values remain. MoreValues is checked
 * once at the start of each optional group, so only whole groups are optional.
 */
#include "transfer/block_decoder.h"

#include "command/command_state.h"

namespace tw::transfer {

namespace {

// Keeps the low octet only, so 300 becomes 44.
uint8_t TakeUnsigned8(BlockValues* v) { return static_cast<uint8_t>(TakeUnsigned(v)); }
// Keeps the low 16 bits, so 70000 becomes 4464.
uint16_t TakeUnsigned16(BlockValues* v) { return static_cast<uint16_t>(TakeUnsigned(v)); }

// Takes five texts, then five numbers, in the block's order.
void TakeUploadGroup(BlockValues* v, config::UploadGroup* g) {
    TakeText(v, g->server);
    TakeText(v, g->user_name);
    TakeText(v, g->password);
    TakeText(v, g->directory);
    TakeText(v, g->site_code);
    g->upload_flags = TakeUnsigned16(v);  // the flags come before the port
    g->ftp_port = TakeUnsigned16(v);
    g->time1 = TakeUnsigned16(v);
    g->time2 = TakeUnsigned16(v);
    g->overlap = TakeUnsigned16(v);
}

// Takes the server, file, port and interval of one data server; all three data servers follow this
// shape.
void TakeDataServer(BlockValues* v, char (&server)[65], char (&file)[65], uint16_t* port, uint32_t* interval) {
    TakeText(v, server);
    TakeText(v, file);
    *port = TakeUnsigned16(v);
    *interval = TakeUnsigned(v);
}

// Object type, object ID, name, description and device type: the head of
// every point block.
template <class PointRecord>
void TakePointHead(BlockValues* v, PointRecord* r) {
    // The order is the same for every point type, so one template serves each record that has
    // these members.
    r->object_type = TakeUnsigned(v);
    r->object_id = TakeUnsigned(v);
    TakeText(v, r->name);
    TakeText(v, r->description);
    TakeText(v, r->device_type);
}

// The scaling run of digital inputs, meters and Modbus points (a command
// point carries its command value and scan offset in the integer scale and
// prescale multiplier).
template <class ScaledRecord>
void TakeScaleFields(BlockValues* v, ScaledRecord* r) {
    r->scale_type = TakeBoolean(v) ? 1 : 0;
    r->integer_scale = TakeSigned(v);
    r->float_scale = TakeReal(v);
    r->prescale_multiplier = TakeUnsigned(v);
    r->prescale_modulo_divider = TakeUnsigned(v);
    r->max_present_value = TakeUnsigned(v);
}

}  // namespace

bool DecodeGeneral(BlockValues* v, config::GeneralConfig* out) {
    config::GeneralConfig r{};
    // The controller type comes first because the serial group below depends on the model it
    // names.
    r.controller_type = TakeUnsigned16(v);
    r.trend_log_layout = TakeUnsigned(v);
    r.wireless_mode = TakeUnsigned16(v);
    TakeUploadGroup(v, &r.ftp1);
    TakeUploadGroup(v, &r.ftp2);
    // The serial fields depend on the model: three values for kQtr5100MM and kQtr5100SPMM, two for
    // kQtr5100MB, and none for the others.
    switch (command::ModelOf(r.controller_type)) {
        case command::kQtr5100MM:
        case command::kQtr5100SPMM:
            r.serial_port = TakeUnsigned16(v);
            r.baud_rate = TakeUnsigned(v);
            r.serial_flags = TakeUnsigned16(v);
            break;
        case command::kQtr5100MB:
            r.serial_port = TakeUnsigned16(v);
            r.baud_rate = TakeUnsigned(v);
            break;
        default:
            break;
    }
    // Older firmware ends the block earlier; what it leaves out stays zero.
    if (MoreValues(*v)) {
        r.utc_offset = static_cast<int16_t>(TakeSigned(v));
        // Takes one text for each element of time_server, in array order.
        for (auto& server : r.time_server) TakeText(v, server);
        r.time_synch_interval = TakeUnsigned16(v);
        r.time_synch_offset = TakeUnsigned16(v);
    }
    // The time flags form their own optional group, so a block may end right after the time-sync
    // interval and offset.
    if (MoreValues(*v)) r.time_flags = TakeUnsigned16(v);
    // The data servers are decoded whenever present, whatever the model.
    if (MoreValues(*v)) {
        TakeDataServer(v, r.udp_server, r.udp_file, &r.udp_port, &r.udp_interval);
        TakeDataServer(v, r.tcp_server, r.tcp_file, &r.tcp_port, &r.tcp_interval);
        TakeDataServer(v, r.xml_server, r.xml_file, &r.xml_port, &r.xml_interval);
    }
    // A value that is missing, or that carries another tag, anywhere above ends the decode here
    // with *out untouched.
    if (!v->ok) return false;
    *out = r;
    return true;
}

bool DecodeAnalogInput(BlockValues* v, config::AnalogInputConfig* out) {
    config::AnalogInputConfig r{};
    TakePointHead(v, &r);
    r.units = TakeUnsigned(v);
    r.reserved1 = TakeUnsigned8(v);
    r.polarity = TakeUnsigned(v);
    r.input_mode = TakeUnsigned(v);
    r.reserved2 = TakeUnsigned8(v);
    r.sensor_type = TakeSigned(v);
    // Takes one Real for each element of coefficient.
    for (float& c : r.coefficient) c = TakeReal(v);
    r.filter_time = TakeUnsigned(v);
    r.upper_limit = TakeUnsigned(v);
    if (!v->ok) return false;
    *out = r;
    return true;
}

bool DecodeDigitalInput(BlockValues* v, config::DigitalInputConfig* out) {
    config::DigitalInputConfig r{};
    TakePointHead(v, &r);
    r.units = TakeUnsigned(v);
    r.input_mode = TakeUnsigned8(v);
    r.polarity = TakeUnsigned(v);
    TakeScaleFields(v, &r);
    r.trigger_type = TakeUnsigned8(v);

    // The encoder writes the scaling only with its factor, so the number of
    // values tells which of them the section gave.
    uint32_t tail[3] = {};
    int count = 0;
    while (count < 3 && MoreValues(*v)) tail[count++] = TakeUnsigned(v);
    r.scaling = config::kNoScaling;
    r.filter = config::kNoFilter;
    // For example, a tail of {2, 0, 15} gives scaling 2, factor 1 and filter 15, while a lone {15}
    // gives filter 15 and no scaling.
    if (count == 1) {
        r.filter = static_cast<uint16_t>(tail[0]);
    } else if (count >= 2) {
        r.scaling = static_cast<uint8_t>(tail[0]);
        r.factor = tail[1] != 0 ? tail[1] : 1;  // a factor of 0 means 1
        if (count == 3) r.filter = static_cast<uint16_t>(tail[2]);
    }
    if (!v->ok) return false;
    *out = r;
    return true;
}

bool DecodeAnalogOutput(BlockValues* v, config::AnalogOutputConfig* out) {
    config::AnalogOutputConfig r{};
    TakePointHead(v, &r);
    r.units = TakeUnsigned(v);
    r.output_mode = TakeUnsigned8(v);
    r.polarity = TakeUnsigned(v);
    r.lower_limit = TakeUnsigned(v);
    r.upper_limit = TakeUnsigned(v);
    if (!v->ok) return false;
    *out = r;
    return true;
}

bool DecodeDigitalOutput(BlockValues* v, config::DigitalOutputConfig* out) {
    config::DigitalOutputConfig r{};
    TakePointHead(v, &r);
    r.reserved = TakeUnsigned(v);
    r.output_mode = TakeUnsigned8(v);
    r.polarity = TakeUnsigned(v);
    r.reserved_real = TakeReal(v);
    // The two mode words are optional together.
    if (MoreValues(*v)) {
        r.mode_word1 = TakeUnsigned16(v);
        r.mode_word2 = TakeUnsigned16(v);
    }
    if (!v->ok) return false;
    *out = r;
    return true;
}

bool DecodeMeter(BlockValues* v, command::ControllerModel controller_type, config::MeterConfig* out) {
    config::MeterConfig r{};
    TakePointHead(v, &r);
    r.units = TakeUnsigned(v);
    TakeScaleFields(v, &r);
    r.address_match = TakeUnsigned8(v);
    r.serial_number = TakeUnsigned(v);
    r.manufacturer = TakeUnsigned16(v);
    r.version = TakeUnsigned8(v);
    r.type = TakeUnsigned8(v);
    r.function_field = TakeUnsigned8(v);
    r.tariff = TakeUnsigned(v);
    r.unit_number = TakeUnsigned16(v);
    r.vif = TakeUnsigned8(v);
    r.vife_count = TakeUnsigned8(v);
    size_t kept = 0;
    // Octets past the size of vife are dropped; kept is not used further, and vife_count is stored
    // as received.
    TakeOctets(v, r.vife, sizeof r.vife, &kept);
    // kQtr5100WM blocks end with one timeout value; every other model ends with the five M-Bus
    // values.
    if (controller_type == command::kQtr5100WM) {
        r.timeout = TakeUnsigned(v);
    } else {
        r.scan_time = TakeUnsigned(v);
        r.scan_offset = TakeSigned(v);
        r.align_time = TakeBoolean(v) ? 1 : 0;
        r.reset_type = TakeUnsigned8(v);
        r.primary_address = TakeUnsigned8(v);
    }
    if (!v->ok) return false;
    *out = r;
    return true;
}

bool DecodeModbusPoint(BlockValues* v, config::ModbusPointConfig* out) {
    config::ModbusPointConfig r{};
    TakePointHead(v, &r);
    r.units = TakeUnsigned(v);
    r.mode = TakeUnsigned8(v);
    r.polarity = TakeUnsigned(v);
    TakeScaleFields(v, &r);
    r.write_priority = TakeUnsigned8(v);
    r.slave_address = TakeUnsigned8(v);
    r.register_type = TakeUnsigned8(v);
    r.register_number = TakeUnsigned16(v);
    r.point_flags = TakeUnsigned16(v);
    r.scan_time = TakeUnsigned(v);
    if (!v->ok) return false;
    *out = r;
    return true;
}

}  // namespace tw::transfer
