/*
 * Starts and stops the demo's simulated controllers. Start runs the simulator binary from the
 * program's own folder once for each kDemoDevices entry, passing instance@address, the model and
 * the path of the example configuration. It then waits until each one prints its ready line or
 * five seconds pass. Each process is added to processes_ as soon as it is launched, so Stop, on
 * failure or from the destructor, reaches every one. Stop asks each process to terminate, kills it
 * after three seconds, and empties the list.
 */
#include "gui/demo_sims.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace tw::gui {

// The site of scripts/demo.sh.
const DemoDevice kDemoDevices[3] = {
    {1201, "127.0.0.2", "QTR-5100MM", "qtr5100mm.txt"},
    {35, "127.0.0.3", "QTR-5100WM", "qtr5100wm.txt"},
    {7, "127.0.0.4", "QTR-5100MB", "qtr5100mb.txt"},
};

namespace {

constexpr int kReadyWaitMs = 5000;
constexpr int kStopWaitMs = 3000;

}  // namespace

QString ExamplesFolder() {
    // Beside the binary, or where the package puts them, else the source tree's.
    const QString bin = QCoreApplication::applicationDirPath();
    // The first of these folders that exists wins, as a canonical path; the build-time folder is
    // returned without being checked.
    for (const QString& folder : {bin + QStringLiteral("/examples"), bin + QStringLiteral("/../share/doc/tarnwick/examples")}) {
        if (QFileInfo(folder).isDir()) return QDir(folder).canonicalPath();
    }
    return QStringLiteral(TW_EXAMPLES_DIR);
}

DemoSims::DemoSims() = default;

DemoSims::~DemoSims() { Stop(); }

bool DemoSims::Start(QString* why) {
    const QString binary = QCoreApplication::applicationDirPath() + QStringLiteral("/tarnwick-sim");
    if (!QFileInfo(binary).isExecutable()) {
        *why = binary + QStringLiteral(" is not there");
        return false;
    }
    for (const DemoDevice& d : kDemoDevices) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::MergedChannels);
        const QString device = QString::number(d.instance) + QLatin1Char('@') + QLatin1String(d.address);
        process->start(binary, {QStringLiteral("--device"), device, QStringLiteral("--model"), QLatin1String(d.model),
                                QStringLiteral("--config"), QDir(ExamplesFolder()).filePath(QLatin1String(d.example))});
        const QString ready = QStringLiteral("sim: device %1 (").arg(d.instance);
        QByteArray output;
        QDeadlineTimer deadline(kReadyWaitMs);
        // Reading stops at the ready text, at the deadline or when the process exits, and each
        // wait is limited to the time still left.
        while (!output.contains(" ready") && !deadline.hasExpired() && process->state() != QProcess::NotRunning) {
            process->waitForReadyRead(static_cast<int>(deadline.remainingTime()));
            output += process->readAll();
        }
        // The process is kept before the check, so the Stop below also ends this one.
        processes_.push_back(std::move(process));
        // The ready line must name this device, for instance "sim: device 35 (" for the second
        // entry; merged channels put any error text into the reason.
        if (!output.contains(ready.toLatin1()) || !output.contains(" ready")) {
            *why = QStringLiteral("the simulated controller %1 did not start:\n%2")
                       .arg(d.instance)
                       .arg(QString::fromLocal8Bit(output));
            Stop();
            return false;
        }
    }
    return true;
}

void DemoSims::Stop() {
    for (auto& process : processes_) {
        if (process->state() == QProcess::NotRunning) continue;
        process->terminate();
        // A process that ignores terminate is killed, and waited for once more.
        if (!process->waitForFinished(kStopWaitMs)) {
            process->kill();
            process->waitForFinished(kStopWaitMs);
        }
    }
    processes_.clear();
}

}  // namespace tw::gui
