// The general section: controller keys, the two upload groups, the clock
// and, for the QTR-5100SPMM, the data servers.
#include "command/command_state.h"
#include "config/controller_models.h"
#include "config/trend_log_sizes.h"
#include "transfer/print_text.h"

namespace tw::transfer {
namespace {

// Upload-group time words below this value are a clock time in minutes since midnight, and those
// from it up hold an interval.
constexpr uint16_t kMinutesPerDay = 1440;
// A Time2 word with this value means there is no second time, and it is printed as an empty Time2.
constexpr uint16_t kNoTime2 = 65535;

// An unknown code prints as the first model, which the reader takes.
const char* ControllerTypeName(command::ControllerModel type) {
    const char* name = config::ControllerModelName(type);
    return name != nullptr ? name : config::kControllerModels[0].name;
}

// The layout word carries the group row in its high 16 bits and the table position in its low 16.
// For example, 0x00020005 reads row 2, position 5. A position past the table falls back to 0, and
// a row past the table or equal to 3 falls back to row 0.
void EmitTrendLogs(command::CommandState& ctx, uint32_t layout) {
    uint32_t groups = layout >> 16;
    uint32_t position = layout & 0xFFFFu;
    if (position >= static_cast<uint32_t>(config::kTrendLogSizePositions)) position = 0;
    if (groups >= static_cast<uint32_t>(config::kTrendLogGroupRows) || groups == 3) groups = 0;
    const uint8_t count = config::TrendLogSizeTable[groups][position];
    if (count != 0) {
        Emit(ctx, "Trend Log Groups: %d\n", static_cast<int>(groups));
        Emit(ctx, "Trend Logs      : %d\n", count);
        return;
    }
    // An empty position: the row's first count, without its groups.
    Emit(ctx, "Trend Log Groups: %d\n", 0);
    Emit(ctx, "Trend Logs      : %d\n", config::TrendLogSizeTable[groups][0]);
}

void EmitSerialLine(command::CommandState& ctx, const config::GeneralConfig& r) {
    Emit(ctx, r.serial_port != 0 ? "Serial Port     : RS232\n" : "Serial Port     : RS485\n");
    if (r.baud_rate == 0) {
        Emit(ctx, "Baud Rate       : 9600\n");
    } else {
        Emit(ctx, "Baud Rate       : %d\n", static_cast<int32_t>(r.baud_rate));
    }
}

void EmitSerialFormat(command::CommandState& ctx, uint16_t flags) {
    // Bits 1 to 3 select the parity, bit 0 the data bits, bit 4 the stop bits and bit 5 flow
    // control. Flags 22 (binary 10110) give 22 & 14 = 6, which is Mark, 8 data bits, 2 stop bits
    // and flow control Off. The values 10, 12 and 14 print None.
    switch (flags & 14) {
        case 2:
            Emit(ctx, "Parity          : Odd\n");
            break;
        case 4:
            Emit(ctx, "Parity          : Even\n");
            break;
        case 6:
            Emit(ctx, "Parity          : Mark\n");
            break;
        case 8:
            Emit(ctx, "Parity          : Space\n");
            break;
        default:
            Emit(ctx, "Parity          : None\n");
            break;
    }
    Emit(ctx, (flags & 1) != 0 ? "Data Bits       : 7\n" : "Data Bits       : 8\n");
    Emit(ctx, (flags & 16) != 0 ? "Stop Bits       : 2\n" : "Stop Bits       : 1\n");
    Emit(ctx, (flags & 32) != 0 ? "Flow Control    : On\n" : "Flow Control    : Off\n");
}

const char* DateFormatText(uint16_t flags) {
    // Bits 0 to 3 of the upload flags pick the date format. The values 0 and 5 to 15 all print eu.
    switch (flags & 15) {
        case 1:
            return "us";
        case 2:
            return "eu minutes";
        case 3:
            return "us minutes";
        case 4:
            return "ISO 8601";
        default:
            return "eu";
    }
}

const char* FileSerialText(uint16_t flags) {
    // Bits 8 to 11 pick the file serial. For example, flags 0x0305 give "sequential 000", while
    // their low nibble of 5 prints the date format eu.
    switch (flags & 0xF00) {
        case 0x100:
            return "sequential 0";
        case 0x200:
            return "sequential 00";
        case 0x300:
            return "sequential 000";
        case 0x400:
            return "sequential 0000";
        default:
            return "date";
    }
}

void EmitUploadGroup(command::CommandState& ctx, const config::UploadGroup& u) {
    const uint16_t flags = u.upload_flags;
    // Bits 4 to 7 equal to 1 select the multi format, and any other value there prints the plain
    // format.
    Emit(ctx, (flags & 0xF0) == 0x10 ? "File Format : d-ozavo multi\n" : "File Format : d-ozavo\n");
    Emit(ctx, "Date Format : %s\n", DateFormatText(flags));
    Emit(ctx, "Server      : %s\n", u.server);
    Emit(ctx, "User Name   : %s\n", u.user_name);
    Emit(ctx, "Password    : %s\n", u.password);
    Emit(ctx, "Directory   : %s\n", u.directory);
    Emit(ctx, "Site Code   : %s\n", u.site_code);
    Emit(ctx, "File Serial : %s\n", FileSerialText(flags));
    Emit(ctx, "FTP Port    : %d\n", u.ftp_port);
    // Words from 1440 up hold an interval (Interval 0 stores 1440 itself,
    // which the clock form could only show as 24:00).
    if (u.time1 >= kMinutesPerDay) {
        // For example, time1 1455 prints Interval 15, and time2 is then printed raw as the offset.
        Emit(ctx, "Interval    : %d\n", u.time1 - kMinutesPerDay);
        Emit(ctx, "Offset      : %d\n", u.time2);
    } else {
        // For example, time1 90 prints "01:30".
        Emit(ctx, "Time1       : %.2d:%.2d\n", u.time1 / 60, u.time1 % 60);
        if (u.time2 == kNoTime2) {
            Emit(ctx, "Time2       :\n");
        } else {
            Emit(ctx, "Time2       : %.2d:%.2d\n", u.time2 / 60, u.time2 % 60);
        }
    }
    Emit(ctx, "Overlap     : %d\n", u.overlap);
    // The change-dir, delete and check-in bits are printed only when remote configuration is on.
    // With it off, only Disabled appears.
    if ((flags & config::kUploadRemoteConfig) != 0) {
        Emit(ctx, "Remote Config : Enabled\n");
        Emit(ctx, "Change Dir    : %s\n", (flags & config::kUploadChangeDir) != 0 ? "Yes" : "No");
        Emit(ctx, "File Action   : %s\n", (flags & config::kUploadDelete) != 0 ? "Delete" : "Rename");
        Emit(ctx, "Check In      : %s\n", (flags & config::kUploadCheckIn) != 0 ? "Yes" : "No");
    } else {
        Emit(ctx, "Remote Config : Disabled\n");
    }
}

// Synchronisation counts as enabled when anything of it is set: the reader
// takes Enabled with an interval of 0, and Disabled would clear the rest.
bool TimeSynchEnabled(const config::GeneralConfig& r) {
    if (r.time_synch_interval != 0 || r.time_synch_offset != 0 || r.utc_offset != 0) return true;
    for (const auto& server : r.time_server) {
        if (server[0] != '\0') return true;
    }
    return false;
}

void EmitClock(command::CommandState& ctx, const config::GeneralConfig& r) {
    Emit(ctx, "UTC Offset  : %d\n", r.utc_offset);
    if (!TimeSynchEnabled(r)) {
        Emit(ctx, "Time Synch  : Disabled\n");
    } else {
        Emit(ctx, "Time Synch  : Enabled\n");
        Emit(ctx, "Server 1    : %s\n", r.time_server[0]);
        Emit(ctx, "Server 2    : %s\n", r.time_server[1]);
        Emit(ctx, "Server 3    : %s\n", r.time_server[2]);
        Emit(ctx, "Interval    : %d\n", r.time_synch_interval);
        Emit(ctx, "Offset      : %d\n", r.time_synch_offset);
    }
    // Only a low byte of exactly 1 prints EU, and any other DST code prints None. Bit 15 makes log
    // times local and bit 14 makes schedule times local.
    Emit(ctx, (r.time_flags & 0xFF) == 1 ? "DST         : EU\n" : "DST         : None\n");
    Emit(ctx, (r.time_flags & 0x8000) != 0 ? "Log Time    : Local\n" : "Log Time    : UTC\n");
    Emit(ctx, (r.time_flags & 0x4000) != 0 ? "Schedule Time : Local\n" : "Schedule Time : UTC\n");
}

void EmitDataServers(command::CommandState& ctx, const config::GeneralConfig& r) {
    Emit(ctx, "UDP Server    : %s\n", r.udp_server);
    Emit(ctx, "UDP File      : %s\n", r.udp_file);
    Emit(ctx, "UDP Port      : %d\n", r.udp_port);
    Emit(ctx, "Interval      : %d\n", static_cast<int32_t>(r.udp_interval));
    Emit(ctx, "TCP Server    : %s\n", r.tcp_server);
    Emit(ctx, "TCP File      : %s\n", r.tcp_file);
    Emit(ctx, "TCP Port      : %d\n", r.tcp_port);
    Emit(ctx, "Interval      : %d\n", static_cast<int32_t>(r.tcp_interval));
    Emit(ctx, "XML Server    : %s\n", r.xml_server);
    Emit(ctx, "XML File      : %s\n", r.xml_file);
    Emit(ctx, "XML Port      : %d\n", r.xml_port);
    Emit(ctx, "Interval      : %d\n", static_cast<int32_t>(r.xml_interval));
}

}  // namespace

// Prints the general section from the decoded record and stores its model in ctx.ControllerType.
// PrintBlock checks the indexes of later blocks against that value, so this has to run before the
// other sections of the same device are printed.
void PrintGeneralSection(command::CommandState& ctx, const config::GeneralConfig& r) {
    const command::ControllerModel type = command::ModelOf(r.controller_type);
    Emit(ctx, "Controller Type : %s\n", ControllerTypeName(type));
    ctx.ControllerType = type;
    EmitTrendLogs(ctx, r.trend_log_layout);
    // Serial keys follow the model. The MB prints only its port and baud rate, the MM and SPMM
    // also print the framing, and the WM prints its fixed wireless mode instead.
    if (type == command::kQtr5100WM) Emit(ctx, "Wireless Mode   : T2 Other\n");
    if (type == command::kQtr5100MB) EmitSerialLine(ctx, r);
    if (type == command::kQtr5100MM || type == command::kQtr5100SPMM) {
        EmitSerialLine(ctx, r);
        EmitSerialFormat(ctx, r.serial_flags);
    }
    // An FTP port of 0 marks the upload group as off, and none of its other fields are printed
    // then.
    if (r.ftp1.ftp_port == 0) {
        Emit(ctx, "FTP: Disabled\n");
    } else {
        Emit(ctx, "FTP: Enabled\n");
        EmitUploadGroup(ctx, r.ftp1);
    }
    if (r.ftp2.ftp_port == 0) {
        Emit(ctx, "FTP2: Disabled\n");
    } else {
        Emit(ctx, "FTP2: Enabled\n");
        EmitUploadGroup(ctx, r.ftp2);
    }
    EmitClock(ctx, r);
    // The data servers exist only on the SPMM, so they are printed last and for that model alone.
    if (type == command::kQtr5100SPMM) EmitDataServers(ctx, r);
}

}  // namespace tw::transfer
