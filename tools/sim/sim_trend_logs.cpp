/*
 * Holds the Trend Log objects of the simulated controller in one global store, keeping each
 * settable property as its encoded application bytes in the slot given by its position in
 * kTrendLogSequence. InitTrendLogs fills every slot with a default. WriteTrendLogProperty checks
 * the written bytes against the slot's kind in kKinds and stores them as written, raising the
 * device's database revision. ReadTrendLogProperty copies the stored bytes back, except for the
 * typed slots (10011, 10012, 10015), which it re-encodes as the type named by bits 0-2 of DataType
 * (10010). Object identifier and object type are never stored: reads build them and writes refuse
 * them.
 */
#include "sim_trend_logs.h"

#include <cstdio>
#include <cstring>

#include "bacnet/encoding.h"
#include "bacnet/limits.h"
#include "sim_device.h"

namespace tw::sim {

// Holds room for kMaxTrendLogs objects; only the first `count`, set by InitTrendLogs, exist.
TrendLogStore g_trend_logs;

// A slot's index in this table is its index in kKinds and TrendLogObject::values; the last entry,
// 10015, is the one dropped from a sequence without Hysteresis.
const uint32_t kTrendLogSequence[kTrendLogSettableCount] = {
    77,    28,    133,   142,   143,   197,   132,   134,   193,   195,   144,    // standard
    10000, 10001, 10002, 10003, 10004, 10005, 10006, 10007, 10008, 10009, 10010,  // proprietary
    10011, 10012, 10013, 10014, 10015,
};

namespace {

// What a written value must hold for its slot to take it.
enum class Kind : uint8_t { kText, kBoolean, kUnsigned, kEnumerated, kDateTime, kObjectProperty, kTyped };

constexpr Kind kKinds[kTrendLogSettableCount] = {
    Kind::kText,       Kind::kText,           Kind::kBoolean,  Kind::kDateTime, Kind::kDateTime,
    Kind::kEnumerated, Kind::kObjectProperty, Kind::kUnsigned, Kind::kBoolean,  Kind::kUnsigned,
    Kind::kBoolean,  // 144
    Kind::kBoolean,  // 10000: no setting of its own; the tools write a Boolean
    Kind::kText,       Kind::kText,           Kind::kText,     Kind::kText,     Kind::kText,      // 10001-10005
    Kind::kUnsigned,   Kind::kText,           Kind::kText,     Kind::kUnsigned, Kind::kUnsigned,  // 10006-10010
    Kind::kTyped,      Kind::kTyped,          Kind::kUnsigned, Kind::kBoolean,  Kind::kTyped,     // 10011-10015
};

constexpr uint32_t kDataTypeProperty = 10010;
constexpr uint32_t kHysteresisPresent = 0x80;
constexpr uint32_t kPresentValue = 85;
constexpr uint32_t kObjectAnalogInput = 0;

// Linear search; -1 for a property with no slot. Callers that name a property from the table index
// with the result unchecked.
int SlotOf(uint32_t property) {
    for (size_t i = 0; i < kTrendLogSettableCount; ++i) {
        if (kTrendLogSequence[i] == property) return static_cast<int>(i);
    }
    return -1;
}

// ---- Checking a written value ----

// One application value of `tag` and nothing after it.
bool OneApplicationValue(const uint8_t* in, size_t len, uint8_t tag) {
    bacnet::AppValue v;
    int n = bacnet::DecodeApplicationValue(in, len, &v);
    // Requiring n == len refuses any octets after the value.
    return n > 0 && static_cast<size_t>(n) == len && v.tag == tag;
}

bool DateThenTime(const uint8_t* in, size_t len) {
    bacnet::AppValue v;
    int n = bacnet::DecodeApplicationValue(in, len, &v);
    if (n <= 0 || v.tag != bacnet::kTagDate) return false;
    // A date, then exactly one time and nothing after it.
    return OneApplicationValue(in + n, len - static_cast<size_t>(n), bacnet::kTagTime);
}

// [0] object identifier, [1] property, optional [2] array index, optional
// [3] device identifier, in that order and nothing else.
bool ObjectPropertyReference(const uint8_t* in, size_t len) {
    // kTags is indexed by the context tag. The first two must be tags 0 and 1; any after must
    // rise: [0][1][3] is taken, [0][1][3][2] and [0][2] are refused, and an empty value fails the
    // count.
    static constexpr uint8_t kTags[] = {bacnet::kTagObjectId, bacnet::kTagEnumerated, bacnet::kTagUnsigned,
                                        bacnet::kTagObjectId};
    size_t pos = 0;
    int count = 0;
    int previous = -1;
    while (pos < len) {
        bacnet::AppValue v;
        int n = bacnet::DecodeContextValue(in + pos, len - pos, 132, &v);
        if (n <= 0 || !v.context_specific || v.context_tag > 3 || v.tag != kTags[v.context_tag]) return false;
        int tag = v.context_tag;
        bool in_order = count < 2 ? tag == count : tag > previous;
        if (!in_order) return false;
        previous = tag;
        ++count;
        pos += static_cast<size_t>(n);
    }
    return count >= 2;
}

bool TypedValue(const uint8_t* in, size_t len) {
    bacnet::AppValue v;
    int n = bacnet::DecodeApplicationValue(in, len, &v);
    // One application value of Null, Boolean, Unsigned, Signed, Real or Enumerated, and nothing
    // after it.
    if (n <= 0 || static_cast<size_t>(n) != len) return false;
    switch (v.tag) {
        case bacnet::kTagNull:
        case bacnet::kTagBoolean:
        case bacnet::kTagUnsigned:
        case bacnet::kTagSigned:
        case bacnet::kTagReal:
        case bacnet::kTagEnumerated: return true;
        default: return false;
    }
}

bool ValueOfKind(Kind kind, const uint8_t* in, size_t len) {
    switch (kind) {
        case Kind::kText: return OneApplicationValue(in, len, bacnet::kTagCharacterString);
        case Kind::kBoolean: return OneApplicationValue(in, len, bacnet::kTagBoolean);
        case Kind::kUnsigned: return OneApplicationValue(in, len, bacnet::kTagUnsigned);
        case Kind::kEnumerated: return OneApplicationValue(in, len, bacnet::kTagEnumerated);
        case Kind::kDateTime: return DateThenTime(in, len);
        case Kind::kObjectProperty: return ObjectPropertyReference(in, len);
        case Kind::kTyped: return TypedValue(in, len);
    }
    return false;
}

// ---- Typed values: stored as written, served by DataType bits 0-2 ----

uint32_t DataTypeOf(const TrendLogObject& t) {
    // Writes to 10010 are checked as Unsigned, so 0 is returned only if the stored bytes do not
    // decode.
    const StoredValue& s = t.values[SlotOf(kDataTypeProperty)];
    bacnet::AppValue v;
    int n = bacnet::DecodeApplicationValue(s.octets, s.length, &v);
    return n > 0 && v.tag == bacnet::kTagUnsigned ? v.value.unsigned_value : 0;
}

// Reinterprets the stored value's four bytes, not its number: a stored Real 1.0 served with
// DataType 2 gives Unsigned 1065353216 (0x3F800000). A stored Null or undecodable value gives all
// zero bytes. The default DataType 128 has bits 0-2 clear, so typed slots serve as Boolean.
size_t ServeTyped(const StoredValue& s, uint32_t data_type, uint8_t* out, size_t cap) {
    bacnet::AppValue v;
    uint8_t bytes[4] = {};
    if (bacnet::DecodeApplicationValue(s.octets, s.length, &v) > 0) {
        switch (v.tag) {
            case bacnet::kTagBoolean: bytes[0] = v.value.boolean ? 1 : 0; break;
            case bacnet::kTagUnsigned: memcpy(bytes, &v.value.unsigned_value, 4); break;
            case bacnet::kTagSigned: memcpy(bytes, &v.value.signed_value, 4); break;
            case bacnet::kTagReal: memcpy(bytes, &v.value.real, 4); break;
            case bacnet::kTagEnumerated: memcpy(bytes, &v.value.enumerated, 4); break;
            default: break;  // Null
        }
    }
    uint32_t u = 0;
    int32_t i = 0;
    float f = 0;
    memcpy(&u, bytes, 4);
    memcpy(&i, bytes, 4);
    memcpy(&f, bytes, 4);
    switch (data_type & 0x07) {
        case 0: return bacnet::EncodeApplicationBoolean(out, cap, bytes[0] != 0);
        case 1: return bacnet::EncodeApplicationSigned(out, cap, i);
        case 2: return bacnet::EncodeApplicationUnsigned(out, cap, u);
        case 3: return bacnet::EncodeApplicationEnumerated(out, cap, u);
        case 4: return bacnet::EncodeApplicationReal(out, cap, f);
        default: return bacnet::EncodeApplicationNull(out, cap);  // 5 Null; 6 and 7 name no type
    }
}

// ---- Defaults ----

void Store(StoredValue* s, size_t n) { s->length = static_cast<uint16_t>(n); }

// The setters write slots directly, with no kind check and no change of the database revision.
void SetText(TrendLogObject* t, uint32_t property, const char* text) {
    StoredValue& s = t->values[SlotOf(property)];
    bacnet::CharString c;
    bacnet::CharStringSetText(&c, text);
    Store(&s, bacnet::EncodeApplicationCharacterString(s.octets, sizeof s.octets, c));
}

void SetBoolean(TrendLogObject* t, uint32_t property, bool value) {
    StoredValue& s = t->values[SlotOf(property)];
    Store(&s, bacnet::EncodeApplicationBoolean(s.octets, sizeof s.octets, value));
}

void SetUnsigned(TrendLogObject* t, uint32_t property, uint32_t value) {
    StoredValue& s = t->values[SlotOf(property)];
    Store(&s, bacnet::EncodeApplicationUnsigned(s.octets, sizeof s.octets, value));
}

// Date then time in one slot, the shape DateThenTime asks of a written value.
void SetUnspecifiedTime(TrendLogObject* t, uint32_t property) {
    StoredValue& s = t->values[SlotOf(property)];
    bacnet::BacDate date;
    bacnet::BacTime time_of_day;
    bacnet::SetUnspecifiedDateTime(&date, &time_of_day);
    size_t n = bacnet::EncodeApplicationDate(s.octets, sizeof s.octets, date);
    n += bacnet::EncodeApplicationTime(s.octets + n, sizeof s.octets - n, time_of_day);
    Store(&s, n);
}

// Gives every one of the 27 slots a value, so no read finds a slot never filled.
void SetDefaults(TrendLogObject* t, uint32_t instance) {
    char name[16];
    snprintf(name, sizeof name, "TL%u", instance);
    SetText(t, 77, name);
    SetText(t, 28, "");
    SetBoolean(t, 133, true);
    SetUnspecifiedTime(t, 142);
    SetUnspecifiedTime(t, 143);
    StoredValue& logging = t->values[SlotOf(197)];
    Store(&logging, bacnet::EncodeApplicationEnumerated(logging.octets, sizeof logging.octets, 0));  // polled
    StoredValue& logged = t->values[SlotOf(132)];
    // Analog-input of the trend log's own instance with present-value, under context tags 0 and 1:
    // the shape ObjectPropertyReference accepts.
    size_t n = bacnet::EncodeContextObjectId(logged.octets, sizeof logged.octets, 0, kObjectAnalogInput, instance);
    n += bacnet::EncodeContextEnumerated(logged.octets + n, sizeof logged.octets - n, 1, kPresentValue);
    Store(&logged, n);
    SetUnsigned(t, 134, 900);
    SetBoolean(t, 193, false);
    SetUnsigned(t, 195, 0);
    SetBoolean(t, 144, false);
    SetBoolean(t, 10000, false);  // as the tools write it: equal to stop-when-full
    static constexpr uint32_t kAlertTexts[] = {10001, 10002, 10003, 10004, 10005, 10007, 10008};
    for (uint32_t p : kAlertTexts) SetText(t, p, "");
    SetUnsigned(t, 10006, 0);
    SetUnsigned(t, 10009, 1);                               // Direct
    // Bit 7 puts Hysteresis in this trend log's sequence; bits 0-2 are zero, so the typed slots
    // are served as Boolean.
    SetUnsigned(t, kDataTypeProperty, kHysteresisPresent);  // Boolean limits, high, Hysteresis present
    SetBoolean(t, 10011, false);
    SetBoolean(t, 10012, false);
    SetUnsigned(t, 10013, 0);
    SetBoolean(t, 10014, false);  // Flow Alert off
    SetBoolean(t, 10015, false);
}

}  // namespace

void InitTrendLogs(uint32_t count) {
    // More than kMaxTrendLogs is cut to kMaxTrendLogs; each object is reset first so no value of
    // an earlier run stays.
    g_trend_logs.count = count > kMaxTrendLogs ? kMaxTrendLogs : count;
    for (uint32_t i = 0; i < g_trend_logs.count; ++i) {
        g_trend_logs.objects[i] = TrendLogObject{};
        SetDefaults(&g_trend_logs.objects[i], i);
    }
}

size_t TrendLogSequenceLength(uint32_t instance) {
    if (instance >= g_trend_logs.count) return 0;
    bool hysteresis = (DataTypeOf(g_trend_logs.objects[instance]) & kHysteresisPresent) != 0;
    // 0 for an unknown instance; writing 10010 without bit 7 shortens the sequence to 26.
    return hysteresis ? kTrendLogSettableCount : kTrendLogSettableCount - 1;
}

ReadResult ReadTrendLogProperty(uint32_t instance, uint32_t property, uint32_t array_index, uint8_t* out, size_t cap) {
    if (instance >= g_trend_logs.count) return ReadError(kClassObject, kCodeUnknownObject);
    const TrendLogObject& t = g_trend_logs.objects[instance];
    int slot = SlotOf(property);
    // Object identifier and object type have no slot but are still readable; object-name (77) has
    // a slot.
    if (slot < 0 && property != kPropertyObjectIdentifier && property != kPropertyObjectType) {
        return ReadError(kClassProperty, kCodeUnknownProperty);
    }
    if (array_index != bacnet::kNoArrayIndex) return ReadError(kClassProperty, kCodePropertyIsNotAnArray);
    size_t n = 0;
    if (property == kPropertyObjectIdentifier) {
        n = bacnet::EncodeApplicationObjectId(out, cap, kObjectTrendLog, instance);
    } else if (property == kPropertyObjectType) {
        n = bacnet::EncodeApplicationEnumerated(out, cap, kObjectTrendLog);
    } else if (kKinds[slot] == Kind::kTyped) {
        n = ServeTyped(t.values[slot], DataTypeOf(t), out, cap);
    } else {
        const StoredValue& s = t.values[slot];
        if (s.length <= cap) {
            memcpy(out, s.octets, s.length);
            n = s.length;
        }
    }
    // A value that does not fit in `cap`, or an encoder that writes nothing, becomes a
    // segmentation-not-supported abort.
    return n == 0 ? ReadAbort(kAbortSegmentationNotSupported) : ReadValue(n);
}

size_t TrendLogPropertyList(uint32_t* out, size_t cap) {
    size_t n = 0;
    if (n < cap) out[n++] = kPropertyObjectIdentifier;
    if (n < cap) out[n++] = kPropertyObjectName;
    if (n < cap) out[n++] = kPropertyObjectType;
    // Starts at index 1 because object-name is already listed: 29 entries when cap allows, 10015
    // among them whatever DataType says.
    for (size_t i = 1; i < kTrendLogSettableCount && n < cap; ++i) out[n++] = kTrendLogSequence[i];
    return n;
}

// Checks in order: object, read-only property, slot, array index, kind, size. error_class stays
// property class except for an unknown object; an oversized value of the wrong kind reports
// invalid-data-type.
bool WriteTrendLogProperty(uint32_t instance, uint32_t property, uint32_t array_index, const uint8_t* values,
                           size_t length, uint32_t* error_class, uint32_t* error_code) {
    *error_class = kClassProperty;
    if (instance >= g_trend_logs.count) {
        *error_class = kClassObject;
        *error_code = kCodeUnknownObject;
        return false;
    }
    if (property == kPropertyObjectIdentifier || property == kPropertyObjectType) {
        *error_code = kCodeWriteAccessDenied;
        return false;
    }
    int slot = SlotOf(property);
    if (slot < 0) {
        *error_code = kCodeUnknownProperty;
        return false;
    }
    if (array_index != bacnet::kNoArrayIndex) {
        *error_code = kCodePropertyIsNotAnArray;
        return false;
    }
    if (!ValueOfKind(kKinds[slot], values, length)) {
        *error_code = kCodeInvalidDataType;
        return false;
    }
    if (length > kTrendLogValueCap) {
        *error_code = kCodeValueOutOfRange;
        return false;
    }
    StoredValue& s = g_trend_logs.objects[instance].values[slot];
    memcpy(s.octets, values, length);
    s.length = static_cast<uint16_t>(length);
    // Raised on every accepted write, even one that stores the same bytes again.
    ++g_device.database_revision;
    return true;
}

}  // namespace tw::sim
