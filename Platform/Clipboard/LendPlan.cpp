#include "Platform/Clipboard/LendPlan.h"

#include "Platform/Clipboard/SelectionReader.h"

#include <algorithm>
#include <exception>

namespace Platform {

bool LendPlan::readsElsewhere() const
{
    return std::any_of(steps_.begin(), steps_.end(),
                       [](const Step& step) { return step.kind == Step::Kind::save && !step.contents; });
}

std::vector<LendPlan::GivenUp> LendPlan::readElsewhere(std::stop_token stop)
{
    std::vector<GivenUp> givenUp;
    for (Step& step : steps_) {
        if (step.kind != Step::Kind::save || step.contents)
            continue;
        SelectionRead read;
        try {
            read = readSelection(step.selection, step.moment - 1, stop);
        } catch (const std::exception& error) {
            // The text is lent all the same.
            step.contents.emplace();
            givenUp.push_back({.selection = step.selection, .failure = error.what()});
            continue;
        }
        step.contents = std::move(read.items);
        if (read.formsUnknown || !read.givenUp.empty() || !read.tooLarge.empty())
            givenUp.push_back({.selection = step.selection,
                               .forms = std::move(read.givenUp),
                               .tooLarge = std::move(read.tooLarge),
                               .formsUnknown = read.formsUnknown});
    }
    return givenUp;
}

} // namespace Platform
