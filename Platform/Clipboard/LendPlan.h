#pragma once

#include "Platform/Clipboard/Clipboard.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace Platform {

// What a loan is to do in each selection, planned on the main thread before
// it is made (see ClipboardLoan::plan()): leave the lent text an earlier loan
// put there; take the selection back from a copy of a lent text that another
// client keeps there, whose saved contents stay as they are; or save what the
// selection holds and take it. What this process holds is saved when the
// plan is made; what another application holds is read by readElsewhere().
class LendPlan {
public:
    // What another application holding a selection did not hand over when
    // it was read; it is given up.
    struct GivenUp {
        Selection selection;
        std::vector<std::string> forms = {};    // not sent in time
        std::vector<std::string> tooLarge = {}; // larger than what a read keeps
        bool formsUnknown = false;              // it did not even tell what forms it has
        // Why the read failed, where it did: then nothing of it is kept.
        std::optional<std::string> failure = std::nullopt;
    };

    // Whether readElsewhere() has anything to read.
    bool readsElsewhere() const;

    // Reads what other applications hold in the selections to be saved, on
    // connections of its own, at most selectionReadLimit each, whatever they
    // answer, and no further once `stop` is asked for; tells what they did
    // not send. Not on the main thread (see readSelection()).
    std::vector<GivenUp> readElsewhere(std::stop_token stop = {});

private:
    friend class LoanOffice;

    struct Step {
        enum class Kind { keep, takeBack, save };
        Selection selection;
        Kind kind;
        // For saving: the server's time when the plan was made, which the
        // selection is read and taken as of (a moment before it), and what
        // the selection holds, none until read.
        std::uint32_t moment = 0;
        std::optional<std::vector<ClipboardItem>> contents;
    };

    std::vector<Step> steps_;
};

} // namespace Platform
