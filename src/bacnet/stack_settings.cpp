#include "bacnet/stack_settings.h"

namespace tw::bacnet {

StackSettings stack_settings;

void ResetStackSettings() { stack_settings = StackSettings{}; }

}  // namespace tw::bacnet
