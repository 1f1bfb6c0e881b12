#pragma once

#include "App/Processing/SaidInto.h"

#include <functional>
#include <string>

namespace QEL {

// An utterance's text as it is to be inserted. An inserter that asks for it
// again, having waited for the application to be ready for it, gets the texts
// that have come for the same window meanwhile along with it.
using UtteranceText = std::function<std::string()>;

// Puts text into the application that has the keyboard focus. Called from
// transcription worker threads; an empty text does nothing.
class TextInserting {
public:
    virtual ~TextInserting() = default;
    virtual void insert(const std::string& text) = 0;

    // Inserts `text` into the window its utterance was said into when its
    // turn comes, if keys reach that window then (or another window inside
    // its application window); otherwise it goes nowhere, and the log says so
    // (see SaidInto). Tells whether the text went in: its keys went out,
    // whatever the application made of them. This one inserts it with
    // insert(), wherever the focus is.
    virtual bool insertUtterance(const UtteranceText& text, const SaidInto& /*saidInto*/)
    {
        insert(text());
        return true;
    }

    // For the end of the program: an insertion under way stops as soon as it
    // can, and later ones do nothing. Callable from any thread.
    virtual void stopInserting() {}
};

} // namespace QEL
