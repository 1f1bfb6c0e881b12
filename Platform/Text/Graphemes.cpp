#include "Platform/Text/Graphemes.h"

#include "Platform/Text/UTF8Text.h"

#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace Platform {

namespace {

// Creating a break iterator loads rule data, so each thread keeps one.
icu::BreakIterator& characterIterator()
{
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            throw std::runtime_error("grapheme break rules are unavailable");
        return created;
    }();
    return *iterator;
}

// Calls `onBoundary` with each boundary after the start, in order, until it
// returns false. Boundaries are offsets in the text's own code units.
template <typename OnBoundary>
void forEachBoundary(UText* input, OnBoundary&& onBoundary)
{
    icu::BreakIterator& iterator = characterIterator();
    UErrorCode status = U_ZERO_ERROR;
    iterator.setText(input, status);
    if (U_FAILURE(status))
        return;
    for (int32_t boundary = iterator.next(); boundary != icu::BreakIterator::DONE; boundary = iterator.next())
        if (!onBoundary(static_cast<std::size_t>(boundary)))
            break;
    // The iterator must not keep pointing at text that is about to go away.
    static const icu::UnicodeString nothing;
    iterator.setText(nothing);
}

template <typename OnBoundary>
void forEachBoundary(std::string_view text, OnBoundary&& onBoundary)
{
    if (text.empty())
        return;
    detail::UTF8Text input(text);
    forEachBoundary(input.get(), std::forward<OnBoundary>(onBoundary));
}

// Below U+0300 no code point joins its neighbours but a line feed after a
// carriage return, so text made only of those needs no break rules: most
// words of Latin script, and every piece of byte-level tokenizer text, are.
// Nothing when the text holds anything else, ill-formed bytes included.
std::optional<std::vector<std::string_view>> clustersBelowCombiningMarks(std::string_view text)
{
    std::vector<std::string_view> clusters;
    clusters.reserve(text.size());
    for (std::size_t offset = 0; offset < text.size();) {
        const auto lead = static_cast<unsigned char>(text[offset]);
        std::size_t length = 1;
        if (lead >= 0x80) {
            if (lead < 0xC2 || lead > 0xCB || offset + 1 >= text.size() ||
                (static_cast<unsigned char>(text[offset + 1]) & 0xC0) != 0x80)
                return std::nullopt;
            length = 2;
        } else if (lead == '\r' && offset + 1 < text.size() && text[offset + 1] == '\n') {
            length = 2;
        }
        clusters.push_back(text.substr(offset, length));
        offset += length;
    }
    return clusters;
}

// A code point's grapheme break property, read from a table for all but ASCII.
int32_t breakProperty(UChar32 codePoint)
{
    if (codePoint >= 0x80)
        return u_getIntPropertyValue(codePoint, UCHAR_GRAPHEME_CLUSTER_BREAK);
    if (codePoint == '\r' || codePoint == '\n')
        return codePoint == '\r' ? U_GCB_CR : U_GCB_LF;
    return codePoint < 0x20 || codePoint == 0x7F ? U_GCB_CONTROL : U_GCB_OTHER;
}

// Whether a character starts at byte `offset`, when the code points on either
// side decide it; nothing when the rules look further back, or a neighbour is
// ill-formed. Most boundaries follow from the two neighbours' break
// properties; the rules that look further back (Hangul syllables, pairs of
// regional indicators, emoji joined by U+200D, Indic conjuncts) are left to
// the segmentation itself. Inlined, since searches ask it at every candidate.
[[gnu::always_inline]] inline std::optional<bool> boundaryFromNeighbours(std::string_view text, std::size_t offset)
{
    if (offset == 0 || offset >= text.size())
        return true;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    if (bytes[offset - 1] < 0x80 && bytes[offset] < 0x80)
        return bytes[offset - 1] != '\r' || bytes[offset] != '\n';
    int32_t nextEnd = static_cast<int32_t>(offset);
    UChar32 next;
    U8_NEXT(bytes, nextEnd, length, next);
    int32_t previousStart = static_cast<int32_t>(offset);
    UChar32 previous;
    U8_PREV(bytes, 0, previousStart, previous);
    if (previous < 0 || next < 0)
        return std::nullopt;
    const int32_t before = breakProperty(previous);
    const int32_t after = breakProperty(next);
    const auto isControl = [](int32_t property) {
        return property == U_GCB_CONTROL || property == U_GCB_CR || property == U_GCB_LF;
    };
    if (isControl(before) || isControl(after))
        return before != U_GCB_CR || after != U_GCB_LF;
    if (after == U_GCB_EXTEND || after == U_GCB_ZWJ || after == U_GCB_SPACING_MARK || before == U_GCB_PREPEND)
        return false;
    // Every rule that joins more than a mark to its base needs two
    // characters outside ASCII.
    if (next < 0x80 || previous < 0x80)
        return true;
    const auto dependsOnContext = [](int32_t property) {
        return property == U_GCB_L || property == U_GCB_V || property == U_GCB_T || property == U_GCB_LV ||
               property == U_GCB_LVT || property == U_GCB_REGIONAL_INDICATOR || property == U_GCB_EXTEND ||
               property == U_GCB_ZWJ || property == U_GCB_E_BASE || property == U_GCB_E_BASE_GAZ ||
               property == U_GCB_E_MODIFIER || property == U_GCB_GLUE_AFTER_ZWJ;
    };
    if (!dependsOnContext(before) && !dependsOnContext(after))
        return true;
    return std::nullopt;
}

} // namespace

std::vector<std::size_t> graphemeLengths(std::u16string_view text)
{
    std::vector<std::size_t> lengths;
    if (text.empty())
        return lengths;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UText, decltype(&utext_close)> input(
        utext_openUChars(nullptr, text.data(), static_cast<int64_t>(text.size()), &status), &utext_close);
    if (U_FAILURE(status))
        throw std::runtime_error("UTF-16 text cannot be segmented");
    std::size_t start = 0;
    forEachBoundary(input.get(), [&](std::size_t boundary) {
        lengths.push_back(boundary - start);
        start = boundary;
        return true;
    });
    return lengths;
}

std::vector<std::string_view> graphemeClusters(std::string_view text)
{
    if (std::optional<std::vector<std::string_view>> simple = clustersBelowCombiningMarks(text))
        return std::move(*simple);
    std::vector<std::string_view> clusters;
    std::size_t start = 0;
    forEachBoundary(text, [&](std::size_t boundary) {
        clusters.push_back(text.substr(start, boundary - start));
        start = boundary;
        return true;
    });
    return clusters;
}

std::size_t graphemeCount(std::string_view text)
{
    std::size_t count = 0;
    forEachBoundary(text, [&](std::size_t) {
        ++count;
        return true;
    });
    return count;
}

std::string_view graphemePrefix(std::string_view text, std::size_t count)
{
    if (count == 0)
        return text.substr(0, 0);
    std::size_t end = text.size();
    std::size_t seen = 0;
    forEachBoundary(text, [&](std::size_t boundary) {
        if (++seen < count)
            return true;
        end = boundary;
        return false;
    });
    return text.substr(0, end);
}

std::string graphemePrefix(std::string_view text, std::size_t count, std::string_view ellipsis)
{
    const std::string_view prefix = graphemePrefix(text, count);
    std::string result(prefix);
    if (prefix.size() < text.size())
        result += ellipsis;
    return result;
}

std::string_view dropLastGraphemes(std::string_view text, std::size_t count)
{
    if (count == 0)
        return text;
    std::vector<std::string_view> clusters = graphemeClusters(text);
    if (clusters.size() <= count)
        return text.substr(0, 0);
    std::string_view kept = clusters[clusters.size() - count - 1];
    return text.substr(0, static_cast<std::size_t>(kept.data() + kept.size() - text.data()));
}

std::string_view firstGrapheme(std::string_view text)
{
    return graphemePrefix(text, 1);
}

std::string_view lastGrapheme(std::string_view text)
{
    std::string_view rest = dropLastGraphemes(text, 1);
    return text.substr(rest.size());
}

std::size_t nextGraphemeBoundary(std::string_view text, std::size_t offset)
{
    if (offset >= text.size())
        return text.size();
    detail::UTF8Text input(text);
    icu::BreakIterator& iterator = characterIterator();
    UErrorCode status = U_ZERO_ERROR;
    iterator.setText(input.get(), status);
    const int32_t boundary =
        U_SUCCESS(status) ? iterator.following(static_cast<int32_t>(offset)) : icu::BreakIterator::DONE;
    static const icu::UnicodeString nothing;
    iterator.setText(nothing);
    return boundary == icu::BreakIterator::DONE ? text.size() : static_cast<std::size_t>(boundary);
}

bool isGraphemeBoundary(std::string_view text, std::size_t offset)
{
    if (const std::optional<bool> decided = boundaryFromNeighbours(text, offset))
        return *decided;
    detail::UTF8Text input(text);
    icu::BreakIterator& iterator = characterIterator();
    UErrorCode status = U_ZERO_ERROR;
    iterator.setText(input.get(), status);
    const bool boundary = U_SUCCESS(status) && iterator.isBoundary(static_cast<int32_t>(offset));
    static const icu::UnicodeString nothing;
    iterator.setText(nothing);
    return boundary;
}

// The text segmented from `start`, a character start, up to `reached`, the
// last boundary found. No rule joins code points across a character start, so
// a segmentation begun at one finds the same boundaries after it as one begun
// at the text's start. Its own iterator, since other segmentations on this
// thread may run between two questions.
struct GraphemeBoundaries::Segmentation {
    std::unique_ptr<detail::UTF8Text> input;
    std::unique_ptr<icu::BreakIterator> iterator;
    std::size_t start = 0;
    std::size_t reached = 0;
    // Whether a character starts at each byte from `start` up to `reached`.
    std::vector<bool> starts;

    void restart(std::string_view text, std::size_t from)
    {
        if (!iterator) {
            iterator.reset(characterIterator().clone());
            if (!iterator)
                throw std::bad_alloc();
        }
        auto rest = std::make_unique<detail::UTF8Text>(text.substr(from));
        UErrorCode status = U_ZERO_ERROR;
        iterator->setText(rest->get(), status);
        // Taking the text fails only when copying its accessor finds no memory.
        if (U_FAILURE(status))
            throw std::bad_alloc();
        input = std::move(rest);
        start = reached = from;
        starts.assign(1, true);
    }

    void advance(std::string_view text, std::size_t through)
    {
        while (reached < through) {
            const int32_t boundary = iterator->next();
            reached = boundary == icu::BreakIterator::DONE ? text.size() : start + static_cast<std::size_t>(boundary);
            starts.resize(reached - start + 1, false);
            starts.back() = true;
        }
    }
};

GraphemeBoundaries::GraphemeBoundaries(std::string_view text) : text_(text) {}

GraphemeBoundaries::~GraphemeBoundaries() = default;

bool GraphemeBoundaries::contains(std::size_t offset)
{
    if (const std::optional<bool> decided = boundaryFromNeighbours(text_, offset))
        return *decided;
    if (segmentation_ && offset < segmentation_->start)
        return isGraphemeBoundary(text_, offset);
    if (!segmentation_ || offset > segmentation_->reached) {
        // Past what is segmented, a place its neighbours make a character
        // start lets the segmentation start again there, without reading
        // what lies between.
        const std::size_t segmented = segmentation_ ? segmentation_->reached : 0;
        std::size_t from = offset;
        while (from > segmented && boundaryFromNeighbours(text_, from) != true)
            --from;
        if (!segmentation_) {
            segmentation_ = std::make_unique<Segmentation>();
            segmentation_->restart(text_, from);
        } else if (from > segmented) {
            segmentation_->restart(text_, from);
        }
        segmentation_->advance(text_, offset);
    }
    return segmentation_->starts[offset - segmentation_->start];
}

} // namespace Platform
