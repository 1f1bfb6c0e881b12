#include "Platform/Text/CompositionChanges.h"

#include "Platform/Text/Normalization.h"
#include "Platform/Text/UnicodeScalars.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace Platform::detail {

namespace {

struct Normalizers {
    const icu::Normalizer2& composition;
    const icu::Normalizer2& decomposition;
};

// A place inside a changed segment where it may be cut. After a code point
// that never interacts with what follows, such as a line feed before marks, a
// cut always holds. Before a code point whose decomposition starts with a
// starter, nothing after it is reordered across that starter, which combines
// with nothing but the code point just before it: the cut holds unless those
// two make one.
struct Cut {
    std::size_t offset = 0;
    // The starter that may combine with what comes before; none when the cut
    // always holds.
    std::optional<UChar32> starter;
};

// The places where a segment may be cut; none when it holds an ill-formed
// sequence, which is left whole.
std::vector<Cut> cutsIn(std::string_view segment, const Normalizers& normalizers)
{
    std::vector<Cut> cuts;
    bool boundaryAfterPrevious = false;
    icu::UnicodeString decomposition;
    for (std::size_t offset = 0; offset < segment.size();) {
        const std::optional<CodePointAt> at = codePointAt(segment, offset);
        if (!at)
            return {};
        const auto codePoint = static_cast<UChar32>(at->codePoint);
        if (offset != 0 && boundaryAfterPrevious) {
            cuts.push_back({offset, std::nullopt});
        } else if (offset != 0 && normalizers.decomposition.hasBoundaryBefore(codePoint)) {
            const bool decomposes = normalizers.decomposition.getDecomposition(codePoint, decomposition);
            cuts.push_back({offset, decomposes ? decomposition.char32At(0) : codePoint});
        }
        boundaryAfterPrevious = normalizers.composition.hasBoundaryAfter(codePoint);
        offset = at->end;
    }
    return cuts;
}

UChar32 lastCodePoint(std::string_view text)
{
    auto end = static_cast<int32_t>(text.size());
    UChar32 codePoint = U_SENTINEL;
    if (end > 0)
        U8_PREV(reinterpret_cast<const uint8_t*>(text.data()), 0, end, codePoint);
    return codePoint;
}

} // namespace

std::vector<SegmentCut> cutsOfChangedSegment(std::string_view written, std::string_view composed)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* composition = icu::Normalizer2::getNFCInstance(status);
    const icu::Normalizer2* decomposition = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status))
        return {};
    const Normalizers normalizers{*composition, *decomposition};
    const std::vector<Cut> candidates = cutsIn(written, normalizers);
    if (candidates.empty())
        return {};
    std::vector<SegmentCut> cuts;
    std::size_t start = 0;
    std::size_t made = 0;
    std::string piece = nfc(written.substr(0, candidates.front().offset));
    for (std::size_t index = 0; index < candidates.size(); ++index) {
        const Cut& candidate = candidates[index];
        const std::size_t end = index + 1 < candidates.size() ? candidates[index + 1].offset : written.size();
        if (!candidate.starter || composition->composePair(lastCodePoint(piece), *candidate.starter) < 0) {
            // The pieces must make what the whole made.
            if (composed.substr(made, piece.size()) != piece)
                return {};
            made += piece.size();
            cuts.push_back({candidate.offset, made});
            start = candidate.offset;
        }
        piece = nfc(written.substr(start, end - start));
    }
    if (composed.substr(made) != piece)
        return {};
    return cuts;
}

} // namespace Platform::detail
