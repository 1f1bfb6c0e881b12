#pragma once

#include <sys/types.h>

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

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

// The application window that text goes into: its top-level window, inside
// which an application moves the keyboard focus between windows of its own
// (GTK to a small focus window once it has handled the window manager's
// focus), and the process that made the window the focus is on, which tells
// it apart from a later window of another program that the X server gives the
// same number. Utterances continue one another there, whichever of its
// windows has the focus.
struct ApplicationWindow {
    std::optional<std::uint32_t> topLevel; // none when it cannot be told
    std::optional<pid_t> process;          // likewise
    auto operator<=>(const ApplicationWindow&) const = default;
};

// Where an utterance is inserted: in which recording, into which window (the
// one that had the keyboard focus, where its keys must go) and so into which
// application window.
struct InsertionPlace {
    std::uint64_t recording = 0;
    std::optional<std::uint32_t> window; // none when it cannot be told
    ApplicationWindow application;
    bool operator==(const InsertionPlace&) const = default;
};

// Keeps the utterances of a recording apart in the application windows they
// go to, as its text keeps them apart, by remembering what the latest
// insertion into each ended with: coming back to one continues there. A new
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
    // The last character of the recording's latest insertion into each.
    std::map<ApplicationWindow, std::string> endByWindow_;
};

} // namespace QEL
