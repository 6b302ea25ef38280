// Block type 0: the controller, upload, time and server settings.
#include "command/command_state.h"
#include "config/block_bodies.h"

namespace tw::config {

namespace {

// The order of these fields fixes the block layout, and the block reader must use the same order.
void PutUploadGroup(BlockWriter* w, const UploadGroup& g) {
    PutText(w, g.server);
    PutText(w, g.user_name);
    PutText(w, g.password);
    PutText(w, g.directory);
    PutText(w, g.site_code);
    PutUnsigned(w, g.upload_flags);  // the flags go before the port
    PutUnsigned(w, g.ftp_port);
    PutUnsigned(w, g.time1);
    PutUnsigned(w, g.time2);
    PutUnsigned(w, g.overlap);
}

// Each text goes through PutText's array overload, so it is bounded by its 65-byte field.
void PutServer(BlockWriter* w, const char (&server)[65], const char (&file)[65], uint16_t port, uint32_t interval) {
    PutText(w, server);
    PutText(w, file);
    PutUnsigned(w, port);
    PutUnsigned(w, interval);
}

}  // namespace

// The layout depends on the model: three serial values on the QTR-5100MM and QTR-5100SPMM, two on
// the QTR-5100MB, and the server triplets only on the QTR-5100SPMM. These are the same keys
// ReadGeneralSection reads for each model.
void PutGeneralBody(BlockWriter* w, const GeneralConfig& r) {
    PutUnsigned(w, r.controller_type);
    PutUnsigned(w, r.trend_log_layout);
    PutUnsigned(w, r.wireless_mode);
    PutUploadGroup(w, r.ftp1);
    PutUploadGroup(w, r.ftp2);

    // controller_type holds the stored code; ModelOf turns it into the model used to pick the
    // serial fields.
    switch (command::ModelOf(r.controller_type)) {
        case command::kQtr5100MM:
        case command::kQtr5100SPMM:
            PutUnsigned(w, r.serial_port);
            PutUnsigned(w, r.baud_rate);
            PutUnsigned(w, r.serial_flags);
            break;
        case command::kQtr5100MB:  // its section has no parity, data bits, stop bits or flow control
            PutUnsigned(w, r.serial_port);
            PutUnsigned(w, r.baud_rate);
            break;
        default:
            break;
    }

    PutSigned(w, r.utc_offset);
    // Every time_server entry is written, empty or not, so the count is fixed by the array size.
    for (const auto& server : r.time_server) PutText(w, server);
    PutUnsigned(w, r.time_synch_interval);
    PutUnsigned(w, r.time_synch_offset);
    PutUnsigned(w, r.time_flags);

    // The UDP, TCP and XML servers are written in this order after the time flags.
    if (command::ModelOf(r.controller_type) == command::kQtr5100SPMM) {
        PutServer(w, r.udp_server, r.udp_file, r.udp_port, r.udp_interval);
        PutServer(w, r.tcp_server, r.tcp_file, r.tcp_port, r.tcp_interval);
        PutServer(w, r.xml_server, r.xml_file, r.xml_port, r.xml_interval);
    }
}

}  // namespace tw::config
