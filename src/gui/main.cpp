// `tarnwick-gui`: the configuration utility's dialog.
#include "gui/costrel_app.h"

int main(int argc, char** argv) {
    tw::gui::COstrelApp app(argc, argv);
    return app.InitInstance();
}
