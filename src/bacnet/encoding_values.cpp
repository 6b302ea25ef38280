// Whole values: an AppValue in application or context form, lists of them,
// and the decoders that fill an AppValue from a tagged item.
#include <climits>

#include "bacnet/encoding.h"

namespace tw::bacnet {

namespace {

// Adds one encoded item to the running length; false when it did not fit.
bool Append(size_t written, size_t* total) {
    // Any encoder returning 0 makes the caller give up on the whole run and return 0 itself.
    if (written == 0) return false;
    *total += written;
    return true;
}

// [0] operation, then the fields the present flags name.
size_t EncodeLightingFields(uint8_t* out, size_t cap, const LightingCommand& c) {
    // Each optional field is written only when its bit in present is set. For example, present
    // 0x05 gives [0], [1] and [3]. out + n and cap - n stay in range because a successful encoder
    // never writes more than the capacity it was given.
    size_t n = 0;
    if (!Append(EncodeContextEnumerated(out, cap, 0, c.operation), &n)) return 0;
    if ((c.present & 0x01) != 0 && !Append(EncodeContextReal(out + n, cap - n, 1, c.target_level), &n)) return 0;
    if ((c.present & 0x02) != 0 && !Append(EncodeContextReal(out + n, cap - n, 2, c.ramp_rate), &n)) return 0;
    if ((c.present & 0x04) != 0 && !Append(EncodeContextReal(out + n, cap - n, 3, c.step_increment), &n)) return 0;
    if ((c.present & 0x08) != 0 && !Append(EncodeContextUnsigned(out + n, cap - n, 4, c.fade_time), &n)) return 0;
    if ((c.present & 0x10) != 0 && !Append(EncodeContextUnsigned(out + n, cap - n, 5, c.priority), &n)) return 0;
    return n;
}

// Decodes `len` content octets as application tag `tag` into `v`. The
// Boolean of application form carries its value in the header (`len`).
// Returns the content octets consumed, or -1.
long DecodeContent(const uint8_t* in, size_t avail, uint8_t tag, uint32_t len, bool context, AppValue* v) {
    AppValue::Value& u = v->value;
    // Null has no content octets, so any nonzero length rejects the item.
    if (tag == kTagNull) return len == 0 ? 0 : -1;
    if (tag == kTagBoolean) {
        // In application form, len 0 reads as false and 1 as true, and no content octets are
        // consumed.
        if (!context) {
            if (len > 1) return -1;
            u.boolean = len == 1;
            return 0;
        }
        // In context form there is one content octet, and any nonzero octet reads as true.
        if (len != 1 || avail < 1) return -1;
        u.boolean = in[0] != 0;
        return 1;
    }
    // Only an octet string may be empty. A zero length for any other remaining type fails here,
    // before any decoder is called.
    if (len == 0) {
        if (tag != kTagOctetString) return -1;
        u.octet_string = OctetString{};
        return 0;
    }
    size_t got = 0;
    // Each decoder must consume exactly len octets. A short read, or a decoder returning 0 on
    // short input, rejects the item.
    switch (tag) {
        case kTagUnsigned: got = DecodeUnsigned(in, avail, len, &u.unsigned_value); break;
        case kTagSigned: got = DecodeSigned(in, avail, len, &u.signed_value); break;
        case kTagReal: got = DecodeReal(in, avail, len, &u.real); break;
        case kTagDouble: got = DecodeDouble(in, avail, len, &u.double_value); break;
        case kTagOctetString: got = DecodeOctetString(in, avail, len, &u.octet_string); break;
        case kTagCharacterString: got = DecodeCharacterString(in, avail, len, &u.character_string); break;
        case kTagBitString: got = DecodeBitString(in, avail, len, &u.bit_string); break;
        case kTagEnumerated: got = DecodeEnumerated(in, avail, len, &u.enumerated); break;
        case kTagDate: got = DecodeDate(in, avail, len, &u.date); break;
        case kTagTime: got = DecodeTime(in, avail, len, &u.time); break;
        case kTagObjectId:
            u.object_id = ObjectId{};
            got = DecodeObjectId(in, avail, len, &u.object_id.type, &u.object_id.instance);
            break;
        // Any other tag, the lighting command included, is not decodable here.
        default: return -1;
    }
    return got == len ? static_cast<long>(len) : -1;
}

// Adds header and content sizes for the int result. A negative content or a total above INT_MAX
// gives -1; header 2 plus content 4 gives 6.
int TotalOrFail(size_t header, long content) {
    if (content < 0) return -1;
    size_t total = header + static_cast<size_t>(content);
    return total > static_cast<size_t>(INT_MAX) ? -1 : static_cast<int>(total);
}

// Clears the record's data but keeps its place in a list.
void ResetValue(AppValue* v) {
    // next is saved and put back because assigning AppValue{} would otherwise cut the list at this
    // record.
    AppValue* next = v->next;
    *v = AppValue{};
    v->next = next;
}

}  // namespace

// Dispatches on v.tag to the matching application encoder and returns 0 for tags it has no encoder
// for. The lighting command has no application tag of its own, so its context-tagged fields [0] to
// [5] are written bare, with no enclosing tags.
size_t EncodeApplicationValue(uint8_t* out, size_t cap, const AppValue& v) {
    const AppValue::Value& u = v.value;
    switch (v.tag) {
        case kTagNull: return EncodeApplicationNull(out, cap);
        case kTagBoolean: return EncodeApplicationBoolean(out, cap, u.boolean);
        case kTagUnsigned: return EncodeApplicationUnsigned(out, cap, u.unsigned_value);
        case kTagSigned: return EncodeApplicationSigned(out, cap, u.signed_value);
        case kTagReal: return EncodeApplicationReal(out, cap, u.real);
        case kTagDouble: return EncodeApplicationDouble(out, cap, u.double_value);
        case kTagOctetString: return EncodeApplicationOctetString(out, cap, u.octet_string);
        case kTagCharacterString: return EncodeApplicationCharacterString(out, cap, u.character_string);
        case kTagBitString: return EncodeApplicationBitString(out, cap, u.bit_string);
        case kTagEnumerated: return EncodeApplicationEnumerated(out, cap, u.enumerated);
        case kTagDate: return EncodeApplicationDate(out, cap, u.date);
        case kTagTime: return EncodeApplicationTime(out, cap, u.time);
        case kTagObjectId: return EncodeApplicationObjectId(out, cap, u.object_id.type, u.object_id.instance);
        case kTagLightingCommand:
            if (out == nullptr) return 0;
            return EncodeLightingFields(out, cap, u.lighting_command);
        default: return 0;
    }
}

// Writes the same types under context tag tag_number. The lighting command alone becomes a
// constructed value.
size_t EncodeContextValue(uint8_t* out, size_t cap, uint8_t tag_number, const AppValue& v) {
    const AppValue::Value& u = v.value;
    switch (v.tag) {
        case kTagNull: return EncodeContextNull(out, cap, tag_number);
        case kTagBoolean: return EncodeContextBoolean(out, cap, tag_number, u.boolean);
        case kTagUnsigned: return EncodeContextUnsigned(out, cap, tag_number, u.unsigned_value);
        case kTagSigned: return EncodeContextSigned(out, cap, tag_number, u.signed_value);
        case kTagReal: return EncodeContextReal(out, cap, tag_number, u.real);
        case kTagDouble: return EncodeContextDouble(out, cap, tag_number, u.double_value);
        case kTagOctetString: return EncodeContextOctetString(out, cap, tag_number, u.octet_string);
        case kTagCharacterString: return EncodeContextCharacterString(out, cap, tag_number, u.character_string);
        case kTagBitString: return EncodeContextBitString(out, cap, tag_number, u.bit_string);
        case kTagEnumerated: return EncodeContextEnumerated(out, cap, tag_number, u.enumerated);
        case kTagDate: return EncodeContextDate(out, cap, tag_number, u.date);
        case kTagTime: return EncodeContextTime(out, cap, tag_number, u.time);
        case kTagObjectId:
            return EncodeContextObjectId(out, cap, tag_number, u.object_id.type, u.object_id.instance);
        case kTagLightingCommand: {
            // A constructed value: its fields between opening and closing tag.
            size_t n = 0;
            if (!Append(EncodeOpeningTag(out, cap, tag_number), &n)) return 0;
            if (!Append(EncodeLightingFields(out + n, cap - n, u.lighting_command), &n)) return 0;
            if (!Append(EncodeClosingTag(out + n, cap - n, tag_number), &n)) return 0;
            return n;
        }
        default: return 0;
    }
}

// Returns the octets consumed, or 0 when the header is unreadable or context class (the value is
// then left as it was). It returns -1 with the tag set to kTagUndecodable when the content does
// not decode.
int DecodeApplicationValue(const uint8_t* in, size_t avail, AppValue* value) {
    if (value == nullptr) return 0;
    TagHeader h;
    size_t hs = DecodeTagHeader(in, avail, &h);
    if (hs == 0 || h.context) return 0;
    // The record is cleared only after the header proved to be application class, so an item
    // rejected by the checks above leaves the caller's value untouched.
    ResetValue(value);
    value->tag = h.number;
    long content = DecodeContent(in + hs, avail - hs, h.number, h.lvt, false, value);
    // A failed content decode marks the record undecodable, so a half-filled value is never left
    // under its real tag.
    if (content < 0) value->tag = kTagUndecodable;
    return TotalOrFail(hs, content);
}

// Decodes one context-tagged primitive of the given property, taking its type from
// ContextTagTypeFor. Returns 0 for an unreadable, application-class or closing header. Returns -1
// for an opening tag, bad content or an unknown field that cannot be stepped over. Otherwise
// returns the octets consumed.
int DecodeContextValue(const uint8_t* in, size_t avail, uint32_t property, AppValue* value) {
    if (value == nullptr) return 0;
    TagHeader h;
    size_t hs = DecodeTagHeader(in, avail, &h);
    // A closing tag ends the constructed value and is left for the caller.
    if (hs == 0 || !h.context || h.closing) return 0;
    ResetValue(value);
    value->context_specific = true;
    value->context_tag = h.number;
    // The record is marked undecodable until its type is known, so every -1 return below leaves it
    // flagged.
    value->tag = kTagUndecodable;
    // An opening tag starts a constructed value, which this function does not enter.
    if (h.opening) return -1;
    uint8_t tag = ContextTagTypeFor(property, h.number);
    if (tag == kTagUndecodable) {
        // Unknown field: step over it when it has content to step over.
        if (h.lvt == 0 || h.lvt > avail - hs) return -1;
        return TotalOrFail(hs, static_cast<long>(h.lvt));
    }
    value->tag = tag;
    // Passing true as context makes a Boolean read its one content octet rather than the header
    // bits.
    long content = DecodeContent(in + hs, avail - hs, tag, h.lvt, true, value);
    if (content < 0) value->tag = kTagUndecodable;
    return TotalOrFail(hs, content);
}

// Encodes a linked list back to back: in context form under each record's context_tag when
// context_specific is set, otherwise in application form. Returns 0 when any element fails or does
// not fit.
size_t EncodeValueListOctets(uint8_t* out, size_t cap, const AppValue* first) {
    if (out == nullptr || first == nullptr) return 0;
    // The list must stay below a whole APDU; as every element takes at least
    // one octet, this also bounds the walk.
    size_t limit = cap < kMaxApdu - 1 ? cap : kMaxApdu - 1;
    size_t n = 0;
    for (const AppValue* v = first; v != nullptr; v = v->next) {
        size_t k = v->context_specific ? EncodeContextValue(out + n, limit - n, v->context_tag, *v)
                                       : EncodeApplicationValue(out + n, limit - n, *v);
        // One failed element discards the whole list rather than returning the part already
        // written.
        if (!Append(k, &n)) return 0;
    }
    return n;
}

// Maps a property identifier and context tag to the application tag to decode that field's content
// as. Anything not listed returns kTagUndecodable, which DecodeContextValue steps over; for
// example, property 2 with context tag 7 gives Boolean.
uint8_t ContextTagTypeFor(uint32_t property, uint8_t context_tag) {
    switch (property) {
        case 2:  // action
            switch (context_tag) {
                case 0: case 1: return kTagObjectId;
                case 2: return kTagEnumerated;
                case 3: case 5: case 6: return kTagUnsigned;
                case 7: case 8: return kTagBoolean;
                default: return kTagUndecodable;
            }
        case 38:  // exception-schedule
            if (context_tag == 1) return kTagObjectId;
            if (context_tag == 3) return kTagUnsigned;
            return kTagUndecodable;
        case 53:   // list-of-group-members
        case 102:  // recipient-list
            return context_tag == 0 ? kTagObjectId : kTagUndecodable;
        case 132:  // log-device-object-property
            switch (context_tag) {
                case 0: case 3: return kTagObjectId;
                case 1: return kTagEnumerated;
                case 2: return kTagUnsigned;
                default: return kTagUndecodable;
            }
        case 152:  // active-cov-subscriptions
            switch (context_tag) {
                case 2: return kTagBoolean;
                case 3: return kTagUnsigned;
                case 4: return kTagReal;
                default: return kTagUndecodable;
            }
        case 211:  // subordinate-list
            return context_tag <= 1 ? kTagObjectId : kTagUndecodable;
        case 212:  // actual-shed-level
        case 214:  // expected-shed-level
        case 218:  // requested-shed-level
            switch (context_tag) {
                case 0: case 1: return kTagUnsigned;
                case 2: return kTagReal;
                default: return kTagUndecodable;
            }
        default: return kTagUndecodable;
    }
}

}  // namespace tw::bacnet
