#pragma once

// Finding text in UTF-8 text as people read it: character by character
// (extended grapheme clusters), canonically equivalent characters matching, so
// that a precomposed "é" finds "e" followed by a combining acute and the other
// way round. A match is a run of whole characters of the searched text: "x"
// is not found in "x\u0301", nor "\n" in "\r\n", nor one flag inside another
// pair of regional indicators. Matches are byte ranges of the text as written,
// so that callers keep the text's own code points around and between them.

#include "Platform/Text/Graphemes.h"
#include "Platform/Text/TextSearch.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <unicode/edits.h>

namespace Platform {

// A text's canonical composed form (NFC), with the way back from an offset in
// it to the same place in the text as written. The text must outlive it.
class ComposedText {
public:
    explicit ComposedText(std::string_view written);
    // The record of changes is read in place.
    ComposedText(const ComposedText&) = delete;
    ComposedText& operator=(const ComposedText&) = delete;

    std::string_view composed() const { return owned_.empty() ? written_ : std::string_view(owned_); }
    // The written offset of a place in the composed form; none inside a piece
    // that composing changed, such as between "e" and its accent. Offsets
    // asked for in increasing order are found fastest.
    std::optional<std::size_t> writtenOffset(std::size_t composedOffset) const;

private:
    std::string_view written_;
    // The composed form; empty when the text is composed already.
    std::string owned_;
    icu::Edits changes_;
    mutable icu::Edits::Iterator position_;
};

// The non-overlapping matches of `pattern`, left to right, one at a time. An
// empty pattern matches nowhere. Both texts must outlive the search.
class CharacterSearch {
public:
    CharacterSearch(std::string_view text, std::string_view pattern);

    std::optional<TextRange> next();

private:
    std::string_view text_;
    ComposedText composedText_;
    std::string composedPattern_;
    GraphemeBoundaries boundaries_;
    // Whether the text is ASCII without "\r\n", so that every match is of
    // whole characters; known once a first match is found.
    std::optional<bool> bytesAreCharacters_;
    // The composed offset where the search goes on.
    std::size_t from_ = 0;
};

// Whether the text's first (last) characters are canonically equivalent to
// the prefix (suffix); an empty prefix or suffix always is.
bool startsWithCharacters(std::string_view text, std::string_view prefix);
bool endsWithCharacters(std::string_view text, std::string_view suffix);

} // namespace Platform
