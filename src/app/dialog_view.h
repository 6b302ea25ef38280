// The operations of the main dialog that the command logic drives. The Qt
// dialog implements them on its widgets; the command-line tool and the tests
// implement them headless.
#pragma once

#include <string>

namespace tw::app {

class DialogView {
public:
    virtual ~DialogView() = default;

    // Status line: shows `text` (the dialog's field-to-control transfer).
    virtual void ShowStatus(const std::string& text) = 0;

    // Device list, kept sorted as text.
    virtual void ClearDeviceList() = 0;
    virtual bool DeviceListContains(const std::string& text) const = 0;
    virtual void AddDevice(const std::string& text) = 0;
    virtual int DeviceCount() const = 0;
    virtual void SelectDevice(int index) = 0;

    // Get Info, Get Config, Set Config and Set Time.
    virtual void EnableDeviceButtons(bool enabled) = 0;

    // Device Info box.
    virtual void SetDeviceInfo(const std::string& text) = 0;
    virtual std::string DeviceInfo() const = 0;

    // Wait cursor while a command runs.
    virtual void SetBusy(bool busy) = 0;
    // A Set Config that failed after the controller took part of the file:
    // how far it got and what to do, beside the status text.
    virtual void ShowPartialWrite(const std::string& text) = 0;
};

// Progress of long commands (block k of n, trend log k of n); a face may
// show it or ignore it.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void Progress(const char* what, int done, int total) = 0;
};

}  // namespace tw::app
