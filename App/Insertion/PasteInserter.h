#pragma once

#include "App/Insertion/TextInserting.h"

#include <stop_token>

namespace QEL {

// Inserts text by pasting it through the clipboard, whose contents (every
// form: text, images, anything) come back 0.15 s after the application has
// read the text, unless something else has been copied meanwhile. Callable
// from any thread; returns once the application has read the text (see
// pasteThroughClipboard for one that does not).
class PasteInserter : public TextInserting {
public:
    void insert(const std::string& text) override;
    // Ends the wait for the application to read the text.
    void stopInserting() override;

private:
    std::stop_source stopping_;
};

} // namespace QEL
