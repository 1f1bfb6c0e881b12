#include "Platform/Text/Normalization.h"

#include "Platform/Text/UnicodeScalars.h"

#include <algorithm>
#include <cstdint>
#include <unicode/bytestream.h>
#include <unicode/edits.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>
#include <vector>

namespace Platform {
namespace {

using Instance = const icu::Normalizer2* (*)(UErrorCode&);

// A form is checked and produced by its own instance; its decomposition (the
// canonical one for C and D, the compatibility one for KC and KD) tells where
// runs of combining marks lie. Both are null when ICU cannot load its data.
struct Form {
    const icu::Normalizer2* instance = nullptr;
    const icu::Normalizer2* decomposition = nullptr;
};

// Looked up once: every text a template makes is checked, and asking ICU for
// its instances each time costs more than the check of a short text.
Form loadedForm(Instance instance, Instance decomposition)
{
    UErrorCode status = U_ZERO_ERROR;
    const Form form{instance(status), decomposition(status)};
    return U_SUCCESS(status) ? form : Form{};
}

// ICU puts each mark of a run into canonical order by insertion, so a run of
// marks out of order costs the square of its length: "a" and 40,000 pairs of
// U+0301 U+0316 take seconds. Runs up to this length are left to ICU, which
// then spends on each mark at most a step for each other mark of its run.
constexpr std::size_t longestRunForICU = 128;

// Every text is asked this, so it must cost far less than ICU's own check. A
// run longer than the limit spans at least 2 * (limit + 1) bytes (each
// non-starter takes two or more), so a code point looked at every
// `sampleSpacing` bytes, found at most three bytes further on, lies in it;
// only around a non-starter found that way is the run measured.
constexpr int32_t sampleSpacing = 2 * static_cast<int32_t>(longestRunForICU) - 4;

bool hasLongRunOfNonStarters(std::string_view text, const icu::Normalizer2& decomposition)
{
    // Most texts a template or tokenizer asks about are short words.
    if (text.size() <= 2 * longestRunForICU)
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    // Code points below U+0300 are boundaries in every form; an ill-formed
    // sequence (negative) is copied by ICU, which never reorders across it.
    const auto isNonStarter = [&](UChar32 c) { return c >= 0x300 && !decomposition.hasBoundaryBefore(c); };
    for (int32_t sample = 0; sample < length; sample += sampleSpacing) {
        while (sample < length && U8_IS_TRAIL(bytes[sample]))
            ++sample;
        if (sample == length)
            break;
        int32_t end = sample;
        UChar32 c = 0;
        U8_NEXT(bytes, end, length, c);
        if (!isNonStarter(c))
            continue;
        std::size_t run = 1;
        for (int32_t start = sample; start > 0 && run <= longestRunForICU; ++run) {
            U8_PREV(bytes, 0, start, c);
            if (!isNonStarter(c))
                break;
        }
        for (; end < length && run <= longestRunForICU; ++run) {
            U8_NEXT(bytes, end, length, c);
            if (!isNonStarter(c))
                break;
        }
        if (run > longestRunForICU)
            return true;
        sample = end;
    }
    return false;
}

void appendUTF8(std::string& text, UChar32 codePoint)
{
    uint8_t bytes[U8_MAX_LENGTH];
    int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, codePoint);
    text.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

// Appends the decomposition of a well-formed piece of text with its runs of
// non-starters put in canonical order by a stable sort on combining class:
// n log n in the run where ICU's insertion is quadratic.
void appendDecomposedInCanonicalOrder(std::string& result, std::string_view piece,
                                      const icu::Normalizer2& decomposition)
{
    struct Mark {
        uint8_t combiningClass;
        UChar32 codePoint;
    };
    std::vector<Mark> run;
    const auto endRun = [&] {
        std::stable_sort(run.begin(), run.end(),
                         [](const Mark& a, const Mark& b) { return a.combiningClass < b.combiningClass; });
        for (const Mark& mark : run)
            appendUTF8(result, mark.codePoint);
        run.clear();
    };
    const auto add = [&](UChar32 codePoint) {
        const uint8_t combiningClass = decomposition.getCombiningClass(codePoint);
        if (combiningClass == 0) {
            endRun();
            appendUTF8(result, codePoint);
        } else {
            run.push_back({combiningClass, codePoint});
        }
    };
    icu::UnicodeString mapping;
    for (std::size_t offset = 0; offset < piece.size();) {
        const std::optional<CodePointAt> at = codePointAt(piece, offset);
        const auto codePoint = static_cast<UChar32>(at->codePoint);
        if (decomposition.getDecomposition(codePoint, mapping)) {
            for (int32_t index = 0; index < mapping.length(); index += U16_LENGTH(mapping.char32At(index)))
                add(mapping.char32At(index));
        } else {
            add(codePoint);
        }
        offset = at->end;
    }
    endRun();
}

// The text with each piece that holds a long run (from a boundary to the
// next) replaced by its decomposition in canonical order, everything else as
// written: canonically equivalent, and for the form's decomposition
// equivalent in the compatibility sense too, so ICU gives the same form from
// it, now in linear time. Each changed piece is recorded in `changes`.
std::string withLongRunsInOrder(std::string_view text, const icu::Normalizer2& decomposition, icu::Edits* changes)
{
    std::string result;
    result.reserve(text.size());
    std::size_t pieceStart = 0;
    std::size_t run = 0;
    const auto endPiece = [&](std::size_t end) {
        const std::string_view written = text.substr(pieceStart, end - pieceStart);
        const std::size_t madeStart = result.size();
        if (run > longestRunForICU)
            appendDecomposedInCanonicalOrder(result, written, decomposition);
        else
            result.append(written);
        if (changes && !written.empty()) {
            const std::string_view made = std::string_view(result).substr(madeStart);
            // What is kept at the start, such as a letter before its marks,
            // stays a place a search may match up to.
            const auto kept = static_cast<std::size_t>(
                std::mismatch(written.begin(), written.end(), made.begin(), made.end()).first - written.begin());
            if (kept != 0)
                changes->addUnchanged(static_cast<int32_t>(kept));
            if (kept != written.size() || kept != made.size())
                changes->addReplace(static_cast<int32_t>(written.size() - kept),
                                    static_cast<int32_t>(made.size() - kept));
        }
        pieceStart = end;
        run = 0;
    };
    for (std::size_t offset = 0; offset < text.size();) {
        const std::optional<CodePointAt> at = codePointAt(text, offset);
        if (!at) {
            // An ill-formed sequence is a piece of its own, which ICU copies.
            endPiece(offset);
            offset = nextCodePointBoundary(text, offset);
            endPiece(offset);
            continue;
        }
        if (decomposition.hasBoundaryBefore(static_cast<UChar32>(at->codePoint)))
            endPiece(offset);
        else
            ++run;
        offset = at->end;
    }
    endPiece(text.size());
    return result;
}

std::optional<std::string> normalizedByICU(std::string_view text, const icu::Normalizer2& normalizer,
                                           icu::Edits* changes)
{
    UErrorCode status = U_ZERO_ERROR;
    std::string result;
    icu::StringByteSink<std::string> sink(&result, static_cast<int32_t>(text.size()));
    normalizer.normalizeUTF8(0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink, changes,
                             status);
    return U_SUCCESS(status) ? std::optional(std::move(result)) : std::nullopt;
}

// The text in the form, with the pieces that changed recorded in `changes`
// when asked; none when ICU fails.
std::optional<std::string> normalizedWith(std::string_view text, const Form& form, bool hasLongRun, icu::Edits* changes)
{
    if (!form.instance)
        return std::nullopt;
    if (!hasLongRun)
        return normalizedByICU(text, *form.instance, changes);
    icu::Edits ordering;
    icu::Edits normalizing;
    const std::string ordered = withLongRunsInOrder(text, *form.decomposition, changes ? &ordering : nullptr);
    std::optional<std::string> result = normalizedByICU(ordered, *form.instance, changes ? &normalizing : nullptr);
    UErrorCode status = U_ZERO_ERROR;
    if (result && changes)
        changes->mergeAndAppend(ordering, normalizing, status);
    return U_SUCCESS(status) ? result : std::nullopt;
}

bool hasLongRunOfNonStarters(std::string_view text, const Form& form)
{
    return form.decomposition && hasLongRunOfNonStarters(text, *form.decomposition);
}

bool isNormalizedByICU(std::string_view text, const Form& form)
{
    if (!form.instance)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const bool normalized =
        form.instance->isNormalizedUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), status);
    return U_SUCCESS(status) && normalized;
}

std::string normalized(std::string_view text, const Form& form)
{
    // ICU's check, like its normalization, sorts each run it looks at.
    const bool hasLongRun = hasLongRunOfNonStarters(text, form);
    // Most text is already in the form; checking is much cheaper than rewriting.
    if (!hasLongRun && isNormalizedByICU(text, form))
        return std::string(text);
    std::optional<std::string> result = normalizedWith(text, form, hasLongRun, nullptr);
    return result ? std::move(*result) : std::string(text);
}

// The four forms, looked up together the first time any is asked for.
struct Forms {
    Form c, d, kc, kd;
};

const Forms& forms()
{
    using icu::Normalizer2;
    static const Forms loaded{loadedForm(&Normalizer2::getNFCInstance, &Normalizer2::getNFDInstance),
                              loadedForm(&Normalizer2::getNFDInstance, &Normalizer2::getNFDInstance),
                              loadedForm(&Normalizer2::getNFKCInstance, &Normalizer2::getNFKDInstance),
                              loadedForm(&Normalizer2::getNFKDInstance, &Normalizer2::getNFKDInstance)};
    return loaded;
}

} // namespace

std::string nfc(std::string_view text)
{
    return normalized(text, forms().c);
}
std::string nfd(std::string_view text)
{
    return normalized(text, forms().d);
}
std::string nfkc(std::string_view text)
{
    return normalized(text, forms().kc);
}
std::string nfkd(std::string_view text)
{
    return normalized(text, forms().kd);
}

bool isNFC(std::string_view text)
{
    if (hasLongRunOfNonStarters(text, forms().c))
        return normalizedWith(text, forms().c, true, nullptr) == text;
    return isNormalizedByICU(text, forms().c);
}

std::optional<std::string> nfcRecordingChanges(std::string_view text, icu::Edits& changes)
{
    return normalizedWith(text, forms().c, hasLongRunOfNonStarters(text, forms().c), &changes);
}

} // namespace Platform
