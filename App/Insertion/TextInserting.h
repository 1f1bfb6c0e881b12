#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace QEL {

// An utterance's text as it reads in a window (none: the window cannot be
// told), where what goes in front of it depends on what the window holds.
using TextForWindow = std::function<std::string(std::optional<std::uint32_t> window)>;

// Puts text into the application that has the keyboard focus. Called from
// transcription worker threads; an empty text does nothing.
class TextInserting {
public:
    virtual ~TextInserting() = default;
    virtual void insert(const std::string& text) = 0;

    // Inserts the text `textFor` gives for the window it goes to, `window`
    // (the active one), and tells which window that was. An inserter that
    // learns only later where its keys go asks for the text of that window.
    virtual std::optional<std::uint32_t> insertUtterance(const TextForWindow& textFor,
                                                         std::optional<std::uint32_t> window)
    {
        insert(textFor(window));
        return window;
    }

    // For the end of the program: an insertion under way stops as soon as it
    // can, and later ones do nothing. Callable from any thread.
    virtual void stopInserting() {}
};

} // namespace QEL
