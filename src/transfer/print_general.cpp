// The general section: controller keys, the two upload groups, the clock
// and, for the QTR-5100SPMM, the data servers.
#include "command/command_state.h"
#include "config/controller_models.h"
#include "config/trend_log_sizes.h"
#include "transfer/print_text.h"

namespace tw::transfer {
namespace {

constexpr uint16_t kMinutesPerDay = 1440;
constexpr uint16_t kNoTime2 = 65535;

// An unknown code prints as the first model, which the reader takes.
const char* ControllerTypeName(uint16_t type) {
    const char* name = config::ControllerModelName(type);
    return name != nullptr ? name : config::kControllerModels[0].name;
}

void EmitTrendLogs(uint32_t layout) {
    uint32_t groups = layout >> 16;
    uint32_t position = layout & 0xFFFFu;
    if (position >= static_cast<uint32_t>(config::kTrendLogSizePositions)) position = 0;
    if (groups >= static_cast<uint32_t>(config::kTrendLogGroupRows) || groups == 3) groups = 0;
    const uint8_t count = config::TrendLogSizeTable[groups][position];
    if (count != 0) {
        Emit("Trend Log Groups: %d\n", static_cast<int>(groups));
        Emit("Trend Logs      : %d\n", count);
        return;
    }
    // An empty position: the row's first count, without its groups.
    Emit("Trend Log Groups: %d\n", 0);
    Emit("Trend Logs      : %d\n", config::TrendLogSizeTable[groups][0]);
}

void EmitSerialLine(const config::GeneralConfig& r) {
    Emit(r.serial_port != 0 ? "Serial Port     : RS232\n" : "Serial Port     : RS485\n");
    if (r.baud_rate == 0) {
        Emit("Baud Rate       : 9600\n");
    } else {
        Emit("Baud Rate       : %d\n", static_cast<int32_t>(r.baud_rate));
    }
}

void EmitSerialFormat(uint16_t flags) {
    switch (flags & 14) {
        case 2:
            Emit("Parity          : Odd\n");
            break;
        case 4:
            Emit("Parity          : Even\n");
            break;
        case 6:
            Emit("Parity          : Mark\n");
            break;
        case 8:
            Emit("Parity          : Space\n");
            break;
        default:
            Emit("Parity          : None\n");
            break;
    }
    Emit((flags & 1) != 0 ? "Data Bits       : 7\n" : "Data Bits       : 8\n");
    Emit((flags & 16) != 0 ? "Stop Bits       : 2\n" : "Stop Bits       : 1\n");
    Emit((flags & 32) != 0 ? "Flow Control    : On\n" : "Flow Control    : Off\n");
}

const char* DateFormatText(uint16_t flags) {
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

void EmitUploadGroup(const config::UploadGroup& u) {
    const uint16_t flags = u.upload_flags;
    Emit((flags & 0xF0) == 0x10 ? "File Format : d-ozavo multi\n" : "File Format : d-ozavo\n");
    Emit("Date Format : %s\n", DateFormatText(flags));
    Emit("Server      : %s\n", u.server);
    Emit("User Name   : %s\n", u.user_name);
    Emit("Password    : %s\n", u.password);
    Emit("Directory   : %s\n", u.directory);
    Emit("Site Code   : %s\n", u.site_code);
    Emit("File Serial : %s\n", FileSerialText(flags));
    Emit("FTP Port    : %d\n", u.ftp_port);
    // Words from 1440 up hold an interval (Interval 0 stores 1440 itself,
    // which the clock form could only show as 24:00).
    if (u.time1 >= kMinutesPerDay) {
        Emit("Interval    : %d\n", u.time1 - kMinutesPerDay);
        Emit("Offset      : %d\n", u.time2);
    } else {
        Emit("Time1       : %.2d:%.2d\n", u.time1 / 60, u.time1 % 60);
        if (u.time2 == kNoTime2) {
            Emit("Time2       :\n");
        } else {
            Emit("Time2       : %.2d:%.2d\n", u.time2 / 60, u.time2 % 60);
        }
    }
    Emit("Overlap     : %d\n", u.overlap);
    if ((flags & config::kUploadRemoteConfig) != 0) {
        Emit("Remote Config : Enabled\n");
        Emit("Change Dir    : %s\n", (flags & config::kUploadChangeDir) != 0 ? "Yes" : "No");
        Emit("File Action   : %s\n", (flags & config::kUploadDelete) != 0 ? "Delete" : "Rename");
        Emit("Check In      : %s\n", (flags & config::kUploadCheckIn) != 0 ? "Yes" : "No");
    } else {
        Emit("Remote Config : Disabled\n");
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

void EmitClock(const config::GeneralConfig& r) {
    Emit("UTC Offset  : %d\n", r.utc_offset);
    if (!TimeSynchEnabled(r)) {
        Emit("Time Synch  : Disabled\n");
    } else {
        Emit("Time Synch  : Enabled\n");
        Emit("Server 1    : %s\n", r.time_server[0]);
        Emit("Server 2    : %s\n", r.time_server[1]);
        Emit("Server 3    : %s\n", r.time_server[2]);
        Emit("Interval    : %d\n", r.time_synch_interval);
        Emit("Offset      : %d\n", r.time_synch_offset);
    }
    Emit((r.time_flags & 0xFF) == 1 ? "DST         : EU\n" : "DST         : None\n");
    Emit((r.time_flags & 0x8000) != 0 ? "Log Time    : Local\n" : "Log Time    : UTC\n");
    Emit((r.time_flags & 0x4000) != 0 ? "Schedule Time : Local\n" : "Schedule Time : UTC\n");
}

void EmitDataServers(const config::GeneralConfig& r) {
    Emit("UDP Server    : %s\n", r.udp_server);
    Emit("UDP File      : %s\n", r.udp_file);
    Emit("UDP Port      : %d\n", r.udp_port);
    Emit("Interval      : %d\n", static_cast<int32_t>(r.udp_interval));
    Emit("TCP Server    : %s\n", r.tcp_server);
    Emit("TCP File      : %s\n", r.tcp_file);
    Emit("TCP Port      : %d\n", r.tcp_port);
    Emit("Interval      : %d\n", static_cast<int32_t>(r.tcp_interval));
    Emit("XML Server    : %s\n", r.xml_server);
    Emit("XML File      : %s\n", r.xml_file);
    Emit("XML Port      : %d\n", r.xml_port);
    Emit("Interval      : %d\n", static_cast<int32_t>(r.xml_interval));
}

}  // namespace

void PrintGeneralSection(const config::GeneralConfig& r) {
    const uint16_t type = r.controller_type;
    Emit("Controller Type : %s\n", ControllerTypeName(type));
    command::g.ControllerType = type;
    EmitTrendLogs(r.trend_log_layout);
    if (type == command::kQtr5100WM) Emit("Wireless Mode   : T2 Other\n");
    if (type == command::kQtr5100MB) EmitSerialLine(r);
    if (type == command::kQtr5100MM || type == command::kQtr5100SPMM) {
        EmitSerialLine(r);
        EmitSerialFormat(r.serial_flags);
    }
    if (r.ftp1.ftp_port == 0) {
        Emit("FTP: Disabled\n");
    } else {
        Emit("FTP: Enabled\n");
        EmitUploadGroup(r.ftp1);
    }
    if (r.ftp2.ftp_port == 0) {
        Emit("FTP2: Disabled\n");
    } else {
        Emit("FTP2: Enabled\n");
        EmitUploadGroup(r.ftp2);
    }
    EmitClock(r);
    if (type == command::kQtr5100SPMM) EmitDataServers(r);
}

}  // namespace tw::transfer
