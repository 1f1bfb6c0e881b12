#pragma once

// The methods of a string value, each given its receiver and its arguments
// as bound to its parameters. Searching goes character by character and
// matches canonically equivalent text; results keep the receiver's own code
// points wherever nothing was replaced.

#include "Jinja/Runtime/Value.h"

#include <cstdint>
#include <span>
#include <string>

namespace Jinja::StringMethods {

Value upper(const Value& text, std::span<const Value> bound);
Value lower(const Value& text, std::span<const Value> bound);
// The first character of each run delimited by spaces, tabs and line breaks upper-cased, the rest lower-cased.
Value title(const Value& text, std::span<const Value> bound);
// White space (line breaks included) at both ends, the start or the end.
Value strip(const Value& text, std::span<const Value> bound);
Value lstrip(const Value& text, std::span<const Value> bound);
Value rstrip(const Value& text, std::span<const Value> bound);
// (separator, maxsplit): without a separator, the non-empty runs between U+0020.
Value split(const Value& text, std::span<const Value> bound);
// (old, new, count): the first `count` matches of `old`, found in the text as
// it was, so that what was put in is never searched again.
Value replace(const Value& text, std::span<const Value> bound);
Value startswith(const Value& text, std::span<const Value> bound);
Value endswith(const Value& text, std::span<const Value> bound);

// The text with its first `limit` matches of `old` (not empty), found in the
// text as it was, replaced by `inserted`.
std::string replacedMatches(const std::string& text, const std::string& old, const std::string& inserted,
                            std::uint64_t limit);

} // namespace Jinja::StringMethods
