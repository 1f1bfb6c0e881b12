#include "Platform/Clipboard/LendPlan.h"

#include "Platform/Clipboard/SelectionReader.h"
#include "Platform/Desktop/X11Connection.h"

#include <algorithm>

namespace Platform {

bool LendPlan::readsElsewhere() const
{
    return std::any_of(steps_.begin(), steps_.end(),
                       [](const Step& step) { return step.kind == Step::Kind::save && !step.contents; });
}

std::vector<LendPlan::GivenUp> LendPlan::readElsewhere()
{
    std::vector<GivenUp> givenUp;
    for (Step& step : steps_) {
        if (step.kind != Step::Kind::save || step.contents)
            continue;
        SelectionRead read;
        try {
            read = readSelection(step.selection, step.moment - 1);
        } catch (const X11Unavailable&) {
            read.formsUnknown = true;
        }
        step.contents = std::move(read.items);
        if (read.formsUnknown || !read.givenUp.empty())
            givenUp.push_back({step.selection, std::move(read.givenUp), read.formsUnknown});
    }
    return givenUp;
}

} // namespace Platform
