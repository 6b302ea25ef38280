/*
 * Implements the screenshot tour as a dialog that drives itself. A timer set at construction walks
 * through the buttons, and each click runs its command to the end before the next picture is
 * saved. The tour then accepts the dialog. ChooseFile is replaced so Set Config reads a fresh copy
 * of the first demo device's example from a temporary folder. Progress takes the picture while the
 * command is still running.
 */
#include "gui/screenshot_tour.h"

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "gui/costrel_dlg.h"
#include "gui/demo_sims.h"

namespace tw::gui {

namespace {

constexpr int kSettleMs = 300;

class TourDlg : public COstrelDlg {
public:
    explicit TourDlg(const QString& folder) : folder_(folder) {
        QDir().mkpath(folder_);
        // The timer fires only once the event loop runs, that is inside exec, when the window is
        // shown.
        QTimer::singleShot(kSettleMs, this, [this] { Walk(); });
    }

    bool ChooseFile(const char*, std::string* path) override {
        const QString copy = work_.filePath(QStringLiteral("site.txt"));
        // QFile::copy does not overwrite an existing file, so an earlier copy is removed first.
        QFile::remove(copy);
        if (!QFile::copy(QDir(ExamplesFolder()).filePath(QLatin1String(kDemoDevices[0].example)), copy)) return false;
        *path = QFile::encodeName(copy).toStdString();
        return true;
    }

    void Progress(const char* what, int done, int total) override {
        COstrelDlg::Progress(what, done, total);
        // Exactly one picture is taken, at the first block report that is at least half done, for
        // example 5 of 10.
        if (!during_taken_ && strcmp(what, "block") == 0 && done * 2 >= total) {
            during_taken_ = true;
            Save("4-set-config-running.png");
        }
    }

private:
    void Save(const char* name) {
        const QString path = QDir(folder_).filePath(QLatin1String(name));
        if (!grab().save(path)) fprintf(stderr, "tarnwick-gui: cannot write %s\n", path.toLocal8Bit().constData());
    }

    void Walk() {
        Save("1-start-up.png");
        FindButton()->click();
        Save("2-find-devices.png");
        GetInfoButton()->click();
        Save("3-get-info.png");
        SetConfigButton()->click();
        Save("5-set-config-done.png");
        accept();
    }

    QString folder_;
    QTemporaryDir work_;
    bool during_taken_ = false;
};

}  // namespace

std::unique_ptr<COstrelDlg> MakeScreenshotTour(const QString& folder) { return std::make_unique<TourDlg>(folder); }

}  // namespace tw::gui
