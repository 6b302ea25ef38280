// Block types 5 and 6: meters and Modbus points on the controller's bus.
#include "command/command_state.h"
#include "config/block_bodies.h"

namespace tw::config {

void PutMeterBody(BlockWriter* w, const MeterConfig& r, command::ControllerModel controller_type) {
    // The record holds at most kMaxVife bytes; a larger count cannot be told
    // truthfully, so the block is refused rather than cut.
    if (r.vife_count > kMaxVife) {
        w->failed = true;
        return;
    }
    PutPointHead(w, r);
    PutUnsigned(w, r.units);
    PutScaleFields(w, r);
    PutUnsigned(w, r.address_match);
    PutUnsigned(w, r.serial_number);
    PutUnsigned(w, r.manufacturer);
    PutUnsigned(w, r.version);
    PutUnsigned(w, r.type);
    PutUnsigned(w, r.function_field);
    PutUnsigned(w, r.tariff);
    PutUnsigned(w, r.unit_number);
    PutUnsigned(w, r.vif);
    PutUnsigned(w, r.vife_count);
    PutOctets(w, r.vife, r.vife_count);

    if (controller_type == command::kQtr5100WM) {
        PutUnsigned(w, r.timeout);
        return;
    }
    PutUnsigned(w, r.scan_time);
    PutSigned(w, r.scan_offset);
    PutBoolean(w, r.align_time != 0);
    PutUnsigned(w, r.reset_type);
    PutUnsigned(w, r.primary_address);
}

void PutModbusPointBody(BlockWriter* w, const ModbusPointConfig& r) {
    PutPointHead(w, r);
    PutUnsigned(w, r.units);
    PutUnsigned(w, r.mode);
    PutUnsigned(w, r.polarity);
    PutScaleFields(w, r);  // command points: the command value and the scan offset
    PutUnsigned(w, r.write_priority);
    PutUnsigned(w, r.slave_address);
    PutUnsigned(w, r.register_type);
    PutUnsigned(w, r.register_number);
    PutUnsigned(w, r.point_flags);
    PutUnsigned(w, r.scan_time);
}

}  // namespace tw::config
