// The simulated controllers of `tarnwick-gui --demo`: three tarnwick-sim
// processes on loopback, preloaded with the example configurations, and
// stopped when the dialog closes.
#pragma once

#include <QString>
#include <memory>
#include <vector>

class QProcess;

namespace tw::gui {

struct DemoDevice {
    unsigned instance;
    const char* address;
    const char* model;
    const char* example;  // file name in the examples folder
};

// 1201 on 127.0.0.2 (QTR-5100MM), 35 on 127.0.0.3 (QTR-5100WM) and 7 on
// 127.0.0.4 (QTR-5100MB); the dialog runs on 127.0.0.1.
extern const DemoDevice kDemoDevices[3];
inline constexpr const char* kDemoOwnAddress = "127.0.0.1";

class DemoSims {
public:
    DemoSims();
    ~DemoSims();
    DemoSims(const DemoSims&) = delete;
    DemoSims& operator=(const DemoSims&) = delete;

    // Starts every simulator and waits (bounded) for its ready line. False
    // with the reason in `why`; whatever started is stopped again.
    bool Start(QString* why);
    void Stop();

private:
    std::vector<std::unique_ptr<QProcess>> processes_;
};

// The folder of the example configurations.
QString ExamplesFolder();

}  // namespace tw::gui
