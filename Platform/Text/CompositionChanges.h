#pragma once

// Places inside a piece of text that composing (NFC) changed as a whole.
// Internal to Platform/Text.

#include <cstddef>
#include <string_view>
#include <vector>

namespace Platform::detail {

// A place inside a changed segment, as offsets into the segment as written
// and into what it composed to.
struct SegmentCut {
    std::size_t written = 0;
    std::size_t composed = 0;
    bool operator==(const SegmentCut&) const = default;
};

// ICU records each segment that composing changed whole, from a code point
// that combines with nothing before it to the next such. A segment may hold a
// place where a character of the text starts and that composing keeps: in
// "e\u0301\u1161" the Hangul vowel starts a character and combines with
// nothing there, yet it could with a leading jamo, so ICU's segment runs from
// "e" to the end. These are the places, in order, where `written`, such a
// segment, splits into pieces that compose on their own to what the whole
// composed to, `composed`; none when it does not split.
std::vector<SegmentCut> cutsOfChangedSegment(std::string_view written, std::string_view composed);

} // namespace Platform::detail
