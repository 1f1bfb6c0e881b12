#include "Jinja/Runtime/WorkBudget.h"

#include "Jinja/JinjaError.h"
#include "Jinja/Runtime/Value.h"

#include <algorithm>

namespace Jinja {

namespace {

// A text is hashed whole when it is made: 32 of its bytes cost about as much
// as one evaluation step.
constexpr int bytesPerUnitShift = 5;

} // namespace

WorkBudget::WorkBudget(std::int64_t limit) : outer_(left_), granted_(std::min(limit, left_))
{
    left_ = granted_;
}

WorkBudget::~WorkBudget()
{
    left_ = outer_ - (granted_ - left_);
}

void WorkBudget::spendOn(const Value& made)
{
    if (made.isString())
        spend(static_cast<std::int64_t>(made.asString().utf8().size() >> bytesPerUnitShift));
    else if (made.isArray())
        spend(static_cast<std::int64_t>(made.asArray().size()));
    else if (made.isObject())
        spend(static_cast<std::int64_t>(made.asObject().size()));
}

void WorkBudget::exceeded()
{
    throw JinjaError(JinjaError::Kind::runtime, "Template rendering exceeded its work limit");
}

} // namespace Jinja
