// The application: parses the few options, brings the dialog and the stack
// up in start-up order, and runs the dialog until it closes.
#pragma once

#include <QApplication>
#include <QString>

namespace tw::gui {

class COstrelApp : public QApplication {
    Q_OBJECT
public:
    COstrelApp(int& argc, char** argv);

    // Runs the program; its exit status.
    int InitInstance();

private:
    bool demo_ = false;
    QString screenshots_;  // folder for the screenshot tour (implies the demo)
    QString usage_error_;
    bool help_ = false;
};

}  // namespace tw::gui
