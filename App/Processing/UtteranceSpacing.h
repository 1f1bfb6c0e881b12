#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace QEL {

// What a recording's text puts between two of its utterances.
inline constexpr std::string_view utteranceSeparator = " ";

// A recording's text so far followed by its next utterance, as the history
// keeps it: with the separator between them where needsUtteranceSeparator()
// puts one, so that the history holds what a text field received.
std::string joinedUtterances(std::string_view earlier, std::string_view next);

// Whether `text`, inserted right after `earlier`, needs the separator in
// front: not when either is empty, when `earlier` ends in white space or a
// line break, or when `text` starts with white space or with a mark that
// closes up to the word before it (. , ; : ! ? and closing brackets and
// quotes).
bool needsUtteranceSeparator(std::string_view earlier, std::string_view text);

// Where an utterance is inserted: in which recording, and into which window,
// which the process that made it tells apart from a later window of another
// program that the X server gives the same number.
struct InsertionPlace {
    std::uint64_t recording = 0;
    std::optional<std::uint32_t> window; // none when it cannot be told
    std::optional<pid_t> process;        // likewise
    bool operator==(const InsertionPlace&) const = default;
};

// Keeps the utterances of a recording apart in the windows they go to, as its
// text keeps them apart, by remembering what the latest insertion into each
// window ended with: coming back to a window continues there. A new
// recording starts afresh everywhere.
class UtteranceSpacing {
public:
    // `text` as it is to be inserted at `place`: with the separator in front
    // when it continues the recording's latest insertion into that window.
    std::string spaced(std::string_view text, const InsertionPlace& place) const;

    // `text` went in at `place`: an utterance, or what a voice command typed
    // (a line break or a mark), or an empty text when what is before the
    // cursor is not known afterwards, so that the next utterance starts
    // afresh. It becomes the latest there.
    void typed(std::string_view text, const InsertionPlace& place);

private:
    std::uint64_t recording_ = 0;
    // By window and its process: the last character of the recording's
    // latest insertion there.
    std::map<std::pair<std::optional<std::uint32_t>, std::optional<pid_t>>, std::string> endByWindow_;
};

} // namespace QEL
