// Text of a single-precision value for the configuration file: the printf
// form the section uses when that text reads back to the very same value,
// otherwise as many digits as it takes, so that a retrieved file sets the
// same bits again.
#pragma once

#include <cstddef>

namespace tw::transfer {

enum class FloatForm {
    kGeneral,  // "%g"; an exponent may appear (list values read with scanf)
    kFixed,    // "%f"; never an exponent (keys that pass the number check)
};

// Room for any text FloatText writes.
constexpr size_t kFloatTextSize = 128;

// Writes the text into `out` (`size` bytes) and returns `out`. Infinities and
// NaN have no text that reads back as a number: they are written as 0, which
// reads back (Get Config's check names the difference).
const char* FloatText(float value, FloatForm form, char* out, size_t size);

// True when `text` reads back as `value`, bit for bit, both as the list reader
// (strtof) and as the number keys (config::LeadingFloat) convert it.
bool ReadsBackAs(const char* text, float value);

}  // namespace tw::transfer
