#include "bacnet/handler_tables.h"

namespace tw::bacnet {

HandlerTables g_handlers;

void ResetHandlerTables() { g_handlers = HandlerTables{}; }

}  // namespace tw::bacnet
