#pragma once

// The work one rendering may do, so that a short template cannot keep its
// caller busy for hours: every evaluation step and every loop item spends a
// unit, and so does every element and every 32 bytes of text a step makes.
// Once the budget is spent the rendering fails with the runtime error
// "Template rendering exceeded its work limit". Outside a rendering nothing is
// counted.

#include <cstdint>

namespace Jinja {

class Value;

// Published chat templates spend a few thousand units on a conversation of
// ten messages and well under a million on thousands of messages; ten million
// is a few seconds of work, far past any of them, and still ends a runaway
// template before its caller gives up waiting.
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
    // What making `made` cost beyond its step: its text or its elements.
    static void spendOn(const Value& made);

private:
    [[noreturn]] static void exceeded();

    // Outside any rendering, far more than any thread could spend.
    static inline thread_local std::int64_t left_ = INT64_MAX;
    std::int64_t outer_;
    std::int64_t granted_;
};

} // namespace Jinja
