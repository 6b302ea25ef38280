/*
 * Clears every handler slot in the shared stack state to empty.
 */
#include "bacnet/handler_tables.h"
#include "bacnet/stack_state.h"

namespace tw::bacnet {

void ResetHandlerTables() { g_stack.handlers = HandlerTables{}; }

}  // namespace tw::bacnet
