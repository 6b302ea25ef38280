// The dialog's operations without a window: the command-line tool keeps the
// device list and the status text and prints them when the command ends.
#pragma once

#include <iterator>
#include <set>
#include <string>

#include "app/dialog_view.h"

namespace tw::cli {

// A status text as one line of standard output.
inline std::string StatusLine(const std::string& status) { return app::OneLineStatus(status); }

class HeadlessView : public app::DialogView {
public:
    void ShowStatus(const std::string& text) override { status_ = text; }
    void ClearDeviceList() override { devices_.clear(); }
    bool DeviceListContains(const std::string& text) const override { return devices_.count(text) != 0; }
    void AddDevice(const std::string& text) override { devices_.insert(text); }
    int DeviceCount() const override { return static_cast<int>(devices_.size()); }
    void SelectDevice(int index) override { selected_ = index; }
    std::string SelectedDevice() const override {
        if (selected_ < 0 || selected_ >= DeviceCount()) return "";
        return *std::next(devices_.begin(), selected_);
    }
    void EnableDeviceButtons(bool enabled) override { buttons_enabled_ = enabled; }
    void SetDeviceInfo(const std::string& text) override { info_ = text; }
    std::string DeviceInfo() const override { return info_; }
    void SetBusy(bool) override {}
    void ShowPartialWrite(const std::string& text) override { partial_write_ = text; }
    // The command line names its file: there is no chooser to open.
    bool ChooseFile(const char*, std::string*) override { return false; }

    const std::string& status() const { return status_; }
    const std::string& partial_write() const { return partial_write_; }
    const std::set<std::string>& devices() const { return devices_; }
    int selected() const { return selected_; }
    bool buttons_enabled() const { return buttons_enabled_; }

private:
    std::string status_;
    std::set<std::string> devices_;  // ordered as text, like the sorted list box
    std::string info_;
    std::string partial_write_;
    int selected_ = -1;
    bool buttons_enabled_ = false;
};

}  // namespace tw::cli
