/*
 * Builds the linked list of application values that one trend-log property is written with, taking
 * the value from a TrendLogConfig. BuildTrendLogValue picks the property's field and calls one
 * Add* helper, which appends values through a ListBuilder into the fixed slots of a
 * TrendLogValueList, linking each new value behind the one before. The returned count tells the
 * writer whether the property has anything to send: 0 means skip it.
 */
#include "trendlog/trend_log_value.h"

#include <cstring>

#include "bacnet/client_services.h"
#include "bacnet/encoding.h"
#include "bacnet/limits.h"
#include "trendlog/trend_log_config.h"

namespace tw::trendlog {

namespace {

// Points at the caller's slot array and counts the values used so far. `count` is also the index
// of the next free slot.
struct ListBuilder {
    TrendLogValueList* list;
    size_t count;
};

// A cleared value linked behind the previous one.
bacnet::AppValue* Add(ListBuilder* b) {
    // No bounds check is made here. Every helper in this file adds at most four values, which is
    // the slot count: log-device-object-property with both an index and a device uses all four.
    bacnet::AppValue* v = &b->list->value[b->count];
    *v = bacnet::AppValue{};
    // Links the new value behind the previous one. The new value's own `next` was just cleared, so
    // the list always ends at the last value added.
    if (b->count > 0) b->list->value[b->count - 1].next = v;
    ++b->count;
    return v;
}

// The text goes in with character set 0, whatever set the device reported when it was read.
void AddText(ListBuilder* b, const char (&field)[bacnet::kMaxStringLen]) {
    bacnet::AppValue* v = Add(b);
    v->tag = bacnet::kTagCharacterString;
    v->value.character_string = bacnet::CharString{};
    // A field without a terminator is cut to the longest text a string holds.
    size_t length = strnlen(field, sizeof field);
    // strnlen stops at sizeof field, which is kMaxStringLen. A field with no terminator therefore
    // gives kMaxStringLen and is cut to kMaxStringLen - 1 characters.
    if (length > bacnet::kMaxStringLen - 1) length = bacnet::kMaxStringLen - 1;
    bacnet::CharStringSet(&v->value.character_string, field, length, 0);
}

void AddBoolean(ListBuilder* b, bool value) {
    bacnet::AppValue* v = Add(b);
    v->tag = bacnet::kTagBoolean;
    v->value.boolean = value;
}

void AddUnsigned(ListBuilder* b, uint32_t value) {
    bacnet::AppValue* v = Add(b);
    v->tag = bacnet::kTagUnsigned;
    v->value.unsigned_value = value;
}

void AddEnumerated(ListBuilder* b, uint32_t value) {
    bacnet::AppValue* v = Add(b);
    v->tag = bacnet::kTagEnumerated;
    v->value.enumerated = value;
}

// Takes two slots, a Date and then a Time, in the order StoreDateTime reads them back.
void AddDateTime(ListBuilder* b, const bacnet::BacDate& date, const bacnet::BacTime& time) {
    bacnet::AppValue* d = Add(b);
    d->tag = bacnet::kTagDate;
    d->value.date = date;
    bacnet::AppValue* t = Add(b);
    t->tag = bacnet::kTagTime;
    t->value.time = time;
}

// Object and property always go in as context tags 0 and 1; the index and the device are added
// only when they are set.
void AddLoggedProperty(ListBuilder* b, const LoggedPropertyRef& ref) {
    bacnet::AppValue* object = Add(b);
    object->context_specific = true;
    object->context_tag = 0;
    object->tag = bacnet::kTagObjectId;
    object->value.object_id = bacnet::ObjectId{ref.object_type, ref.object_instance};
    bacnet::AppValue* property = Add(b);
    property->context_specific = true;
    property->context_tag = 1;
    property->tag = bacnet::kTagEnumerated;
    property->value.enumerated = ref.property;
    // kNoArrayIndex means no index, so tag 2 is left out.
    if (ref.array_index != bacnet::kNoArrayIndex) {
        bacnet::AppValue* index = Add(b);
        index->context_specific = true;
        index->context_tag = 2;
        index->tag = bacnet::kTagUnsigned;
        index->value.unsigned_value = ref.array_index;
    }
    // The device is always written as a Device-type object; only the instance comes from the
    // settings.
    if (ref.device_instance != kNoLoggedDevice) {
        bacnet::AppValue* device = Add(b);
        device->context_specific = true;
        device->context_tag = 3;
        device->tag = bacnet::kTagObjectId;
        device->value.object_id = bacnet::ObjectId{bacnet::kObjectTypeDevice, ref.device_instance};
    }
}

// The four bytes read as the alert value type of DataType bits 0-2.
void AddTyped(ListBuilder* b, const TypedValue& typed, uint32_t data_type) {
    // One slot is always used, so even an unknown type yields a count of 1, which is sent as Null.
    bacnet::AppValue* v = Add(b);
    switch (data_type & kDataTypeMask) {
        case 0:
            v->tag = bacnet::kTagBoolean;
            // Only the first byte decides the Boolean; any nonzero byte counts as true.
            v->value.boolean = typed.bytes[0] != 0;
            break;
        case 1:
            v->tag = bacnet::kTagSigned;
            // Copies the stored bytes unchanged into a field of the target's size, so a value
            // stored by StoreTyped comes back as the same bits.
            memcpy(&v->value.signed_value, typed.bytes, sizeof v->value.signed_value);
            break;
        case 2:
            v->tag = bacnet::kTagUnsigned;
            memcpy(&v->value.unsigned_value, typed.bytes, sizeof v->value.unsigned_value);
            break;
        case 3:
            v->tag = bacnet::kTagEnumerated;
            memcpy(&v->value.enumerated, typed.bytes, sizeof v->value.enumerated);
            break;
        case 4:
            v->tag = bacnet::kTagReal;
            memcpy(&v->value.real, typed.bytes, sizeof v->value.real);
            break;
        default:  // 5 is Null; 6 and 7 name no type, so nothing is claimed either
            v->tag = bacnet::kTagNull;
            break;
    }
}

}  // namespace

// A null list yields 0, and the caller skips the property just as it would skip one with no value.
size_t BuildTrendLogValue(const TrendLogConfig& t, uint32_t property, TrendLogValueList* list) {
    if (list == nullptr) return 0;
    ListBuilder b{list, 0};
    // Resets the head's link and context flag. With a reused list and an unknown property, the
    // head then cannot still chain into the previous property's values.
    list->value[0].next = nullptr;
    list->value[0].context_specific = false;

    // Object-identifier (75) has no case, so it builds nothing; the write sequence starts after it
    // anyway.
    switch (property) {
        case 77: AddText(&b, t.Name); break;                                  // object-name
        case 28: AddText(&b, t.Description); break;                           // description
        case 133: AddBoolean(&b, t.Enable != 0); break;                       // enable
        case 142: AddDateTime(&b, t.StartDate, t.StartTime); break;           // start-time
        case 143: AddDateTime(&b, t.StopDate, t.StopTime); break;             // stop-time
        case 197: AddEnumerated(&b, t.LoggingType); break;                    // logging-type
        case 132: AddLoggedProperty(&b, t.LoggedProperty); break;             // log-device-object-property
        case 134: AddUnsigned(&b, t.LogInterval); break;                      // log-interval
        case 193: AddBoolean(&b, t.AlignIntervals != 0); break;               // align-intervals
        case 195: AddUnsigned(&b, t.IntervalOffset); break;                   // interval-offset
        case 144: AddBoolean(&b, t.StopWhenFull != 0); break;                 // stop-when-full
        case 10000: AddBoolean(&b, t.StopWhenFull != 0); break;               // no setting of its own
        case 10001: AddText(&b, t.UserName); break;
        case 10002: AddText(&b, t.Password); break;
        case 10003: AddText(&b, t.From); break;
        case 10004: AddText(&b, t.To); break;
        case 10005: AddText(&b, t.MailServer); break;
        case 10006: AddUnsigned(&b, t.ServerType); break;
        case 10007: AddText(&b, t.Subject); break;
        case 10008: AddText(&b, t.MessageText); break;
        case 10009: AddUnsigned(&b, t.ReadingType); break;
        // Sent whole, including bit 7, which tells the device whether Hysteresis follows.
        case 10010: AddUnsigned(&b, t.DataType); break;                       // all bits as packed
        // Both limits and Hysteresis are encoded with the type that DataType names at the time of
        // the write. Bytes stored under a different type are sent reinterpreted.
        case 10011: AddTyped(&b, t.SingleLimit, t.DataType); break;
        case 10012: AddTyped(&b, t.MultipleLimit, t.DataType); break;
        case 10013: AddUnsigned(&b, t.WindowSize); break;
        case 10014: AddBoolean(&b, t.FlowAlert != 0); break;
        case 10015: AddTyped(&b, t.Hysteresis, t.DataType); break;
        default: break;
    }
    // 0 for a property with no case, otherwise the number of slots that were filled.
    return b.count;
}

}  // namespace tw::trendlog
