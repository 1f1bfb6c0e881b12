#include "Jinja/Builtins/StringMethods.h"

#include "Jinja/JinjaError.h"
#include "Jinja/Runtime/Limits.h"
#include "Jinja/Text/Characters.h"
#include "Platform/Text/CaseMapping.h"
#include "Platform/Text/CharacterSearch.h"
#include "Platform/Text/CharacterSets.h"
#include "Platform/Text/Graphemes.h"
#include "Platform/Text/Normalization.h"
#include "Platform/Text/UnicodeScalars.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Jinja::StringMethods {

namespace {

const std::string& utf8(const Value& text)
{
    return text.asString().utf8();
}

// The text without White_Space code points at the chosen ends; only the ends
// are read.
std::string_view trimmed(std::string_view text, bool leading, bool trailing)
{
    const std::string_view kept = Platform::trimming(text, Platform::CharacterSet::whitespacesAndNewlines);
    if (kept.empty())
        return {};
    const auto keptStart = static_cast<std::size_t>(kept.data() - text.data());
    const std::size_t first = leading ? keptStart : 0;
    return text.substr(first, (trailing ? keptStart + kept.size() : text.size()) - first);
}

bool isWordDelimiter(std::string_view character)
{
    static constexpr std::string_view delimiters[] = {" ",  "\t", "\n",     "\r",     "\r\n",
                                                      "\v", "\f", "\u0085", "\u2028", "\u2029"};
    for (std::string_view delimiter : delimiters)
        if (character == delimiter)
            return true;
    return false;
}

// A non-negative int, else no limit.
std::optional<std::int64_t> limitOf(const Value& bound)
{
    if (bound.isInt() && bound.asInt() >= 0)
        return bound.asInt();
    return std::nullopt;
}

// `inserted` before each of the first `limit` characters (all without a
// limit), and once more at the end when the text has fewer. The result's size
// is known from the count of characters, so a result past the bound fails
// before the text is cut into its characters.
std::string insertedBeforeCharacters(const std::string& text, const std::string& inserted,
                                     std::optional<std::int64_t> limit)
{
    if (inserted.empty())
        return text;
    const auto count = static_cast<std::int64_t>(Platform::graphemeCount(text));
    const std::int64_t insertions = limit ? std::min(*limit, count) + (count < *limit ? 1 : 0) : count + 1;
    const bool countable = static_cast<std::uint64_t>(insertions) <= maximumStringBytes / inserted.size();
    checkStringSize(countable ? text.size() + inserted.size() * static_cast<std::size_t>(insertions) : SIZE_MAX);
    std::string result;
    result.reserve(text.size() + inserted.size() * static_cast<std::size_t>(insertions));
    if (limit && *limit < count) {
        // Only the first characters are cut; the rest follows as it is.
        const std::string_view head = Platform::graphemePrefix(text, static_cast<std::size_t>(*limit));
        for (std::string_view character : Platform::graphemeClusters(head))
            result.append(inserted).append(character);
        return result.append(std::string_view(text).substr(head.size()));
    }
    for (std::string_view character : Platform::graphemeClusters(text))
        result.append(inserted).append(character);
    if (!limit || count < *limit)
        result.append(inserted);
    return result;
}

// Each step finds the first occurrence of `old` from the start, text inserted
// by earlier steps included, in texts whose every byte is one character. No
// occurrence can start before the last match less the length of `old`, so the
// text is kept split there: the part before it, and the part after it
// reversed, whose end is that point. Each step then costs what it moves, not
// the length of the whole text.
std::string replacedCountedBytes(std::string_view text, std::string_view old, std::string_view inserted,
                                 std::int64_t limit)
{
    std::string before;
    std::string after(text.rbegin(), text.rend());
    const std::string oldReversed(old.rbegin(), old.rend());
    const std::string insertedReversed(inserted.rbegin(), inserted.rend());
    for (std::int64_t step = 0; step < limit; ++step) {
        const std::size_t found = after.rfind(oldReversed);
        if (found == std::string::npos)
            break;
        checkStringSize(before.size() + after.size() - old.size() + inserted.size());
        const std::size_t unmatched = after.size() - found - old.size();
        before.append(after.rbegin(), after.rbegin() + static_cast<std::ptrdiff_t>(unmatched));
        after.resize(found);
        after += insertedReversed;
        const std::size_t back = std::min(before.size(), old.size() - 1);
        after.append(before.rbegin(), before.rbegin() + static_cast<std::ptrdiff_t>(back));
        before.resize(before.size() - back);
    }
    return before + std::string(after.rbegin(), after.rend());
}

// The same for any text, character by character. The text left to search is
// a stack whose top is its front, over the original characters from `next`
// on; a character is named by its index among the original text's characters
// or, past them, the inserted text's. Text put in by a step is searched as the
// characters it has on its own, and characters compare by their composed forms.
std::string replacedCountedCharacters(const std::string& text, const std::string& old, const std::string& inserted,
                                      std::int64_t limit)
{
    const Characters original(text), insertedCharacters(inserted);
    std::vector<std::string> pattern;
    for (std::string_view character : Platform::graphemeClusters(old))
        pattern.push_back(Platform::nfc(character));
    const auto originalCount = static_cast<std::uint32_t>(original.size());
    const bool originalComposed = Platform::isASCII(text) || Platform::isNFC(text);
    const bool insertedComposed = Platform::isASCII(inserted) || Platform::isNFC(inserted);
    const auto bytes = [&](std::uint32_t character) {
        return character < originalCount ? original[character] : insertedCharacters[character - originalCount];
    };
    const auto isEquivalent = [&](std::uint32_t character, const std::string& composed) {
        const std::string_view form = bytes(character);
        if (form == composed)
            return true;
        if (form.size() == 1 || (character < originalCount ? originalComposed : insertedComposed))
            return false;
        return Platform::nfc(form) == composed;
    };

    std::vector<std::uint32_t> settled;
    std::vector<std::uint32_t> pending;
    std::uint32_t next = 0;
    const auto at = [&](std::size_t index) {
        return index < pending.size() ? pending[pending.size() - 1 - index]
                                      : next + static_cast<std::uint32_t>(index - pending.size());
    };
    const auto takeFront = [&] {
        if (pending.empty())
            return next++;
        const std::uint32_t front = pending.back();
        pending.pop_back();
        return front;
    };
    std::size_t size = text.size();
    for (std::int64_t step = 0; step < limit; ++step) {
        const std::size_t left = pending.size() + (originalCount - next);
        std::size_t start = 0;
        for (; start + pattern.size() <= left; ++start) {
            std::size_t matched = 0;
            while (matched < pattern.size() && isEquivalent(at(start + matched), pattern[matched]))
                ++matched;
            if (matched == pattern.size())
                break;
        }
        if (start + pattern.size() > left)
            break;
        for (std::size_t index = start; index < start + pattern.size(); ++index)
            size -= bytes(at(index)).size();
        size += inserted.size();
        checkStringSize(size);
        for (std::size_t index = 0; index < start + pattern.size(); ++index) {
            const std::uint32_t character = takeFront();
            if (index < start)
                settled.push_back(character);
        }
        for (std::uint32_t index = static_cast<std::uint32_t>(insertedCharacters.size()); index-- > 0;)
            pending.push_back(originalCount + index);
        for (std::size_t back = std::min(settled.size(), pattern.size() - 1); back-- > 0;) {
            pending.push_back(settled.back());
            settled.pop_back();
        }
    }
    std::string result;
    result.reserve(size);
    for (const std::uint32_t character : settled)
        result += bytes(character);
    for (auto character = pending.rbegin(); character != pending.rend(); ++character)
        result += bytes(*character);
    return result.append(std::string_view(text).substr(original.slice(0, next).size()));
}

} // namespace

Value upper(const Value& text, std::span<const Value>)
{
    return Value(Platform::uppercased(utf8(text)));
}

Value lower(const Value& text, std::span<const Value>)
{
    return Value(Platform::lowercased(utf8(text)));
}

Value title(const Value& text, std::span<const Value>)
{
    std::string result;
    bool wordStart = true;
    for (std::string_view character : Platform::graphemeClusters(utf8(text))) {
        if (isWordDelimiter(character)) {
            result += character;
            wordStart = true;
        } else {
            result += wordStart ? Platform::uppercased(character) : Platform::lowercased(character);
            wordStart = false;
        }
    }
    return Value(std::move(result));
}

Value strip(const Value& text, std::span<const Value>)
{
    return Value(trimmed(utf8(text), true, true));
}

Value lstrip(const Value& text, std::span<const Value>)
{
    return Value(trimmed(utf8(text), true, false));
}

Value rstrip(const Value& text, std::span<const Value>)
{
    return Value(trimmed(utf8(text), false, true));
}

Value split(const Value& text, std::span<const Value> bound)
{
    Array pieces;
    const auto add = [&pieces](std::string_view piece) {
        checkArrayCount(pieces.size() + 1);
        pieces.emplace_back(piece);
    };
    if (!bound[0].isString()) {
        std::string_view rest = utf8(text);
        while (!rest.empty()) {
            const std::size_t space = rest.find(' ');
            if (space != 0)
                add(rest.substr(0, space));
            rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        }
        return Value(std::move(pieces));
    }
    const std::string& whole = utf8(text);
    const std::string& separator = utf8(bound[0]);
    if (separator.empty())
        return Value::array({text});
    const std::optional<std::int64_t> limit = limitOf(bound[1]);
    Platform::CharacterSearch search(whole, separator);
    std::size_t start = 0;
    for (std::int64_t cuts = 0; !limit || cuts < *limit; ++cuts) {
        const std::optional<Platform::TextRange> found = search.next();
        if (!found)
            break;
        add(std::string_view(whole).substr(start, found->begin - start));
        start = found->end;
    }
    add(std::string_view(whole).substr(start));
    return Value(std::move(pieces));
}

std::string replacedMatches(const std::string& text, const std::string& old, const std::string& inserted,
                            std::uint64_t limit)
{
    std::string replaced;
    std::size_t start = 0;
    Platform::CharacterSearch search(text, old);
    for (std::uint64_t made = 0; made < limit; ++made) {
        const std::optional<Platform::TextRange> found = search.next();
        if (!found)
            break;
        replaced.append(text, start, found->begin - start);
        replaced += inserted;
        checkStringSize(replaced.size());
        start = found->end;
    }
    replaced.append(text, start);
    checkStringSize(replaced.size());
    return replaced;
}

Value replace(const Value& text, std::span<const Value> bound)
{
    if (!bound[0].isString() || !bound[1].isString())
        throw JinjaError(JinjaError::Kind::runtime, "replace() requires 'old' and 'new' string arguments");
    const std::optional<std::int64_t> limit = limitOf(bound[2]);
    const std::string& whole = utf8(text);
    const std::string& old = utf8(bound[0]);
    const std::string& inserted = utf8(bound[1]);
    if (old.empty())
        return Value(insertedBeforeCharacters(whole, inserted, limit));
    if (!limit)
        return Value(replacedMatches(whole, old, inserted, std::numeric_limits<std::uint64_t>::max()));
    if (ByteCharacters::fits(whole) && ByteCharacters::fits(old) && ByteCharacters::fits(inserted))
        return Value(replacedCountedBytes(whole, old, inserted, *limit));
    return Value(replacedCountedCharacters(whole, old, inserted, *limit));
}

Value startswith(const Value& text, std::span<const Value> bound)
{
    if (!bound[0].isString())
        throw JinjaError(JinjaError::Kind::runtime, "startswith() requires a string prefix");
    return Value(Platform::startsWithCharacters(utf8(text), utf8(bound[0])));
}

Value endswith(const Value& text, std::span<const Value> bound)
{
    if (!bound[0].isString())
        throw JinjaError(JinjaError::Kind::runtime, "endswith() requires a string suffix");
    return Value(Platform::endsWithCharacters(utf8(text), utf8(bound[0])));
}

} // namespace Jinja::StringMethods
