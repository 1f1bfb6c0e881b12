#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace QEL {

// What a recording's text puts between two of its utterances.
inline constexpr std::string_view utteranceSeparator = " ";

// A recording's text so far followed by its next utterance, as the history
// keeps it: the separator between them unless the earlier text is empty.
std::string joinedUtterances(std::string_view earlier, std::string_view next);

// Whether `text`, inserted right after `earlier`, needs the separator in
// front: not when either is empty, when `earlier` ends in white space or a
// line break, or when `text` starts with white space or with a mark that
// closes up to the word before it (. , ; : ! ? and closing brackets and
// quotes).
bool needsUtteranceSeparator(std::string_view earlier, std::string_view text);

// Where an utterance is inserted: in which recording, and into which window.
struct InsertionPlace {
    std::uint64_t recording = 0;
    std::optional<std::uint32_t> window; // none when it cannot be told
    bool operator==(const InsertionPlace&) const = default;
};

// Keeps the utterances of a recording apart in the window they go to, as its
// text keeps them apart, by remembering what the latest insertion ended with
// and where it went. A new recording, or another window, starts afresh.
class UtteranceSpacing {
public:
    // `text` as it is to be inserted at `place`: with the separator in front
    // when it continues the latest insertion there. It becomes the latest.
    std::string spaced(std::string_view text, const InsertionPlace& place);

    // Something else typed `text` at `place` (a voice command's line break or
    // mark); an empty text when what is before the cursor is not known
    // afterwards, so that the next utterance starts afresh.
    void typed(std::string_view text, const InsertionPlace& place);

private:
    std::optional<InsertionPlace> place_;
    std::string end_; // the last character of the latest insertion
};

} // namespace QEL
