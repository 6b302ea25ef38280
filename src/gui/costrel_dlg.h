// The main dialog: the controls at their dialog-unit positions, the view
// operations the command logic drives, and the running state of a command
// (controls disabled, wait cursor, progress and Stop). Every decision is
// made in src/app; this class only shows and forwards.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <string>

#include "app/command.h"
#include "app/dialog_view.h"
#include "app/file_command_handlers.h"
#include "gui/dialog_units.h"

class QLabel;
class QListWidget;
class QMenuBar;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tw::gui {

class COstrelDlg : public QDialog, public app::DialogView, public app::ProgressSink {
    Q_OBJECT
public:
    explicit COstrelDlg(QWidget* parent = nullptr);
    ~COstrelDlg() override;

    // Brings the BACnet/IP stack up and shows its state on the status line.
    // False when it cannot start: the status line then says why.
    bool InitializeStack();

    // app::DialogView
    void ShowStatus(const std::string& text) override;
    void ClearDeviceList() override;
    bool DeviceListContains(const std::string& text) const override;
    void AddDevice(const std::string& text) override;
    int DeviceCount() const override;
    void SelectDevice(int index) override;
    std::string SelectedDevice() const override;
    void EnableDeviceButtons(bool enabled) override;
    void SetDeviceInfo(const std::string& text) override;
    std::string DeviceInfo() const override;
    void SetBusy(bool busy) override;
    void ShowPartialWrite(const std::string& text) override;
    bool ChooseFile(const char* title, std::string* path) override;

    // app::ProgressSink
    void Progress(const char* what, int done, int total) override;

    // The status text exactly as last shown (the label shows it without the
    // line feeds some texts carry).
    const std::string& StatusText() const { return status_; }
    bool CommandRunning() const { return running_; }
    const DialogUnits& Units() const { return units_; }

    // Controls by their place in the dialog.
    QPushButton* FindButton() const { return find_; }
    QPushButton* GetInfoButton() const { return get_info_; }
    QPushButton* GetConfigButton() const { return get_config_; }
    QPushButton* SetConfigButton() const { return set_config_; }
    QPushButton* CheckConfigButton() const { return check_config_; }
    QPushButton* MakeHexButton() const { return make_hex_; }
    QPushButton* SetTimeButton() const { return set_time_; }
    QPushButton* QuitButton() const { return quit_; }
    QPushButton* StopButton() const { return stop_; }
    QListWidget* DeviceList() const { return devices_; }
    QPlainTextEdit* InfoBox() const { return info_; }
    QLabel* StatusLine() const { return status_line_; }
    QProgressBar* ProgressBar() const { return progress_; }
    QMenuBar* MenuBar() const { return menu_bar_; }

public slots:
    void ShowAbout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    // Runs one button's command on a fresh command context with the dialog
    // in its running state; `progress` shows the bar.
    template <typename Press>
    void RunCommand(bool progress, Press press);
    void FileCommand(app::FileCommand command);
    static void PumpEvents();

    DialogUnits units_;
    QMenuBar* menu_bar_ = nullptr;
    QWidget* canvas_ = nullptr;
    QPushButton* find_ = nullptr;
    QListWidget* devices_ = nullptr;
    QPlainTextEdit* info_ = nullptr;
    QLabel* status_line_ = nullptr;
    QPushButton* get_info_ = nullptr;
    QPushButton* get_config_ = nullptr;
    QPushButton* set_config_ = nullptr;
    QPushButton* check_config_ = nullptr;
    QPushButton* make_hex_ = nullptr;
    QPushButton* set_time_ = nullptr;
    QPushButton* quit_ = nullptr;
    QPushButton* stop_ = nullptr;
    QProgressBar* progress_ = nullptr;

    std::string status_;
    bool device_buttons_enabled_ = false;
    bool running_ = false;
    bool pump_events_ = false;  // once the stack runs, commands pump the dialog while they wait
    QString progress_what_;
    // The context of the running command, or of the last one (about 55 KB: kept
    // here, not on the stack).
    std::unique_ptr<app::Command> command_;
};

}  // namespace tw::gui
