#pragma once

// Where a position of the text the lexer walked stands in the template as
// written. The rewrites between the two only take out white space and the "-"
// of tag delimiters (and leave one space for a run of white space after a
// literal "{"), so the walked text follows the written one in order and each
// of its characters is found again by looking ahead for the same character,
// or for white space where it is white space.

#include <cstdint>
#include <string_view>

namespace Jinja {

struct SourceLocation {
    // Both counted from 1, the column in characters.
    std::int64_t line = 1;
    std::int64_t column = 1;
};

// `position` counts characters of `walked`; its end is the end of `written`.
SourceLocation locate(std::string_view written, std::string_view walked, std::int64_t position);

} // namespace Jinja
