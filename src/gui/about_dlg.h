// The About box: the program icon, its name and version, and OK.
#pragma once

#include <QDialog>

namespace tw::gui {

inline constexpr const char* kVersionText = "Tarnwick, Version 1.30 (0.6.0)";

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace tw::gui
