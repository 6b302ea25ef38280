// The operations of the main dialog that the command logic drives. The Qt
// dialog implements them on its widgets; the command-line tool and the tests
// implement them headless.
#pragma once

#include <string>

namespace tw::app {

// A status text as one line: some texts carry line feeds before or after
// them for a multi-line status line.
inline std::string OneLineStatus(const std::string& status) {
    const size_t begin = status.find_first_not_of("\r\n");
    if (begin == std::string::npos) return "";
    const size_t end = status.find_last_not_of("\r\n");
    return status.substr(begin, end - begin + 1);
}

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
    // Text of the selected entry (empty when none is selected).
    virtual std::string SelectedDevice() const = 0;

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

    // The file chooser of the file commands: a "save" kind (a name that does
    // not exist yet is taken, an existing one without a question), filter
    // text files or all files, default suffix "txt". False when cancelled.
    virtual bool ChooseFile(const char* title, std::string* path) = 0;
};

// Progress of long commands (block k of n, trend log k of n); a face may
// show it or ignore it.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void Progress(const char* what, int done, int total) = 0;
};

}  // namespace tw::app
