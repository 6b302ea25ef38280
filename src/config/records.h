// Records that the section readers fill and the block encoder reads.
// A command holds one of each (config::ConfigState), cleared when its section starts.
#pragma once

#include <cstdint>

namespace tw::config {

// Upload flag bits.
constexpr uint16_t kUploadMultiFormat = 0x0010;
constexpr uint16_t kUploadDelete = 0x1000;
constexpr uint16_t kUploadRemoteConfig = 0x2000;
constexpr uint16_t kUploadChangeDir = 0x4000;
constexpr uint16_t kUploadCheckIn = 0x8000;

// All zeros: the group is disabled.
struct UploadGroup {
    char server[65];
    char user_name[33];
    char password[33];
    char directory[65];
    char site_code[33];
    uint16_t ftp_port;
    uint16_t upload_flags;
    uint16_t time1;  // hh*60+mm, or interval + 1440
    uint16_t time2;  // hh*60+mm, 65535 blank, or offset
    uint16_t overlap;
};

struct GeneralConfig {
    uint16_t controller_type;
    uint32_t trend_log_layout;  // groups << 16 | size-class position
    uint16_t wireless_mode;
    uint16_t serial_port;  // 0 RS485, 1 RS232
    uint32_t baud_rate;
    uint16_t serial_flags;
    UploadGroup ftp1;
    int16_t utc_offset;
    char time_server[3][65];
    uint16_t time_synch_interval;
    uint16_t time_synch_offset;
    uint16_t time_flags;
    char udp_server[65];
    char udp_file[65];
    uint16_t udp_port;
    uint32_t udp_interval;
    char tcp_server[65];
    char tcp_file[65];
    uint16_t tcp_port;
    uint32_t tcp_interval;
    char xml_server[65];
    char xml_file[65];
    uint16_t xml_port;
    uint32_t xml_interval;
    UploadGroup ftp2;
};

struct AnalogInputConfig {
    uint8_t reserved1;
    uint32_t polarity;    // 0 normal, 1 reverse
    uint32_t input_mode;  // 0 RAW .. 6 DIGITAL
    uint8_t reserved2;
    int32_t sensor_type;
    float coefficient[3];
    uint32_t filter_time;  // lower limit in digital mode
    uint32_t upper_limit;  // digital mode only
    uint32_t units;
    uint32_t object_type;
    uint32_t object_id;
    char device_type[33];
    char name[33];
    char description[33];
};

constexpr uint8_t kNoScaling = 255;
constexpr uint16_t kNoFilter = 65535;

struct DigitalInputConfig {
    uint8_t input_mode;    // 0 normal, 1 pulse, 2 wind
    uint8_t trigger_type;  // 0 rising, 1 falling, 2 both
    uint32_t polarity;
    uint32_t units;
    uint32_t object_type;
    uint32_t object_id;
    uint8_t scale_type;  // 1 integer, 0 floating point
    int32_t integer_scale;
    float float_scale;
    uint32_t prescale_multiplier;
    uint32_t prescale_modulo_divider;
    uint32_t max_present_value;
    char device_type[33];
    char name[33];
    char description[33];
    uint8_t scaling;  // 0 none, 1 multiply, 2 divide, 255 none given
    uint32_t factor;
    uint16_t filter;  // 65535 none given
};

struct AnalogOutputConfig {
    uint8_t output_mode;  // 0 analog, 1 digital
    uint32_t polarity;
    uint32_t lower_limit;
    uint32_t upper_limit;
    uint32_t units;
    uint32_t object_type;
    uint32_t object_id;
    char device_type[33];
    char name[33];
    char description[33];
};

struct DigitalOutputConfig {
    uint8_t output_mode;  // 0 normal, 1 pass through, 2 reset pulse, 3 synch reset pulse
    float reserved_real;
    uint32_t polarity;
    uint32_t reserved;
    uint32_t object_type;
    uint32_t object_id;
    uint16_t mode_word1;  // interval, or input mask
    uint16_t mode_word2;  // duration, or minimum width
    char device_type[33];
    char name[33];
    char description[33];
};

constexpr uint32_t kDisabledObjectType = 65535;
constexpr int kMaxVife = 12;

struct MeterConfig {
    uint32_t units;
    uint32_t object_type;  // 65535 disabled slot
    uint32_t object_id;
    uint8_t scale_type;
    int32_t integer_scale;
    float float_scale;
    uint32_t prescale_multiplier;
    uint32_t prescale_modulo_divider;
    uint32_t max_present_value;
    char device_type[33];
    char name[33];
    char description[33];
    uint8_t address_match;
    uint32_t serial_number;  // BCD
    uint16_t manufacturer;
    uint8_t version;
    uint8_t type;
    uint8_t function_field;
    uint32_t tariff;
    uint16_t unit_number;
    uint8_t vife_count;
    uint8_t vif;
    uint8_t vife[kMaxVife];
    uint32_t timeout;
    uint32_t scan_time;
    int32_t scan_offset;
    uint8_t align_time;
    uint8_t reset_type;
    uint8_t primary_address;
};

struct ModbusPointConfig {
    uint32_t units;
    uint32_t object_type;  // 65535 disabled
    uint32_t object_id;
    uint8_t mode;  // 0 analog, 1 digital, 2 command
    uint32_t polarity;
    uint8_t write_priority;
    uint8_t scale_type;
    int32_t integer_scale;  // command value in command mode
    float float_scale;
    uint32_t prescale_multiplier;  // scan offset in command mode
    uint32_t prescale_modulo_divider;
    uint32_t max_present_value;
    char device_type[33];
    char name[33];
    char description[33];
    uint8_t slave_address;
    uint8_t register_type;
    uint16_t register_number;
    uint16_t point_flags;
    uint32_t scan_time;
};

// Block types by the codes that requests and images carry; kBlockEnd follows
// the last block of a model's sequence.
enum class BlockType : int {
    kBlockGeneral = 0,
    kBlockAnalogInput = 1,
    kBlockDigitalInput = 2,
    kBlockAnalogOutput = 3,
    kBlockDigitalOutput = 4,
    kBlockMeter = 5,
    kBlockModbusPoint = 6,
    kBlockEnd = 7,
};
using enum BlockType;

// The type of a code as a request carries it, and back.
constexpr BlockType BlockTypeOf(int code) { return static_cast<BlockType>(code); }
constexpr int BlockCode(BlockType type) { return static_cast<int>(type); }

struct SectionRecords {
    GeneralConfig general;
    AnalogInputConfig analog_input;
    DigitalInputConfig digital_input;
    AnalogOutputConfig analog_output;
    DigitalOutputConfig digital_output;
    MeterConfig meter;
    ModbusPointConfig modbus_point;
};

}  // namespace tw::config
