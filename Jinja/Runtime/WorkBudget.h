#pragma once

// The work one rendering may do, so that a short template can neither keep its
// caller busy for hours nor take gigabytes of memory: every evaluation step
// and every loop item spends a unit, and so does what a step reads and what it
// makes, by its size. Once the budget is spent the rendering fails with the
// runtime error "Template rendering exceeded its work limit". Outside a
// rendering nothing is counted.
//
// The rates: one unit for each element of an array or entry of an object that
// a step makes or reads, one for each text it makes, and one for each 16 bytes
// of text it makes or reads. Reading an element (a comparison, a test, a copy
// of a value) or 16 bytes of text (cut into characters, case-mapped,
// normalised, searched or hashed) takes about as long as a step of evaluation,
// so a unit stands for about the same time whatever a template spends it on;
// and reading costs as much as making, since a template can read one large
// value again and again at the cost of a step. Everything a rendering holds it
// made, so the budget bounds its memory too: at most 160 MB of text, or ten
// million elements, and half that for texts made from texts that were read.

#include "Jinja/Runtime/Value.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace Jinja {

// Published chat templates spend about a thousand units on a conversation of
// ten messages, up to a million on two thousand messages of a kilobyte and up
// to three million on two messages of 3 MB, close to the 8 MB their tokenizers
// render at most; ten million is a few seconds of work, past any of them, and
// still ends a runaway template before its caller gives up waiting.
inline constexpr std::int64_t renderingWorkLimit = 10'000'000;

class WorkBudget {
public:
    // The rendering on this thread spends from a budget of `limit` units until
    // this is destroyed, and never more than a budget around it has left: what
    // it spends is spent from that one too.
    explicit WorkBudget(std::int64_t limit = renderingWorkLimit);
    ~WorkBudget();
    WorkBudget(const WorkBudget&) = delete;
    WorkBudget& operator=(const WorkBudget&) = delete;

    static void spend(std::int64_t units)
    {
        left_ -= units;
        if (left_ < 0)
            exceeded();
    }
    // Bytes of text read, or added to a text that is being made. Fewer bytes
    // than a unit's cost nothing, and touch no counter on the hot paths of
    // comparing and hashing short texts.
    static void spendOnBytes(std::size_t bytes)
    {
        if (bytes >> bytesPerUnitShift != 0)
            spend(static_cast<std::int64_t>(bytes >> bytesPerUnitShift));
    }
    // A text of `bytes` made: its storage and its bytes.
    static void spendOnText(std::size_t bytes) { spend(1 + static_cast<std::int64_t>(bytes >> bytesPerUnitShift)); }
    // What a step that goes through `read` once costs: the bytes of a text,
    // the elements of an array or the entries of an object, not what they hold.
    static void spendReading(const Value& read);
    // What a string method is given, each value charged as read.
    static void spendReading(std::span<const Value> arguments, const KeywordArguments& keywordArguments);
    // Ends the rendering here when its budget is spent: for the places that
    // turn a failure into a result, so that they do not go on working once
    // the budget has run out.
    static void checkLeft()
    {
        if (left_ < 0)
            exceeded();
    }

private:
    static constexpr int bytesPerUnitShift = 4;

    [[noreturn]] static void exceeded();

    // Outside any rendering, far more than any thread could spend.
    static inline thread_local std::int64_t left_ = INT64_MAX;
    std::int64_t outer_;
    std::int64_t granted_;
};

} // namespace Jinja
