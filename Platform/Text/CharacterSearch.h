#pragma once

// Finding text in UTF-8 text as people read it: character by character
// (extended grapheme clusters), canonically equivalent characters matching, so
// that a precomposed "é" finds "e" followed by a combining acute and the other
// way round. A match is a run of whole characters of the searched text: "x"
// is not found in "x\u0301", nor "\n" in "\r\n", nor one flag inside another
// pair of regional indicators. Matches are byte ranges of the text as written,
// so that callers keep the text's own code points around and between them.

#include "Platform/Text/CompositionChanges.h"
#include "Platform/Text/Graphemes.h"
#include "Platform/Text/TextSearch.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    // The written offset of a place in the composed form where a match
    // starts (ends); none inside a piece that composing changed as one, such
    // as between "e" and its accent. The starts asked about in increasing order,
    // and the ends likewise, are found in time linear in the text, however
    // the starts and ends of overlapping candidates interleave.
    std::optional<std::size_t> writtenStart(std::size_t composedOffset) const
    {
        return writtenOffset(composedOffset, starts_);
    }
    // An end is at or after its start: when the ends' place is behind the
    // starts', it goes on from there, passing over the changes between matches.
    std::optional<std::size_t> writtenEnd(std::size_t composedOffset) const
    {
        if (ends_.position.destinationIndex() < starts_.position.destinationIndex()) {
            ends_.position = starts_.position;
            ends_.cutsOf = -1;
        }
        return writtenOffset(composedOffset, ends_);
    }

private:
    // A place in the record of changes, with the places inside the changed
    // piece it was last asked about inside, worked out once for that piece.
    struct Cursor {
        icu::Edits::Iterator position;
        int32_t cutsOf = -1;
        std::vector<detail::SegmentCut> cuts;
    };

    std::optional<std::size_t> writtenOffset(std::size_t composedOffset, Cursor& cursor) const;

    std::string_view written_;
    // The composed form; empty when the text is composed already.
    std::string owned_;
    icu::Edits changes_;
    mutable Cursor starts_;
    mutable Cursor ends_;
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
    // Every place the composed pattern occurs in the composed text, including
    // those that overlap a candidate that turns out not to be whole characters.
    PatternOccurrences candidates_;
    GraphemeBoundaries boundaries_;
    // Whether the text is ASCII without "\r\n", so that every match is of
    // whole characters; known once a first match is found.
    std::optional<bool> bytesAreCharacters_;
};

// Whether the text's first (last) characters are canonically equivalent to
// the prefix (suffix); an empty prefix or suffix always is.
bool startsWithCharacters(std::string_view text, std::string_view prefix);
bool endsWithCharacters(std::string_view text, std::string_view suffix);

} // namespace Platform
