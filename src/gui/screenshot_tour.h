// The demo pictured step by step: after start-up, after Find Devices, after
// Get Info and during Set Config, each saved as a PNG, then the dialog
// closes. The file chooser answers with a copy of the first device's
// example configuration.
#pragma once

#include <QString>
#include <memory>

namespace tw::gui {

class COstrelDlg;

std::unique_ptr<COstrelDlg> MakeScreenshotTour(const QString& folder);

}  // namespace tw::gui
