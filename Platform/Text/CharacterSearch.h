#pragma once

// Finding text in UTF-8 text as people read it: character by character
// (extended grapheme clusters), canonically equivalent characters matching, so
// that a precomposed "é" finds "e" followed by a combining acute and the other
// way round. A match is a run of whole characters of the searched text: "x"
// is not found in "x\u0301", nor "\n" in "\r\n", nor one flag inside another
// pair of regional indicators. Matches are byte ranges of the text as written,
// so that callers keep the text's own code points around and between them.

#include "Platform/Text/TextSearch.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// A character of a text and its canonical composed form (NFC).
struct ComposedCharacter {
    std::string_view written;
    std::string_view composed;
};

// A text cut into its characters, each with its composed form, for searches
// that step through the characters themselves. The text must outlive it.
class ComposedCharacters {
public:
    explicit ComposedCharacters(std::string_view text);

    std::span<const ComposedCharacter> characters() const { return characters_; }

private:
    std::vector<ComposedCharacter> characters_;
    // The composed forms that differ from the written ones; a deque keeps
    // them in place as it grows and when it moves.
    std::deque<std::string> composedForms_;
};

// The non-overlapping matches of `pattern`, left to right, one at a time. An
// empty pattern matches nowhere. Both texts must outlive the search.
class CharacterSearch {
public:
    CharacterSearch(std::string_view text, std::string_view pattern);

    std::optional<TextRange> next();

private:
    std::string_view text_;
    // Text already composed is searched by its bytes for the composed pattern,
    // and a match kept when both its ends are character boundaries.
    std::string composedPattern_;
    std::size_t from_ = 0;
    // Other text is compared character by character.
    std::optional<ComposedCharacters> characters_;
    std::optional<ComposedCharacters> patternCharacters_;
    std::size_t nextCharacter_ = 0;
};

// Whether the text's first (last) characters are canonically equivalent to
// the prefix's (suffix's) characters; an empty prefix or suffix always is.
bool startsWithCharacters(std::string_view text, std::string_view prefix);
bool endsWithCharacters(std::string_view text, std::string_view suffix);

} // namespace Platform
