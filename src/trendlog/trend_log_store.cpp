/*
 * Turns the property values a device returns for one Trend Log object into the fields of
 * TrendLogSettings. StoreTrendLogProperty hands each returned reference to Store, which picks the
 * field by property number, converts the value with the small Store* helpers and returns the
 * ReceivedProperties bit to set, or 0 when nothing was stored. The twelve standard properties take
 * bits 0 to 11 and the alert properties 10001 to 10015 take bits 17 to 31, so TrendLogComplete can
 * test every field against one mask. Text fields also set or clear their same bit in AlteredTexts.
 */
#include "trendlog/trend_log_store.h"

#include <cstring>

#include "bacnet/device_text.h"
#include "bacnet/limits.h"
#include "trendlog/trend_log_config.h"
#include "trendlog/trend_log_tables.h"
#include "trendlog/trend_log_state.h"

namespace tw::trendlog {

namespace {

using bacnet::AppValue;

// The alert properties handled by Store; 10000 lies outside this range on purpose, so it never
// maps to a bit.
constexpr uint32_t kFirstAlertProperty = 10001;
constexpr uint32_t kLastAlertProperty = 10015;
constexpr uint32_t kFirstAlertBit = 17;

// Maps an alert property to its bit in ReceivedProperties and AlteredTexts: 10001 gives bit 17,
// 10010 gives 10010 - 10001 + 17 = 26, and 10015 gives bit 31. Only call it for 10001 to 10015,
// since any other value shifts outside that range.
uint32_t AlertBit(uint32_t property) { return 1u << (property - kFirstAlertProperty + kFirstAlertBit); }

// As UTF-8, whatever the device's character set, with control characters
// escaped (DeviceTextToUtf8).
bool StoreText(TrendLogState& ctx, const AppValue* v, char (&field)[bacnet::kMaxStringLen], uint32_t bit) {
    // Only a character string is accepted; any other tag, or no value, leaves the field untouched
    // and sets no bit.
    if (v == nullptr || v->tag != bacnet::kTagCharacterString) return false;
    // A nonzero result from the conversion marks this field in AlteredTexts, and a zero result
    // clears the mark. The bit is the field's own ReceivedProperties bit, so both masks share one
    // layout.
    if (bacnet::DeviceTextToUtf8(v->value.character_string, field, sizeof field, nullptr) != 0) {
        ctx.TrendLogSettings.AlteredTexts |= bit;
    } else {
        ctx.TrendLogSettings.AlteredTexts &= ~bit;
    }
    return true;
}

// Booleans, unsigned and enumerated values (and signed ones, bit for bit) as
// a 32-bit word.
bool WordOf(const AppValue* v, uint32_t* out) {
    // A signed value is cast, so -1 is stored as 0xFFFFFFFF. Real, text and other tags are
    // refused.
    if (v == nullptr) return false;
    switch (v->tag) {
        case bacnet::kTagBoolean: *out = v->value.boolean ? 1 : 0; return true;
        case bacnet::kTagUnsigned: *out = v->value.unsigned_value; return true;
        case bacnet::kTagEnumerated: *out = v->value.enumerated; return true;
        case bacnet::kTagSigned: *out = static_cast<uint32_t>(v->value.signed_value); return true;
        default: return false;
    }
}

// Holds the same conversion rules as WordOf, named for the fields that keep the whole word.
bool StoreWord(const AppValue* v, uint32_t* field) { return WordOf(v, field); }

// The first byte of the value: the Boolean, or the low byte of a number.
bool StoreFlag(const AppValue* v, uint8_t* field) {
    uint32_t word = 0;
    // Any type that WordOf accepts is allowed here; only the low byte is kept, so an Unsigned 256
    // is stored as 0.
    if (!WordOf(v, &word)) return false;
    *field = static_cast<uint8_t>(word);
    return true;
}

// BACnetDateTime: a date, then a time.
bool StoreDateTime(const AppValue* v, bacnet::BacDate* date, bacnet::BacTime* time) {
    if (v == nullptr || v->tag != bacnet::kTagDate) return false;
    // The time must be the very next value in the list. A date without a following time stores
    // neither part.
    const AppValue* t = v->next;
    if (t == nullptr || t->tag != bacnet::kTagTime) return false;
    *date = v->value.date;
    *time = t->value.time;
    return true;
}

// [0] object, [1] property, optional [2] array index, optional [3] device.
bool StoreLoggedProperty(const AppValue* v, LoggedPropertyRef* out) {
    if (v == nullptr || v->tag != bacnet::kTagObjectId) return false;
    uint32_t property = 0;
    const AppValue* p = v->next;
    // The property may arrive as any type WordOf accepts. If it is missing, nothing is written to
    // `out`, not even the object part.
    if (!WordOf(p, &property)) return false;
    out->object_type = static_cast<uint16_t>(v->value.object_id.type);
    out->object_instance = v->value.object_id.instance;
    out->property = property;
    // An array index counts only when it is the value directly after the property and is context
    // tag 2 holding an Unsigned; otherwise the field gets kNoArrayIndex.
    const AppValue* index = p->next;
    out->array_index = (index != nullptr && index->context_specific && index->context_tag == 2 &&
                        index->tag == bacnet::kTagUnsigned)
                           ? index->value.unsigned_value
                           : bacnet::kNoArrayIndex;
    // Any context-tag-3 object identifier after the property is taken as the device, and the last
    // one found wins. Without one, the field keeps kNoLoggedDevice.
    out->device_instance = kNoLoggedDevice;
    for (const AppValue* d = p->next; d != nullptr; d = d->next) {
        if (d->context_specific && d->context_tag == 3 && d->tag == bacnet::kTagObjectId) {
            out->device_instance = d->value.object_id.instance;
        }
    }
    return true;
}

// Null counts as received, stores 0 and is marked in NullValues (`null_bit`);
// the types that fit four bytes are stored in them.
bool StoreTyped(TrendLogState& ctx, const AppValue* v, TypedValue* out, uint8_t null_bit) {
    if (v == nullptr) return false;
    TypedValue t{};
    // The null mark is cleared before the tag is checked, so a later non-null value undoes an
    // earlier Null. A refused type also leaves the mark clear.
    ctx.TrendLogSettings.NullValues &= static_cast<uint8_t>(~null_bit);
    switch (v->tag) {
        case bacnet::kTagNull:
            *out = TypedValue{};
            ctx.TrendLogSettings.NullValues |= null_bit;
            return true;
        case bacnet::kTagBoolean: t.boolean = v->value.boolean ? 1 : 0; break;
        case bacnet::kTagUnsigned: t.unsigned_value = v->value.unsigned_value; break;
        case bacnet::kTagSigned: t.signed_value = v->value.signed_value; break;
        case bacnet::kTagEnumerated: t.unsigned_value = v->value.enumerated; break;
        case bacnet::kTagReal: t.real = v->value.real; break;
        default: return false;
    }
    *out = t;
    return true;
}

// The field of `property` from `v`; the bit to set, or 0 for none.
uint32_t Store(TrendLogState& ctx, uint32_t property, const AppValue* v) {
    // Every case writes through `t`, so a property that was refused keeps whatever value the field
    // already had.
    TrendLogConfig& t = ctx.TrendLogSettings;
    switch (property) {
        case 75:  // object-identifier
            if (v == nullptr || v->tag != bacnet::kTagObjectId) return 0;
            t.Instance = v->value.object_id.instance;
            return kGotInstance;
        case 77:
            return StoreText(ctx, v, t.Name, kGotName) ? kGotName : 0;
        case 28:
            return StoreText(ctx, v, t.Description, kGotDescription) ? kGotDescription : 0;
        case 133: return StoreFlag(v, &t.Enable) ? kGotEnable : 0;
        case 142: return StoreDateTime(v, &t.StartDate, &t.StartTime) ? kGotStartTime : 0;
        case 143: return StoreDateTime(v, &t.StopDate, &t.StopTime) ? kGotStopTime : 0;
        case 197: return StoreWord(v, &t.LoggingType) ? kGotLoggingType : 0;
        case 132: return StoreLoggedProperty(v, &t.LoggedProperty) ? kGotLoggedProperty : 0;
        case 134: return StoreWord(v, &t.LogInterval) ? kGotLogInterval : 0;
        case 193: return StoreFlag(v, &t.AlignIntervals) ? kGotAlignIntervals : 0;
        case 195: return StoreWord(v, &t.IntervalOffset) ? kGotIntervalOffset : 0;
        case 144: return StoreFlag(v, &t.StopWhenFull) ? kGotStopWhenFull : 0;
        default: break;
    }
    // Below 10001 or above 10015 means a property this trend log does not carry, so the result is
    // 0.
    if (property < kFirstAlertProperty || property > kLastAlertProperty) return 0;  // 10000 among them
    bool stored = false;
    switch (property) {
        case 10001:
            stored = StoreText(ctx, v, t.UserName, AlertBit(10001));
            break;
        case 10002:
            stored = StoreText(ctx, v, t.Password, AlertBit(10002));
            break;
        case 10003:
            stored = StoreText(ctx, v, t.From, AlertBit(10003));
            break;
        case 10004:
            stored = StoreText(ctx, v, t.To, AlertBit(10004));
            break;
        case 10005:
            stored = StoreText(ctx, v, t.MailServer, AlertBit(10005));
            break;
        // ServerType, ReadingType, DataType, WindowSize and FlowAlert are not texts, so they touch
        // no AlteredTexts bit.
        case 10006: stored = StoreWord(v, &t.ServerType); break;
        case 10007:
            stored = StoreText(ctx, v, t.Subject, AlertBit(10007));
            break;
        case 10008:
            stored = StoreText(ctx, v, t.MessageText, AlertBit(10008));
            break;
        case 10009: stored = StoreWord(v, &t.ReadingType); break;
        case 10010:
            stored = StoreWord(v, &t.DataType);
            // Without the hysteresis bit, LastTrendLogPropertyIndex stops the read sequence at
            // 10014. Hysteresis is then zeroed and counted as received here; otherwise bit 31
            // would stay clear and TrendLogComplete could never be true.
            if (stored && (t.DataType & kHysteresisPresent) == 0) {
                // Hysteresis is not part of this trend log: it will not be read.
                t.Hysteresis = TypedValue{};
                ctx.ReceivedProperties |= kGotHysteresis;
            }
            break;
        case 10011:
            stored = StoreTyped(ctx, v, &t.SingleLimit, kNullSingleLimit);
            break;
        case 10012:
            stored = StoreTyped(ctx, v, &t.MultipleLimit, kNullMultipleLimit);
            break;
        case 10013: stored = StoreWord(v, &t.WindowSize); break;
        case 10014: stored = StoreFlag(v, &t.FlowAlert); break;
        case 10015:
            stored = StoreTyped(ctx, v, &t.Hysteresis, kNullHysteresis);
            break;
        default: break;
    }
    // The bit returned is that of the property asked for, so a failed store sets nothing even for
    // alert fields.
    return stored ? AlertBit(property) : 0;
}

}  // namespace

void StoreTrendLogProperty(TrendLogState& ctx, bacnet::PropertyReference* ref) {
    if (ref == nullptr) return;
    // A reference that carries an error is skipped, but its value list is still freed below.
    if (!ref->has_error) ctx.ReceivedProperties |= Store(ctx, ref->property, ref->value);
    // The list is released whether or not a store happened, and the pointer is cleared so the
    // reference holds no stale list.
    bacnet::FreeValueList(ref->value);
    ref->value = nullptr;
}

bool TrendLogComplete(TrendLogState& ctx) {
    // Every bit of the mask must be set; bits 12 to 16 are not in it. A single missing required
    // field, such as Enable (bit 3), makes the result false.
    return (ctx.ReceivedProperties & kRequiredTrendLogProperties) == kRequiredTrendLogProperties;
}

}  // namespace tw::trendlog
