/*
 * Writes the factory configuration of a controller model as a configuration text, one section
 * after another: the general keys first, then eight of each input and output kind, then a disabled
 * meter or Modbus point section for each such block in the model's sequence.
 * WriteDefaultConfigText checks the stream and the model name, then chains the three writers with
 * && so the first failed write stops the rest. It flushes at the end so that a reader of the same
 * stream sees the whole text. Each writer returns false on its first failed fprintf or fputs.
 */
#include "sim_default_config.h"

#include "command/command_state.h"
#include "config/block_sequence.h"
#include "config/controller_models.h"
#include "sim_options.h"

namespace tw::sim {

namespace {

// Trend Logs values that Trend Log Groups 0 accepts.
bool UngroupedLayout(uint32_t n) {
    // A value not listed here is replaced by kDefaultTrendLogs in WriteGeneral; for example 12
    // becomes the default, while 16 is written as it is.
    static constexpr uint32_t kAllowed[] = {8, 10, 16, 20, 25, 32, 40};
    for (uint32_t a : kAllowed) {
        if (a == n) return true;
    }
    return false;
}

bool WriteGeneral(FILE* f, command::ControllerModel model, uint32_t trend_logs) {
    // fprintf returns a negative value on error, so > 0 marks success; fputs signals success with
    // a non-negative return, hence >= 0 below.
    bool ok = fprintf(f, "Controller Type : %s\nTrend Log Groups : 0\nTrend Logs : %u\n", ModelName(model),
                      UngroupedLayout(trend_logs) ? trend_logs : kDefaultTrendLogs) > 0;
    // Only the WM, MB, MM and SPMM variants get interface keys; every other model writes no extra
    // lines here.
    switch (model) {
        case command::kQtr5100WM: ok = ok && fputs("Wireless Mode : T2 Other\n", f) >= 0; break;
        case command::kQtr5100MB: ok = ok && fputs("Serial Port : RS485\nBaud Rate : 9600\n", f) >= 0; break;
        case command::kQtr5100MM:
        case command::kQtr5100SPMM:
            ok = ok && fputs(
                           "Serial Port : RS485\nBaud Rate : 9600\nParity : NONE\nData Bits : 8\n"
                           "Stop Bits : 1\nFlow Control : OFF\n",
                           f) >= 0;
            break;
        default: break;
    }
    // Uploads off; without UTC Offset the clock keys are all zero.
    ok = ok && fputs("FTP : DISABLED\n", f) >= 0;
    // The SPMM variant also needs its UDP, TCP and XML keys, which are written with zero ports and
    // zero intervals.
    if (model == command::kQtr5100SPMM) {
        ok = ok && fputs(
                       "UDP Server :\nUDP File :\nUDP Port : 0\nInterval : 0\n"
                       "TCP Server : 0.0.0.0\nTCP File : data.csv\nTCP Port : 0\nInterval : 0\n"
                       "XML Server : 0.0.0.0\nXML File : data.xml\nXML Port : 0\nInterval : 0\n",
                       f) >= 0;
    }
    return ok;
}

bool WritePoints(FILE* f) {
    bool ok = true;
    // Each loop stops at the first failed write because ok is part of its condition; Object ID is
    // the zero-based section number and the name counts from 1, so section 0 is named AI1.
    for (int i = 0; i < 8 && ok; ++i) {
        ok = fprintf(f,
                     "Analog Input: %d\nInput Mode : RAW\nSensor Type : NONE\nCoefficient : 1, 0, 0\n"
                     "Units : no units\nFilter Time : 0\nObject Type : AI\nObject ID : %d\nName : AI%d\n"
                     "Description :\nDevice Type :\n",
                     i, i, i + 1) > 0;
    }
    for (int i = 0; i < 8 && ok; ++i) {
        ok = fprintf(f,
                     "Digital Input: %d\nInput Mode : NORMAL\nPolarity : NORMAL\nObject Type : BI\n"
                     "Object ID : %d\nName : DI%d\nDescription :\nDevice Type :\n",
                     i, i, i + 1) > 0;
    }
    for (int i = 0; i < 8 && ok; ++i) {
        ok = fprintf(f,
                     "Analog Output: %d\nOutput Mode : ANALOG\nUnits : percent\nObject Type : AO\n"
                     "Object ID : %d\nName : AO%d\nDescription :\nDevice Type :\n",
                     i, i, i + 1) > 0;
    }
    for (int i = 0; i < 8 && ok; ++i) {
        ok = fprintf(f,
                     "Digital Output: %d\nOutput Mode : NORMAL\nPolarity : NORMAL\nObject Type : BO\n"
                     "Object ID : %d\nName : DO%d\nDescription :\nDevice Type :\n",
                     i, i, i + 1) > 0;
    }
    return ok;
}

bool WriteBusSections(FILE* f, command::ControllerModel model) {
    bool ok = true;
    // The number of meter sections comes from the highest meter index, which is read once before
    // the walk; for example 3 writes sections 0 to 3.
    const int32_t last = config::HighestBlockIndex(model, config::kBlockMeter);
    // Walks the model's block types through NextBlockType, so only types the model has are
    // visited; a model with neither meters nor Modbus points writes no bus sections.
    for (config::BlockType t = config::kBlockGeneral; t != config::kBlockEnd && ok;
         t = config::NextBlockType(model, t)) {
        if (t == config::kBlockMeter) {
            // Meters of the WM model are wireless; every other model that has a meter block gets
            // M-Bus meter sections.
            const char* kind = model == command::kQtr5100WM ? "Wireless Meter" : "M-Bus Meter";
            for (int i = 0; i <= last && ok; ++i) ok = fprintf(f, "%s: %d\nDisabled : Yes\n", kind, i) > 0;
        } else if (t == config::kBlockModbusPoint) {
            for (int i = 0; i <= config::LastBlockIndex(model, t) && ok; ++i) {
                ok = fprintf(f, "Modbus Point: %d\nMode : Disabled\n", i) > 0;
            }
        }
    }
    return ok;
}

}  // namespace

bool WriteDefaultConfigText(FILE* f, command::ControllerModel model, uint32_t trend_logs) {
    // A model without a name cannot fill the Controller Type key, so it is refused before anything
    // is written.
    if (f == nullptr || ModelName(model) == nullptr) return false;
    return WriteGeneral(f, model, trend_logs) && WritePoints(f) && WriteBusSections(f, model) && fflush(f) == 0;
}

}  // namespace tw::sim
