/*
 * Holds the sensor-type data for analog inputs: one coefficient row for each code from 0 to 15,
 * the table from keywords to codes, and the reverse lookup from a code to its keyword.
 * Non-negative codes index SensorCoefficientTable directly, while negative codes mark types that
 * use no row.
 */
#include "config/sensor_table.h"

namespace tw::config {

// Float literals: each entry is the single-precision value nearest the decimal.
const float SensorCoefficientTable[kSensorTableRows][3] = {
    {0.00113010232f, 0.00023395411f, 8.84366571e-08f},    // 10K3A1
    {0.000974143273f, 0.000232204737f, 8.25747861e-08f},  // 20K6A1
    {0.0010692908f, 0.000212027589f, 9.03120281e-08f},    // 30K6A1
    {0.000965827028f, 0.000210662896f, 8.5945274e-08f},   // 50K6A1
    {0.000827980519f, 0.00020867477f, 8.0975191e-08f},    // 100K6A1
    {0.0223289691f, -0.00391075574f, 2.30848291e-05f},    // (no keyword)
    {0.00144635234f, 0.000268299831f, 1.64755221e-07f},   // 1K7A1
    {0.00147109549f, 0.000237689586f, 1.0440985e-07f},    // 22K3A1
    {0.00140448043f, 0.000237050233f, 1.00606684e-07f},   // 3K3A1
    {0.0010282743f, 0.000239266417f, 1.56159587e-07f},    // 10K4A1
    {0.00107686326f, 0.00021078001f, 9.50570538e-08f},    // UUT43J1
    {0.0010691667f, 0.000197917383f, 1.13733435e-07f},    // UUT45J1
    {0.00128864695f, 0.000235559739f, 9.56056283e-08f},   // 5K3A1
    {0.0694007874f, -0.012552226f, 6.361743e-05f},        // PT1000
    {0.0760526806f, -0.0141838789f, 7.76399029e-05f},     // QAA
    {0.0f, 0.0f, 0.0f},                                   // NTCALUG02A103F
};

// No keyword maps to code 5, so row 5 cannot be chosen through this table. SensorTypeName returns
// the first entry that matches a code, which makes the order matter if codes are ever shared.
const Keyword kSensorTypes[] = {
    {"10K3A1", 0},
    {"20K6A1", 1},
    {"30K6A1", 2},
    {"50K6A1", 3},
    {"100K6A1", 4},
    {"1K7A1", 6},
    {"22K3A1", 7},
    {"3K3A1", 8},
    {"10K4A1", 9},
    {"UUT43J1", 10},
    {"UUT45J1", 11},
    {"5K3A1", 12},
    {"PT1000", 13},
    {"QAA", 14},
    {"NTCALUG02A103F", 15},
    {"NONE", kSensorNone},
    {"CUSTOM", kSensorCustom},
    {"H971", kSensorH971},
    {"H970 MA", kSensorH970mA},
    {"H970 10V", kSensorH970_10V},
    {"H970 5V", kSensorH970_5V},
    {"E-MU-68-C Temperature", kSensorEmuTemperature},
    {"E-MU-68-C Radiance", kSensorEmuRadiance},
    {"E-VANE", kSensorEVane},
};
// The count is computed from the array, so adding an entry updates it. It has to live here because
// the header declares the array without a size.
const size_t kSensorTypeCount = sizeof kSensorTypes / sizeof kSensorTypes[0];

// This is a linear search by code. Code 5 or any unlisted code gives nullptr, which callers must
// check before printing.
const char* SensorTypeName(int32_t code) {
    for (size_t i = 0; i < kSensorTypeCount; ++i) {
        if (kSensorTypes[i].code == code) return kSensorTypes[i].text;
    }
    return nullptr;
}

// E-VANE is accepted but was never listed here.
const char* const kSensorTypeListLines[4] = {
    "10K3A1, 20K6A1, 30K6A1, 50K6A1, 100K6A1, 1K7A1, 22K3A1,\n",
    "3K3A1, 10K4A1, UUT43J1, UUT45J1, 5K3A1, PT1000, QAA, NTCALUG02A103F,\n",
    "E-MU-68-C Radiance, E-MU-68-C Temperature, H970 5V, H970 10V,\n",
    "H970 MA, H971, NONE or CUSTOM\n",
};

}  // namespace tw::config
