#pragma once

#include "Platform/Text/Format.h"

#include <concepts>
#include <sstream>
#include <string>
#include <string_view>

namespace RuntimeCore {

// A value as a log message shows it: text unchanged, Booleans as true/false,
// numbers in their shortest exact form with fractional numbers always showing a
// decimal point (2.0, 0.1), anything else through its stream output.
template <class T>
std::string textualForm(const T& value)
{
    if constexpr (std::convertible_to<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (std::same_as<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::floating_point<T>) {
        return Platform::shortestText(value);
    } else if constexpr (std::integral<T>) {
        return std::to_string(value);
    } else {
        std::ostringstream stream;
        stream << value;
        return stream.str();
    }
}

} // namespace RuntimeCore
