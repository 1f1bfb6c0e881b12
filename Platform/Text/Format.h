#pragma once

// printf-style formatting into a string ("%8.2f", "%.3f"), for reports whose
// layout is fixed by printf conversions, and numbers and Booleans as log lines
// and descriptions write them.

#include <charconv>
#include <clocale>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstdio>
#include <string>

namespace Platform {

// While it lives, the calling thread formats numbers as the C locale does. A
// Qt application adopts the user's locale for the whole process, and a decimal
// comma would turn the settings' "0.050" into "0,050" and change the log's and
// reports' fixed layouts; other threads keep the process's locale.
class CNumericFormatting {
public:
    CNumericFormatting();
    ~CNumericFormatting();
    CNumericFormatting(const CNumericFormatting&) = delete;
    CNumericFormatting& operator=(const CNumericFormatting&) = delete;

private:
    locale_t previous_;
};

// Always with a decimal point and no digit grouping, whatever the locale.
template <class... Arguments>
std::string formatted(const char* format, Arguments... arguments)
{
    const CNumericFormatting cLocale;
    const int length = std::snprintf(nullptr, 0, format, arguments...);
    if (length < 0)
        return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, format, arguments...);
    return text;
}

// `value` truncated toward zero to a whole number, as "%lld" writes it: 245.9
// gives "245". Beyond the range of 64-bit integers it gives the nearer end,
// and NaN gives "0", so no value is undefined.
inline std::string wholeNumberText(double value)
{
    if (std::isnan(value))
        return "0";
    if (value >= 0x1p63)
        return std::to_string(INT64_MAX);
    if (value < -0x1p63)
        return std::to_string(INT64_MIN);
    return std::to_string(static_cast<long long>(value));
}

// The shortest decimal text that reads back as the same number, whole numbers
// with one fractional zero: 2.0, 0.1, -3.5, 1e+20, inf, nan. A float is written
// by its own shortest form (0.1f as 0.1, not as the double nearest to it).
template <std::floating_point T>
std::string shortestText(T value)
{
    char text[64];
    std::string result(text, std::to_chars(text, text + sizeof text, value).ptr);
    if (std::isfinite(value) && result.find_first_of(".e") == std::string::npos)
        result += ".0";
    return result;
}

// "true" or "false".
constexpr const char* booleanText(bool value)
{
    return value ? "true" : "false";
}

} // namespace Platform
