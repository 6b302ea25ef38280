// The dialog on the offscreen platform against simulated controllers in a
// private network namespace: start-up state, searches, Get Info, the four
// file commands through a replaced chooser, Stop and repainting while a
// command runs.
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QtTest>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "bacnet/address_cache.h"
#include "gui/about_dlg.h"
#include "gui/costrel_dlg.h"
#include "support/config_fixture.h"
#include "support/private_network.h"
#include "support/sim_process.h"

namespace {

using tw::gui::COstrelDlg;

// Compared exactly after both Stop and Esc.
constexpr const char* kStopped = "Error: Command stopped by the operator";

// The dialog with its file chooser answered by the test: each answer is a
// path, or nothing for a cancelled chooser.
class TestDlg : public COstrelDlg {
public:
    // Consumed front first, one per chooser opening; an empty queue acts as a cancel.
    std::deque<std::optional<std::string>> answers;
    // Every title asked for, so a test can check which command opened the chooser and that it
    // opened only once.
    std::vector<std::string> titles;
    int repaints_while_running = 0;

    // The title is recorded before the answer is looked at, so a cancelled chooser still counts as
    // opened.
    bool ChooseFile(const char* title, std::string* path) override {
        titles.push_back(title);
        if (answers.empty()) return false;
        std::optional<std::string> answer = answers.front();
        answers.pop_front();
        if (!answer) return false;
        *path = *answer;
        return true;
    }

    // A repaint asked for through the event queue as the first block goes
    // out: done while the command runs only when the window handles its
    // events meanwhile. (A paint event alone would not tell: the progress
    // bar paints itself at once when its value changes.)
    void Progress(const char* what, int done, int total) override {
        COstrelDlg::Progress(what, done, total);
        // Only block 1 of a run queues the repaint, so one is asked for per command.
        if (done != 1 || std::string(what) != "block") return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // A repaint after the command has ended proves nothing, so it is not counted.
                if (!CommandRunning()) return;
                StatusLine()->repaint();
                ++repaints_while_running;
            },
            Qt::QueuedConnection);
    }
};

// Waits for each device's start line and then for the ready line; false as soon as one 10-second
// wait runs out.
bool SimReady(tw::test::SimProcess& sim, const std::vector<unsigned>& instances) {
    for (unsigned instance : instances) {
        const std::string line = "sim: device " + std::to_string(instance) + " (";
        if (!sim.WaitFor(line, 10000)) return false;
    }
    return sim.WaitFor(" ready", 10000);
}

}  // namespace

// Qt Test runs these slots in declaration order on one dialog and one simulator process, so each
// slot starts from what the one before left: the device list, the selection and the address cache.
class DialogTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestDlg> dlg_;
    std::unique_ptr<tw::test::TempDir> dir_;
    tw::test::SimProcess sims_;  // 1201 and 35, QTR-5100MM

    std::string File(const std::string& name) const { return dir_->File(name); }
    // Copies a file from the source tree's examples into the temporary directory under a new name
    // and returns its path.
    std::string CopyExample(const char* name, const std::string& as) const {
        tw::test::WriteFile(File(as), tw::test::ReadFile(tw::test::SourcePath(std::string("examples/") + name)));
        return File(as);
    }
    std::string Status() const { return dlg_->StatusText(); }
    // Selects by exact text; an entry that is not listed records a failure and leaves the
    // selection as it was.
    void Select(const char* entry) {
        const QList<QListWidgetItem*> items = dlg_->DeviceList()->findItems(QString::fromLatin1(entry), Qt::MatchExactly);
        QVERIFY(!items.isEmpty());
        dlg_->DeviceList()->setCurrentItem(items.first());
    }
    // The four buttons that act on the selected device, disabled while the list is empty.
    std::vector<QPushButton*> DeviceButtons() const {
        return {dlg_->GetInfoButton(), dlg_->GetConfigButton(), dlg_->SetConfigButton(), dlg_->SetTimeButton()};
    }
    // Runs `press` with `stop` queued for the first moment the dialog
    // handles events during it.
    void RunAndStopDuring(QPushButton* button, const std::function<void()>& stop) {
        // The timer can fire during `click()` only if the dialog handles events while the command
        // runs; otherwise `stop` runs after it ends.
        QTimer::singleShot(300, dlg_.get(), stop);
        button->click();
    }

private slots:
    void initTestCase() {
        if (!tw::test::PrivateNetworkProblem().empty()) {
            QSKIP(("no private network namespace: " + tw::test::PrivateNetworkProblem()).c_str());
        }
        if (tw::test::SimBinary().empty()) QSKIP("tarnwick-sim is not built");
        qputenv("BACNET_IFACE", "127.0.0.1");
        dir_ = std::make_unique<tw::test::TempDir>();
        QVERIFY(chdir(dir_->path().c_str()) == 0);  // the address_cache file is looked for here
        // One simulator process serves both devices, each on its own loopback address, both
        // QTR-5100MM.
        QVERIFY(sims_.Start({"--device", "1201@127.0.0.2", "--device", "35@127.0.0.3", "--model", "QTR-5100MM", "--trend-logs", "12"},
                            File("sims.log")));
        QVERIFY2(SimReady(sims_, {1201, 35}), sims_.Output().c_str());
        dlg_ = std::make_unique<TestDlg>();
        // The stack must run before the window shows; the status text explains a failure.
        QVERIFY2(dlg_->InitializeStack(), Status().c_str());
        dlg_->show();
        // Later clicks and repaints need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(dlg_.get()));
    }

    void cleanupTestCase() {
        dlg_.reset();
        sims_.Stop();
    }

    void startUpState() {
        QCOMPARE(dlg_->windowTitle(), QStringLiteral("Tarnwick"));
        QCOMPARE(dlg_->StatusLine()->text(), QStringLiteral("BACnet stack running..."));
        QCOMPARE(dlg_->DeviceList()->count(), 0);
        QVERIFY(dlg_->InfoBox()->isReadOnly());
        QVERIFY(dlg_->InfoBox()->toPlainText().isEmpty());
        // No search has run yet, so no device is listed and none of the device buttons can act.
        for (QPushButton* b : DeviceButtons()) QVERIFY2(!b->isEnabled(), qPrintable(b->text()));
        for (QPushButton* b : {dlg_->FindButton(), dlg_->CheckConfigButton(), dlg_->MakeHexButton(), dlg_->QuitButton()}) {
            QVERIFY2(b->isEnabled(), qPrintable(b->text()));
        }
        // Stop and the progress bar appear only while a command runs.
        QVERIFY(!dlg_->StopButton()->isVisible());
        QVERIFY(!dlg_->ProgressBar()->isVisible());
        const QList<QAction*> menus = dlg_->MenuBar()->actions();
        QCOMPARE(menus.size(), 1);
        QCOMPARE(menus.first()->text(), QStringLiteral("&Help"));
        QCOMPARE(menus.first()->menu()->actions().first()->text(), QStringLiteral("&About Tarnwick..."));
        // Built directly rather than through the menu, so no modal loop is entered.
        tw::gui::CAboutDlg about(dlg_.get());
        QCOMPARE(about.windowTitle(), QStringLiteral("About Tarnwick"));
        QCOMPARE(about.findChild<QLabel*>(QStringLiteral("version"))->text(),
                 QStringLiteral("Tarnwick, Version 1.30 (0.6.0)"));
    }

    // The layout follows the font: at any size the controls keep their
    // places relative to the dialog, as dialog units say.
    void layoutFollowsTheFont() {
        for (int points : {8, 11, 20}) {
            QWidget parent;
            QFont font = parent.font();
            font.setPointSize(points);
            parent.setFont(font);
            // A fresh dialog per size, inheriting the font from its parent; the shared dialog is
            // left alone.
            COstrelDlg dialog(&parent);
            const tw::gui::DialogUnits u = dialog.Units();
            QCOMPARE(dialog.QuitButton()->geometry(), u.Rect(356, 208, 50, 14));
            QCOMPARE(dialog.DeviceList()->geometry(), u.Rect(21, 62, 67, 103));
            QCOMPARE(dialog.InfoBox()->geometry(), u.Rect(96, 62, 202, 103));
            QCOMPARE(dialog.StatusLine()->geometry(), u.Rect(7, 186, 399, 15));
            const QWidget* canvas = dialog.QuitButton()->parentWidget();
            // The canvas is the widget that holds the controls, Quit's parent.
            QCOMPARE(canvas->size(), QSize(u.X(413), u.Y(229)));
            // Right edge of Quit at 406 of 413 units, within rounding.
            QVERIFY(std::abs(double(dialog.QuitButton()->geometry().right() + 1) / canvas->width() - 406.0 / 413) < 0.02);
            // Each label must fit its button at every size.
            for (QPushButton* b : {dialog.CheckConfigButton(), dialog.FindButton()}) {
                QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) < b->width(), qPrintable(b->text()));
            }
        }
    }

    void findDevicesListsBothSortedAsText() {
        dlg_->FindButton()->click();
        QCOMPARE(dlg_->DeviceList()->count(), 2);
        // Sorted as text, "1201" comes before "35" because '1' < '3'; numerically the order would
        // be reversed.
        QCOMPARE(dlg_->DeviceList()->item(0)->text(), QStringLiteral("1201"));
        QCOMPARE(dlg_->DeviceList()->item(1)->text(), QStringLiteral("35"));
        // The first row is selected without a click.
        QCOMPARE(dlg_->DeviceList()->currentRow(), 0);
        for (QPushButton* b : DeviceButtons()) QVERIFY2(b->isEnabled(), qPrintable(b->text()));
        // Which device the status names is not fixed.
        QVERIFY(Status() == "1201" || Status() == "35");
        QVERIFY(!dlg_->StopButton()->isVisible());
    }

    void getInfoShowsSevenLines() {
        Select("1201");
        dlg_->GetInfoButton()->click();
        const QStringList lines = dlg_->InfoBox()->toPlainText().split(QLatin1Char('\n'));
        // Exactly seven parts: a trailing newline would make an eighth, empty one.
        QCOMPARE(lines.size(), 7);
        QVERIFY(lines[0].startsWith(QStringLiteral("Name: ")));
        QVERIFY(lines[1].startsWith(QStringLiteral("Vendor NAme: ")));
        // The model comes from the simulator's --model option.
        QCOMPARE(lines[2], QStringLiteral("Model Name: QTR-5100MM"));
        QVERIFY(lines[6].startsWith(QStringLiteral("Date: ")));
        QCOMPARE(Status(), std::string("Device read ok"));
    }

    // Set Time goes to the selected device and leaves the window as it was.
    void setTimeReachesTheSelectedDevice() {
        // The info box still holds 1201's Get Info text; Set Time must leave it so.
        Select("35");
        const QString info = dlg_->InfoBox()->toPlainText();
        const std::string status = Status();
        dlg_->SetTimeButton()->click();
        QVERIFY2(sims_.WaitFor("35: TimeSynchronization ", 3000), sims_.Output().c_str());
        // Only the selected device may receive the time.
        QVERIFY(sims_.Output().find("1201: TimeSynchronization ") == std::string::npos);
        QCOMPARE(Status(), status);
        QCOMPARE(dlg_->InfoBox()->toPlainText(), info);
    }

    void fileCommandsThroughTheChooser() {
        // A name with two dots, so the Make Hex row can show where the base path ends.
        const std::string good = CopyExample("qtr5100mm.txt", "site1.old.txt");
        std::string bad_text = tw::test::ReadFile(good);
        // The bad file differs from the good one only in an unknown controller type.
        const std::string key = "Controller Type   : QTR-5100MM";
        const size_t model = bad_text.find(key);
        QVERIFY(model != std::string::npos);
        bad_text.replace(model, key.size(), "Controller Type   : QTR-9999");
        tw::test::WriteFile(File("bad.txt"), bad_text);
        // Pre-filled so the test can see Get Config replace it.
        tw::test::WriteFile(File("backup.txt"), "previous\r\n");
        Select("1201");

        struct Row {
            QPushButton* button;
            std::optional<std::string> answer;
            const char* title;
            std::string status;  // exact, or the prefix before "*"
        };
        // Rows run in order on device 1201, each with one chooser answer and the status expected
        // after it.
        const Row rows[] = {
            {dlg_->CheckConfigButton(), good, "Check File", "File check ok"},
            {dlg_->MakeHexButton(), good, "Make Hex File", "HEX file created ok"},
            {dlg_->CheckConfigButton(), File("bad.txt"), "Check File", "Line *"},
            {dlg_->SetConfigButton(), File("bad.txt"), "Set Config File", "Line *"},
            {dlg_->SetConfigButton(), good, "Set Config File", "Config sent ok"},
            {dlg_->GetConfigButton(), File("backup"), "Get Config File", "Config retrieved ok"},
            // A cancelled chooser changes nothing.
            {dlg_->GetConfigButton(), std::nullopt, "Get Config File", "Config retrieved ok"},
        };
        for (const Row& row : rows) {
            dlg_->titles.clear();
            // One answer per click; the title check below then proves the chooser opened only
            // once.
            dlg_->answers = {row.answer};
            row.button->click();
            QCOMPARE(dlg_->titles, std::vector<std::string>{row.title});
            const std::string& want = row.status;
            if (!want.empty() && want.back() == '*') {
                // A starts-with test: the rest of the error text is not fixed here.
                QVERIFY2(Status().rfind(want.substr(0, want.size() - 1), 0) == 0, Status().c_str());
            } else {
                QCOMPARE(Status(), want);
            }
            // The device buttons come back after failures and cancels as well as successes.
            for (QPushButton* b : DeviceButtons()) QVERIFY(b->isEnabled());
        }
        // The base path stops at the last "." of the file name.
        QVERIFY(std::filesystem::exists(File("site1.old.hex")));
        // The chooser answered "backup" without an extension, yet the test expects Get Config to
        // have replaced backup.txt with the controller's configuration.
        const std::string backup = tw::test::ReadFile(File("backup.txt"));
        QVERIFY2(backup.find("QTR-5100MM") != std::string::npos, backup.c_str());
    }

    void unboundDeviceRunsNothing() {
        tw::test::WriteFile(File("untouched.txt"), "previous\r\n");
        // Forgets the bindings while the list keeps its entries, so the still-selected device is
        // listed but unbound.
        tw::bacnet::ClearAddressCache();
        dlg_->answers = {File("untouched.txt")};
        dlg_->GetConfigButton()->click();
        QCOMPARE(Status(), "Error: Device " + dlg_->SelectedDevice() + " not found");
        // A command that never binds must not touch the chosen file.
        QCOMPARE(tw::test::ReadFile(File("untouched.txt")), std::string("previous\r\n"));
        dlg_->FindButton()->click();  // binds them again
        QCOMPARE(dlg_->DeviceList()->count(), 2);
    }

    void repaintsWhileSetConfigRuns() {
        const std::string good = CopyExample("qtr5100mm.txt", "paint.txt");
        Select("1201");
        dlg_->repaints_while_running = 0;
        dlg_->answers = {good};
        // Set Config sends blocks, so Progress queues its repaint during the run.
        dlg_->SetConfigButton()->click();
        QVERIFY2(Status() == "Config sent ok", Status().c_str());
        QVERIFY(dlg_->repaints_while_running > 0);
    }

    // Stop (the button, or Esc) ends Get Config as Ctrl-C does: the stop
    // text, and the previous file as it was.
    void stopEndsGetConfig_data() {
        // stopEndsGetConfig runs once for each row.
        QTest::addColumn<bool>("escape");
        QTest::newRow("Stop button") << false;
        QTest::newRow("Esc") << true;
    }
    void stopEndsGetConfig() {
        QFETCH(bool, escape);
        // A controller that falls silent part-way through keeps the command
        // waiting until it is stopped.
        tw::test::SimProcess slow;
        // A third device in a process of its own, stopped at the end of the slot.
        QVERIFY(slow.Start({"--device", "77@127.0.0.4", "--silent-after", "20"}, File("slow.log")));
        QVERIFY2(SimReady(slow, {77}), slow.Output().c_str());
        dlg_->FindButton()->click();
        // The search now finds both simulator processes.
        QCOMPARE(dlg_->DeviceList()->count(), 3);
        Select("77");
        tw::test::WriteFile(File("kept.txt"), "previous\r\n");
        dlg_->answers = {File("kept.txt")};
        bool running_at_stop = false;
        bool others_disabled = false;
        QElapsedTimer clock;
        clock.start();
        // Records the dialog's state at the moment of the stop, then stops by the row's means.
        RunAndStopDuring(dlg_->GetConfigButton(), [&] {
            running_at_stop = dlg_->CommandRunning();
            others_disabled = !dlg_->FindButton()->isEnabled() && !dlg_->QuitButton()->isEnabled() &&
                              dlg_->StopButton()->isVisible() && dlg_->ProgressBar()->isVisible();
            if (escape) {
                QTest::keyClick(dlg_.get(), Qt::Key_Escape);
            } else {
                QTest::mouseClick(dlg_->StopButton(), Qt::LeftButton);
            }
        });
        // The elapsed time shows whether the stop came too late to find the command running.
        QVERIFY2(running_at_stop, (Status() + " after " + std::to_string(clock.elapsed()) + " ms").c_str());
        QVERIFY(others_disabled);
        QCOMPARE(Status(), std::string(kStopped));
        // The silent controller would otherwise hold the command until its own timeout.
        QVERIFY2(clock.elapsed() < 3000, "the stop must end the wait, not the device's timeout");
        QCOMPARE(tw::test::ReadFile(File("kept.txt")), std::string("previous\r\n"));
        QVERIFY(dlg_->isVisible());  // Esc stopped the command, not the dialog
        QVERIFY(dlg_->FindButton()->isEnabled());
        QVERIFY(!dlg_->StopButton()->isVisible());
        // Counts files named "kept…"; only kept.txt itself may be there.
        size_t files = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir_->path())) {
            files += e.path().filename().string().rfind("kept", 0) == 0 ? 1 : 0;
        }
        QCOMPARE(files, size_t{1});  // no temporary output left beside it
        slow.Stop();
    }

    // Last but one: the controllers go away, and a new search empties the
    // list and disables the device buttons again.
    void searchWithNothingAnsweringDisablesTheDeviceButtons() {
        // Stops the shared simulators, so no later slot can use a device.
        QCOMPARE(sims_.Stop(), 0);
        dlg_->FindButton()->click();
        QCOMPARE(dlg_->DeviceList()->count(), 0);
        for (QPushButton* b : DeviceButtons()) QVERIFY2(!b->isEnabled(), qPrintable(b->text()));
        QVERIFY(dlg_->FindButton()->isEnabled());
    }

    // Runs last, since it closes the shared dialog; Quit ends it as rejected.
    void quitClosesTheDialog() {
        QVERIFY(dlg_->isVisible());
        dlg_->QuitButton()->click();
        QVERIFY(!dlg_->isVisible());
        QCOMPARE(dlg_->result(), int(QDialog::Rejected));
    }
};

// Creates the application and runs the slots; the moc include supplies the Q_OBJECT code for a
// class declared in this .cpp.
QTEST_MAIN(DialogTest)
#include "dialog_qtest.moc"
