#include "Platform/Text/CharacterSearch.h"

#include "Platform/Text/Graphemes.h"
#include "Platform/Text/Normalization.h"
#include "Platform/Text/UnicodeScalars.h"

#include <algorithm>

#include <unicode/edits.h>

namespace Platform {
namespace {

bool isComposed(std::string_view text)
{
    return isASCII(text) || isNFC(text);
}

// The written range of a composed match, when both its ends are the ends of
// characters as written. The end is looked up only after the start is found
// to be one, so that the places asked about go back no further than the
// last candidate's start.
template <typename IsBoundary>
std::optional<TextRange> writtenMatch(const ComposedText& text, std::size_t begin, std::size_t end,
                                      IsBoundary&& isBoundary)
{
    const std::optional<std::size_t> writtenBegin = text.writtenStart(begin);
    if (!writtenBegin || !isBoundary(*writtenBegin))
        return std::nullopt;
    const std::optional<std::size_t> writtenEnd = text.writtenEnd(end);
    if (!writtenEnd || !isBoundary(*writtenEnd))
        return std::nullopt;
    return TextRange{*writtenBegin, *writtenEnd};
}

} // namespace

// Composing works segment by segment, a segment starting where a code point
// combines with nothing before it; the composer records each segment that it
// changed, and the text between them is the same in both forms.
ComposedText::ComposedText(std::string_view written) : written_(written)
{
    if (isComposed(written))
        return;
    // Without its composed form the text is searched as it is written.
    if (std::optional<std::string> composed = nfcRecordingChanges(written, changes_))
        owned_ = std::move(*composed);
    else
        changes_.reset();
    starts_.position = changes_.getFineIterator();
    ends_.position = changes_.getFineIterator();
}

std::optional<std::size_t> ComposedText::writtenOffset(std::size_t composedOffset, Cursor& cursor) const
{
    if (owned_.empty() || composedOffset == 0)
        return composedOffset;
    if (composedOffset >= owned_.size())
        return written_.size();
    icu::Edits::Iterator& position = cursor.position;
    UErrorCode status = U_ZERO_ERROR;
    if (!position.findDestinationIndex(static_cast<int32_t>(composedOffset), status) || U_FAILURE(status))
        return std::nullopt;
    const auto distance = static_cast<std::size_t>(static_cast<int32_t>(composedOffset) - position.destinationIndex());
    const auto writtenStart = static_cast<std::size_t>(position.sourceIndex());
    if (!position.hasChange() || distance == 0)
        return writtenStart + distance;
    // Inside a changed segment, only where it splits into pieces that
    // compose on their own.
    if (cursor.cutsOf != position.destinationIndex()) {
        cursor.cuts = detail::cutsOfChangedSegment(
            written_.substr(writtenStart, static_cast<std::size_t>(position.oldLength())),
            std::string_view(owned_).substr(static_cast<std::size_t>(position.destinationIndex()),
                                            static_cast<std::size_t>(position.newLength())));
        cursor.cutsOf = position.destinationIndex();
    }
    const auto cut = std::ranges::lower_bound(cursor.cuts, distance, {}, &detail::SegmentCut::composed);
    if (cut == cursor.cuts.end() || cut->composed != distance)
        return std::nullopt;
    return writtenStart + cut->written;
}

CharacterSearch::CharacterSearch(std::string_view text, std::string_view pattern)
    : text_(text), composedText_(text), composedPattern_(nfc(pattern)),
      candidates_(composedText_.composed(), composedPattern_), boundaries_(text)
{
}

std::optional<TextRange> CharacterSearch::next()
{
    for (std::size_t begin = candidates_.next(); begin != PatternOccurrences::none; begin = candidates_.next()) {
        const std::size_t end = begin + composedPattern_.size();
        if (!bytesAreCharacters_)
            bytesAreCharacters_ = isASCII(text_) && text_.find("\r\n") == std::string_view::npos;
        if (*bytesAreCharacters_) {
            candidates_.skipTo(end);
            return TextRange{begin, end};
        }
        const auto isBoundary = [this](std::size_t offset) { return boundaries_.contains(offset); };
        if (const std::optional<TextRange> match = writtenMatch(composedText_, begin, end, isBoundary)) {
            candidates_.skipTo(end);
            return match;
        }
    }
    return std::nullopt;
}

bool startsWithCharacters(std::string_view text, std::string_view prefix)
{
    if (prefix.empty())
        return true;
    const ComposedText composedText(text);
    const std::string composedPrefix = nfc(prefix);
    const auto isBoundary = [text](std::size_t offset) { return isGraphemeBoundary(text, offset); };
    return composedText.composed().starts_with(composedPrefix) &&
           writtenMatch(composedText, 0, composedPrefix.size(), isBoundary);
}

bool endsWithCharacters(std::string_view text, std::string_view suffix)
{
    if (suffix.empty())
        return true;
    const ComposedText composedText(text);
    const std::string composedSuffix = nfc(suffix);
    const std::string_view composed = composedText.composed();
    const auto isBoundary = [text](std::size_t offset) { return isGraphemeBoundary(text, offset); };
    return composed.ends_with(composedSuffix) &&
           writtenMatch(composedText, composed.size() - composedSuffix.size(), composed.size(), isBoundary);
}

} // namespace Platform
