// Sensor types of the analog inputs: their keywords, codes and the fixed
// coefficient rows of the thermistor and RTD types. Shared by the analog
// input reader and the printer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/section_keys.h"

namespace tw::config {

// Sensor codes without a coefficient row; codes 0 to 15 select a row of
// SensorCoefficientTable.
enum : int32_t {
    kSensorNone = -1,
    kSensorCustom = -2,
    kSensorH971 = -3,
    kSensorH970mA = -4,
    kSensorH970_10V = -5,
    kSensorH970_5V = -6,
    kSensorEmuTemperature = -7,
    kSensorEmuRadiance = -8,
    kSensorEVane = -9,
};

constexpr size_t kSensorTableRows = 16;

// Coefficients 1 to 3 per row (Steinhart-Hart A, B, C for the thermistors).
extern const float SensorCoefficientTable[kSensorTableRows][3];

// Every `Sensor Type` keyword with its code (row 5 has none).
extern const Keyword kSensorTypes[];
extern const size_t kSensorTypeCount;

// Keyword of a sensor code, or nullptr when the code has none.
const char* SensorTypeName(int32_t code);

// The keyword list that goes to standard output after an unknown sensor type.
extern const char* const kSensorTypeListLines[4];

}  // namespace tw::config
