// Puts the properties that a device returns for one of its Trend Log objects
// into TrendLogSettings, noting each field in ReceivedProperties.
#pragma once

#include "bacnet/read_access.h"

namespace tw::trendlog {

struct TrendLogState;

// Stores one returned property and sets its bit; frees the reference's value
// list (ref->value is null afterwards). A reference that carries an access
// error, an unknown property, property 10000, or a value of a type the field
// cannot hold stores nothing and sets no bit.
void StoreTrendLogProperty(TrendLogState& ctx, bacnet::PropertyReference* ref);

// True when every required field has arrived since ReceivedProperties was
// last cleared.
bool TrendLogComplete(TrendLogState& ctx);

}  // namespace tw::trendlog
