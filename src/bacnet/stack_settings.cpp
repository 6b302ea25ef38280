/*
 * Restores the stack-wide transaction settings to their defaults.
 */
#include "bacnet/stack_settings.h"
#include "bacnet/stack_state.h"

namespace tw::bacnet {

void ResetStackSettings() { g_stack.settings = StackSettings{}; }

}  // namespace tw::bacnet
