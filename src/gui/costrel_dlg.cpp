/*
 * Implements the main dialog. It lays out controls at fixed dialog-unit positions on a canvas
 * under a Help menu, and forwards each button to the command logic in app. It also carries out the
 * view calls that logic makes on the list, info box, status line and progress bar. A command runs
 * synchronously inside its click handler through RunCommand, which puts the dialog in its running
 * state and restores it afterwards. The running_ flag is shared by RunCommand, the event filter,
 * the close and key handlers, and EnableDeviceButtons.
 */
#include "gui/costrel_dlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>

#include "app/command_driver.h"
#include "app/dialog_commands.h"
#include "app/startup.h"
#include "gui/about_dlg.h"
#include "gui/program_icon.h"

namespace tw::gui {

namespace {

// The dialog's size in dialog units.
constexpr int kWidthUnits = 413;
constexpr int kHeightUnits = 229;

// Passing the size keeps any NUL bytes inside the text instead of stopping at the first one.
QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// These are the event types the running-state filter swallows; paint, timer and other unlisted
// events still pass while a command runs.
bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
    }
}

}  // namespace

COstrelDlg::COstrelDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Tarnwick"));
    setWindowIcon(ProgramIcon());
    // All geometry below is computed from these units, so they must be measured before the
    // controls are built.
    units_ = DialogUnitsOf(font());
    BuildControls();
}

COstrelDlg::~COstrelDlg() = default;

void COstrelDlg::BuildControls() {
    // Linux has no system menu to hold the About entry: a Help menu does.
    menu_bar_ = new QMenuBar(this);
    QMenu* help = menu_bar_->addMenu(QStringLiteral("&Help"));
    QAction* about = help->addAction(QStringLiteral("&About Tarnwick..."));
    connect(about, &QAction::triggered, this, &COstrelDlg::ShowAbout);

    canvas_ = new QWidget(this);
    // With char_width 7 and char_height 16 the canvas is (413*7+2)/4 = 723 by (229*16+4)/8 = 458
    // pixels, and SetFixedSize makes the dialog exactly the menu bar plus this canvas.
    canvas_->setFixedSize(units_.X(kWidthUnits), units_.Y(kHeightUnits));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setMenuBar(menu_bar_);
    column->addWidget(canvas_);
    column->setSizeConstraint(QLayout::SetFixedSize);

    // Every button is 50 by 14 dialog units, placed absolutely on the canvas.
    auto button = [this](const char* text, const char* name, int x, int y) {
        auto* b = new QPushButton(QString::fromLatin1(text), canvas_);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(units_.Rect(x, y, 50, 14));
        return b;
    };
    auto label = [this](const char* text, int x, int y, int width) {
        auto* l = new QLabel(QString::fromLatin1(text), canvas_);
        l->setGeometry(units_.Rect(x, y, width, 8));
        return l;
    };

    find_ = button("Find Devices", "findDevices", 25, 18);
    label("Device List:", 21, 52, 67);
    devices_ = new QListWidget(canvas_);
    devices_->setObjectName(QStringLiteral("deviceList"));
    devices_->setGeometry(units_.Rect(21, 62, 67, 103));
    // Sorting puts added devices in order, so an index given to SelectDevice counts rows in sorted
    // order, not in the order they were added.
    devices_->setSortingEnabled(true);
    devices_->setSelectionMode(QAbstractItemView::SingleSelection);
    devices_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    label("Device Info:", 96, 52, 202);
    info_ = new QPlainTextEdit(canvas_);
    info_->setObjectName(QStringLiteral("deviceInfo"));
    info_->setGeometry(units_.Rect(96, 62, 202, 103));
    info_->setReadOnly(true);
    info_->setLineWrapMode(QPlainTextEdit::NoWrap);
    label("Status:", 7, 176, 100);
    status_line_ = new QLabel(canvas_);
    status_line_->setObjectName(QStringLiteral("status"));
    status_line_->setGeometry(units_.Rect(7, 186, 399, 15));
    status_line_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status_line_->setTextFormat(Qt::PlainText);
    get_info_ = button("Get Info", "getInfo", 7, 208);
    get_config_ = button("Get Config", "getConfig", 63, 208);
    set_config_ = button("Set Config", "setConfig", 121, 208);
    check_config_ = button("Check Config", "checkConfig", 178, 208);
    make_hex_ = button("Make HEX", "makeHex", 235, 208);
    set_time_ = button("Set Time", "setTime", 293, 208);
    quit_ = button("Quit", "quit", 356, 208);

    // Shown only while a command runs, in the free space beside Find Devices.
    stop_ = button("Stop", "stop", 96, 18);
    stop_->hide();
    progress_ = new QProgressBar(canvas_);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setGeometry(units_.Rect(152, 20, 254, 10));
    progress_->hide();

    // Only the four device buttons start disabled; EnableDeviceButtons turns them on.
    for (QPushButton* b : {get_info_, get_config_, set_config_, set_time_}) b->setEnabled(false);
    QWidget* order[] = {find_,         devices_,  info_,     get_info_, get_config_, set_config_,
                        check_config_, make_hex_, set_time_, quit_,     stop_};
    // Chains each control to the next one in the array, so Tab follows the array's order.
    for (size_t i = 1; i < sizeof order / sizeof order[0]; ++i) setTabOrder(order[i - 1], order[i]);
    find_->setFocus();

    // Find Devices always shows the progress bar; the file commands show it only when they need a
    // device.
    connect(find_, &QPushButton::clicked, this,
            [this] { RunCommand(true, [this](app::Command& cmd) { app::PressFindDevices(cmd, *this); }); });
    connect(get_info_, &QPushButton::clicked, this,
            [this] { RunCommand(false, [this](app::Command& cmd) { app::PressGetInfo(cmd, *this); }); });
    connect(set_time_, &QPushButton::clicked, this,
            [this] { RunCommand(false, [this](app::Command& cmd) { app::PressSetTime(cmd, *this); }); });
    connect(check_config_, &QPushButton::clicked, this, [this] { FileCommand(app::FileCommand::kCheckConfig); });
    connect(make_hex_, &QPushButton::clicked, this, [this] { FileCommand(app::FileCommand::kMakeHex); });
    connect(set_config_, &QPushButton::clicked, this, [this] { FileCommand(app::FileCommand::kSetConfig); });
    connect(get_config_, &QPushButton::clicked, this, [this] { FileCommand(app::FileCommand::kGetConfig); });
    // Quit rejects the dialog, which ends exec in InitInstance.
    connect(quit_, &QPushButton::clicked, this, &QDialog::reject);
    connect(stop_, &QPushButton::clicked, this, [] { app::RequestStop(); });
}

// Event pumping is switched on only after the stack has started, so RunCommand installs the pump
// only from then on.
bool COstrelDlg::InitializeStack() {
    if (!app::StartStack(*this)) return false;
    pump_events_ = true;
    return true;
}

void COstrelDlg::PumpEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void COstrelDlg::FileCommand(app::FileCommand command) {
    // For example, a file command whose InfoOf has needs_device set runs with the progress bar and
    // a progress sink; one without it runs with neither.
    const bool network = app::InfoOf(command).needs_device;
    RunCommand(network, [this, command](app::Command& cmd) { app::PressFileCommand(cmd, command, *this); });
}

template <typename Press>
void COstrelDlg::RunCommand(bool progress, Press press) {
    // This guard stops a second command from starting inside a running one, for example from a
    // click delivered while events are pumped.
    if (running_) return;
    running_ = true;
    // Focus is noted now because disabling the focused control moves focus elsewhere.
    QWidget* focus = focusWidget();
    QWidget* controls[] = {find_,         devices_,  get_info_, get_config_, set_config_,
                           check_config_, make_hex_, set_time_, quit_,       menu_bar_};
    for (QWidget* w : controls) w->setEnabled(false);
    stop_->setEnabled(true);
    stop_->show();
    progress_what_.clear();
    progress_->reset();
    progress_->setVisible(progress);
    command_ = app::NextCommand(command_.get());
    if (pump_events_) app::InstallEventPump(*command_, &COstrelDlg::PumpEvents);
    if (progress) app::SetProgressSink(*command_, this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The filter is installed on the application object, so it sees user input to every widget,
    // menus included.
    qApp->installEventFilter(this);

    press(*command_);

    // Teardown undoes each setup step, and clears the pump and sink so the kept command context no
    // longer calls into the dialog.
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    app::SetProgressSink(*command_, nullptr);
    app::InstallEventPump(*command_, nullptr);
    stop_->hide();
    progress_->hide();
    for (QWidget* w : controls) w->setEnabled(true);
    // Enabling all controls above would override the device buttons, so they are set again to the
    // last state EnableDeviceButtons asked for.
    for (QPushButton* b : {get_info_, get_config_, set_config_, set_time_}) b->setEnabled(device_buttons_enabled_);
    // Focus goes back only if its control is still enabled, since a device button may stay off.
    if (focus != nullptr && focus->isEnabled()) focus->setFocus();
    running_ = false;
}

// Returning true swallows the event; Esc is caught here because the filter would otherwise eat the
// key before keyPressEvent sees it.
bool COstrelDlg::eventFilter(QObject* watched, QEvent* event) {
    // While a command runs only Stop takes input; Esc stops as well.
    if (!running_ || !IsUserInput(event->type())) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        app::RequestStop();
        return true;
    }
    // Only input aimed at the Stop button itself passes; its label and any other widget are
    // blocked.
    if (watched == stop_) return false;
    return true;
}

void COstrelDlg::closeEvent(QCloseEvent* event) {
    // The window's close button during a command stops the command first.
    if (running_) {
        app::RequestStop();
        // Ignoring the event keeps the window open; the user can close it once the command has
        // ended.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void COstrelDlg::keyPressEvent(QKeyEvent* event) {
    if (running_ && event->key() == Qt::Key_Escape) {
        app::RequestStop();
        return;
    }
    QDialog::keyPressEvent(event);
}

void COstrelDlg::ShowAbout() {
    CAboutDlg about(this);
    about.exec();
}

void COstrelDlg::ShowStatus(const std::string& text) {
    // The full text is kept for StatusText, while the label gets the one-line form.
    status_ = text;
    status_line_->setText(FromUtf8(app::OneLineStatus(text)));
}

void COstrelDlg::ClearDeviceList() { devices_->clear(); }

bool COstrelDlg::DeviceListContains(const std::string& text) const {
    // Matching is exact, so a differently spaced or cased entry does not count as present.
    return !devices_->findItems(FromUtf8(text), Qt::MatchExactly).isEmpty();
}

void COstrelDlg::AddDevice(const std::string& text) { devices_->addItem(FromUtf8(text)); }

int COstrelDlg::DeviceCount() const { return devices_->count(); }

void COstrelDlg::SelectDevice(int index) { devices_->setCurrentRow(index); }

std::string COstrelDlg::SelectedDevice() const {
    const QListWidgetItem* item = devices_->currentItem();
    // A current item can exist without being selected; an empty string then stands for no
    // selection.
    if (item == nullptr || !item->isSelected()) return std::string();
    return item->text().toStdString();
}

void COstrelDlg::EnableDeviceButtons(bool enabled) {
    device_buttons_enabled_ = enabled;
    if (running_) return;  // applied when the command ends
    for (QPushButton* b : {get_info_, get_config_, set_config_, set_time_}) b->setEnabled(enabled);
}

void COstrelDlg::SetDeviceInfo(const std::string& text) {
    QString shown = FromUtf8(text);
    // The command logic uses CR LF line ends and the box holds LF; DeviceInfo converts back, so
    // "a\r\nb" is shown as "a\nb" and returned as "a\r\nb".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    info_->setPlainText(shown);
}

std::string COstrelDlg::DeviceInfo() const {
    QString text = info_->toPlainText();
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text.toStdString();
}

// The wait cursor is shown for the whole of each command by RunCommand.
void COstrelDlg::SetBusy(bool) {}

void COstrelDlg::ShowPartialWrite(const std::string& text) {
    // The box is opened non-modally, so the running command is not held up, and it deletes itself
    // when closed.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tarnwick"), FromUtf8(text), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

bool COstrelDlg::ChooseFile(const char* title, std::string* path) {
    QFileDialog chooser(this, QString::fromLatin1(title));
    // A save-mode chooser with overwrite confirmation off; a name typed without an extension gets
    // .txt added.
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setFileMode(QFileDialog::AnyFile);
    chooser.setOption(QFileDialog::DontConfirmOverwrite, true);
    chooser.setNameFilters({QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*)")});
    chooser.setDefaultSuffix(QStringLiteral("txt"));
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return false;
    *path = QFile::encodeName(chooser.selectedFiles().first()).toStdString();
    return true;
}

void COstrelDlg::Progress(const char* what, int done, int total) {
    // Reports with no total are dropped, so the bar's range is never 0 to 0.
    if (total <= 0) return;
    // The label format changes only when the kind of progress changes; for "block" with 3 of 10
    // the bar reads "Block 3 of 10".
    if (progress_what_ != QLatin1String(what)) {
        progress_what_ = QString::fromLatin1(what);
        if (strcmp(what, "search") == 0) {
            progress_->setFormat(QStringLiteral("Searching for devices..."));
        } else {
            QString name = progress_what_;
            name[0] = name[0].toUpper();
            progress_->setFormat(name + QStringLiteral(" %v of %m"));
        }
    }
    progress_->setRange(0, total);
    progress_->setValue(done);
}

}  // namespace tw::gui
