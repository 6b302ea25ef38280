// The program icon, drawn rather than loaded, so the binary needs no
// resource files beside it.
#pragma once

#include <QIcon>

namespace tw::gui {

QIcon ProgramIcon();

}  // namespace tw::gui
