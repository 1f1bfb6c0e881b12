#pragma once

#include "App/Insertion/TextInserting.h"

#include <stop_token>

namespace QEL {

// Inserts text by pasting it through the clipboard, whose contents (every
// form: text, images, anything) come back once the applications pasted into
// have finished reading their texts, unless something else has been copied
// meanwhile. Callable from any thread; returns once the paste key is out, or
// the text has joined one the application has not asked for yet (see
// pasteThroughClipboard).
class PasteInserter : public TextInserting {
public:
    void insert(const std::string& text) override;
    bool insertUtterance(const UtteranceText& text, const SaidInto& saidInto) override;
    // Ends a wait for an application to finish reading an earlier text.
    void stopInserting() override;

private:
    std::stop_source stopping_;
};

} // namespace QEL
