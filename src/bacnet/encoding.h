// BACnet encoding primitives (ASHRAE 135 clause 20.2): tags, primitive values
// in application and context form, and whole values.
//
// Encoders write into `out`, which holds `cap` bytes, and return the number of
// bytes written; 0 when `out` is null or the item does not fit (nothing usable
// was written). Decoders read at most `avail` bytes of `in` and return the
// number of bytes consumed; 0 for a malformed or oversized item, and the
// whole-value decoders -1 for a value they cannot decode. No routine ever
// reads or writes past the sizes it is given, whatever the input; a decoder
// clears its output first, so a refused item leaves no stale data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bacnet/bacnet_types.h"

namespace tw::bacnet {

// ---- Tag layer ----

struct TagHeader {
    uint8_t number = 0;      // tag number (extended form decoded)
    bool context = false;    // class bit
    bool opening = false;    // low bits 6 (context only)
    bool closing = false;    // low bits 7 (context only)
    uint32_t lvt = 0;        // length/value/type; 0 for opening and closing tags
    uint8_t size = 0;        // header octets, 1 to 7
};

size_t EncodeTag(uint8_t* out, size_t cap, uint8_t tag_number, bool context, uint32_t len_value_type);
size_t EncodeOpeningTag(uint8_t* out, size_t cap, uint8_t tag_number);
size_t EncodeClosingTag(uint8_t* out, size_t cap, uint8_t tag_number);

// Header size (1 to 7), or 0 when the header does not fit in `avail` or is an
// application tag with low bits 6 or 7 (opening and closing tags are context
// tags only). `header` is cleared on failure.
size_t DecodeTagHeader(const uint8_t* in, size_t avail, TagHeader* header);
bool IsOpeningTagNumber(const uint8_t* in, size_t avail, uint8_t tag_number);
bool IsClosingTagNumber(const uint8_t* in, size_t avail, uint8_t tag_number);
// Class bit set and tag number equal (opening and closing tags included).
bool IsContextTagNumber(const uint8_t* in, size_t avail, uint8_t tag_number);

// ---- Primitive encoders: application form ----
// Octet and character strings are refused (0) when the item would reach
// kMaxApdu octets or the record's length exceeds its buffer; bit strings when
// more than 120 bits are used; dates with a year from 256 to 1899 or above
// 2155 (a year below 256 is taken as the offset from 1900).

size_t EncodeApplicationNull(uint8_t* out, size_t cap);
size_t EncodeApplicationBoolean(uint8_t* out, size_t cap, bool value);
size_t EncodeApplicationUnsigned(uint8_t* out, size_t cap, uint32_t value);
size_t EncodeApplicationSigned(uint8_t* out, size_t cap, int32_t value);
size_t EncodeApplicationEnumerated(uint8_t* out, size_t cap, uint32_t value);
size_t EncodeApplicationReal(uint8_t* out, size_t cap, float value);
size_t EncodeApplicationDouble(uint8_t* out, size_t cap, double value);
size_t EncodeApplicationObjectId(uint8_t* out, size_t cap, uint32_t object_type, uint32_t instance);
size_t EncodeApplicationOctetString(uint8_t* out, size_t cap, const OctetString& value);
size_t EncodeApplicationCharacterString(uint8_t* out, size_t cap, const CharString& value);
size_t EncodeApplicationBitString(uint8_t* out, size_t cap, const BitString& value);
size_t EncodeApplicationDate(uint8_t* out, size_t cap, const BacDate& value);
size_t EncodeApplicationTime(uint8_t* out, size_t cap, const BacTime& value);

// ---- Primitive encoders: context form ----

size_t EncodeContextNull(uint8_t* out, size_t cap, uint8_t tag_number);
size_t EncodeContextBoolean(uint8_t* out, size_t cap, uint8_t tag_number, bool value);
size_t EncodeContextUnsigned(uint8_t* out, size_t cap, uint8_t tag_number, uint32_t value);
size_t EncodeContextSigned(uint8_t* out, size_t cap, uint8_t tag_number, int32_t value);
size_t EncodeContextEnumerated(uint8_t* out, size_t cap, uint8_t tag_number, uint32_t value);
size_t EncodeContextReal(uint8_t* out, size_t cap, uint8_t tag_number, float value);
size_t EncodeContextDouble(uint8_t* out, size_t cap, uint8_t tag_number, double value);
size_t EncodeContextObjectId(uint8_t* out, size_t cap, uint8_t tag_number, uint32_t object_type, uint32_t instance);
size_t EncodeContextOctetString(uint8_t* out, size_t cap, uint8_t tag_number, const OctetString& value);
size_t EncodeContextCharacterString(uint8_t* out, size_t cap, uint8_t tag_number, const CharString& value);
size_t EncodeContextBitString(uint8_t* out, size_t cap, uint8_t tag_number, const BitString& value);
size_t EncodeContextDate(uint8_t* out, size_t cap, uint8_t tag_number, const BacDate& value);
size_t EncodeContextTime(uint8_t* out, size_t cap, uint8_t tag_number, const BacTime& value);

// ---- Primitive decoders (content only; `len` from the tag header) ----
// Each returns `len` on success and 0 when `len` is 0 or runs past `avail`.
// Unsigned, Signed, Enumerated, Real, Double, Date and Time accept any other
// length: the value stays 0 (cleared) and the length is still consumed.
// ObjectId takes exactly 4 octets (else 0); OctetString up to 1,470,
// CharString up to 1,469 text octets after the encoding octet, BitString up
// to 15 octets after an unused-bits octet of at most 7.

size_t DecodeUnsigned(const uint8_t* in, size_t avail, uint32_t len, uint32_t* value);
size_t DecodeSigned(const uint8_t* in, size_t avail, uint32_t len, int32_t* value);
size_t DecodeEnumerated(const uint8_t* in, size_t avail, uint32_t len, uint32_t* value);
size_t DecodeReal(const uint8_t* in, size_t avail, uint32_t len, float* value);
size_t DecodeDouble(const uint8_t* in, size_t avail, uint32_t len, double* value);
size_t DecodeObjectId(const uint8_t* in, size_t avail, uint32_t len, uint32_t* object_type, uint32_t* instance);
size_t DecodeOctetString(const uint8_t* in, size_t avail, uint32_t len, OctetString* value);
size_t DecodeCharacterString(const uint8_t* in, size_t avail, uint32_t len, CharString* value);
size_t DecodeBitString(const uint8_t* in, size_t avail, uint32_t len, BitString* value);
size_t DecodeDate(const uint8_t* in, size_t avail, uint32_t len, BacDate* value);
size_t DecodeTime(const uint8_t* in, size_t avail, uint32_t len, BacTime* value);

// ---- Value records ----

// Copies at most 1,469 bytes; a longer input is refused (false).
bool CharStringSet(CharString* s, const char* value, size_t length, uint8_t encoding);
// Zero-terminated text, encoding 0.
bool CharStringSetText(CharString* s, const char* text);
bool CharStringEqual(const CharString* a, const CharString* b);
bool CharStringPrintable(const CharString& s);
// Up to 1,470 bytes; a longer input is refused; nullptr clears the value.
bool OctetStringSet(OctetString* s, const uint8_t* value, size_t length);
void BitStringSetBit(BitString* s, uint8_t bit, bool value);
bool BitStringBit(const BitString& s, uint8_t bit);

// ---- Whole values ----

// Tags 0-12 and kTagLightingCommand (its fields [0] to [5]; in context form
// between opening and closing tag `tag_number`); any other tag gives 0.
size_t EncodeApplicationValue(uint8_t* out, size_t cap, const AppValue& value);
size_t EncodeContextValue(uint8_t* out, size_t cap, uint8_t tag_number, const AppValue& value);
// Header plus content; 0 for a context tag or a header that does not fit; -1
// (tag kTagUndecodable) for a value that does not decode: unknown tag, zero
// length for any tag but Null, Boolean and Octet String, a Null with a length,
// a Boolean above 1, truncated content. `value->next` is kept.
int DecodeApplicationValue(const uint8_t* in, size_t avail, AppValue* value);
// A context-tagged field of a constructed property value (see ContextTagTypeFor).
// 0 for an application tag, a closing tag (left for the caller) or a header
// that does not fit; -1 for an opening tag, an undecodable mapped field, or an
// unmapped field (kept as kTagUndecodable) of length 0 or running past `avail`;
// an unmapped field with content is stepped over (header plus length).
int DecodeContextValue(const uint8_t* in, size_t avail, uint32_t property, AppValue* value);
// Each element in context form when its context flag is set, else application
// form; 0 when an element does not encode, or the whole list does not fit in
// `cap` or would reach kMaxApdu octets.
size_t EncodeValueListOctets(uint8_t* out, size_t cap, const AppValue* first);

// Application tag of a context-tagged field inside a constructed property
// value; kTagUndecodable when unknown.
uint8_t ContextTagTypeFor(uint32_t property, uint8_t context_tag);

// ---- Dates ----

// Year 2155 (encodes as 255), month, day and weekday 255; time fields 255.
void SetUnspecifiedDateTime(BacDate* date, BacTime* time);
// 0 for a month outside 1-12.
int DaysInMonth(int year, int month);
// 1-366; 0 for a year before 1900 or an invalid month or day.
int DayOfYear(int year, int month, int day);
// 0 for 1 January 1900 and for an invalid date.
uint32_t DaysSince1900(int year, int month, int day);
// 1 = Monday ... 7 = Sunday; 0 for an invalid date.
uint8_t WeekdayOf(int year, int month, int day);

}  // namespace tw::bacnet
