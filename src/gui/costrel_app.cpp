/*
 * Turns the command line into flags in the constructor; InitInstance then prints usage, reports a
 * bad option with exit status 2, or runs the dialog. With --demo or --screenshots it first starts
 * the simulated controllers and sets the stack's interface and port through the environment. It
 * then creates the plain dialog or the screenshot tour, brings the stack up, and runs the dialog
 * modally. The dialog is destroyed before the simulators are stopped.
 */
#include "gui/costrel_app.h"

#include <QMessageBox>
#include <cstdio>
#include <memory>

#include "gui/costrel_dlg.h"
#include "gui/demo_sims.h"
#include "gui/screenshot_tour.h"

namespace tw::gui {

namespace {

constexpr const char* kUsage =
    "usage: tarnwick-gui [--demo] [--screenshots FOLDER]\n"
    "  --demo                 run three simulated controllers on loopback (127.0.0.2 to\n"
    "                         127.0.0.4) and the dialog on 127.0.0.1\n"
    "  --screenshots FOLDER   the demo, pictured step by step into FOLDER, then quit\n";

}  // namespace

COstrelApp::COstrelApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Tarnwick"));
    const QStringList args = arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--demo")) {
            demo_ = true;
        } else if (args[i] == QLatin1String("--screenshots") && i + 1 < args.size()) {
            // A --screenshots with no folder after it fails this test and ends in the
            // unknown-option branch below.
            screenshots_ = args[++i];
            demo_ = true;
        } else if (args[i] == QLatin1String("--help")) {
            help_ = true;
        } else {
            // Each unknown option overwrites the last one, so only the final one is reported.
            usage_error_ = QStringLiteral("unknown option: ") + args[i];
        }
    }
}

int COstrelApp::InitInstance() {
    if (help_) {
        fputs(kUsage, stdout);
        return 0;
    }
    if (!usage_error_.isEmpty()) {
        fprintf(stderr, "tarnwick-gui: %s\n\n%s", usage_error_.toLocal8Bit().constData(), kUsage);
        return 2;
    }
    DemoSims sims;
    if (demo_) {
        // Everything on loopback: the controllers on .2 and .3, the dialog on .1.
        qputenv("BACNET_IFACE", kDemoOwnAddress);
        qputenv("BACNET_IP_PORT", "47808");
        QString why;
        if (!sims.Start(&why)) {
            QMessageBox::critical(nullptr, QStringLiteral("Tarnwick"), why);
            return 1;
        }
    }

    std::unique_ptr<COstrelDlg> dialog =
        screenshots_.isEmpty() ? std::make_unique<COstrelDlg>() : MakeScreenshotTour(screenshots_);
    if (!dialog->InitializeStack()) {
        const QString why = QString::fromStdString(dialog->StatusText());
        fprintf(stderr, "tarnwick-gui: %s\n", why.toLocal8Bit().constData());
        QMessageBox::critical(nullptr, QStringLiteral("Tarnwick"), why);
        // On this path the simulators still running are stopped by the DemoSims destructor.
        return 1;
    }
    dialog->exec();
    dialog.reset();
    // The destructor calls Stop as well, but the second call finds the list empty and does
    // nothing.
    sims.Stop();
    return 0;
}

}  // namespace tw::gui
