#include "bacnet/stack_state.h"

namespace tw::bacnet {

StackState g_stack;

}  // namespace tw::bacnet
