#include "Jinja/Runtime/WorkBudget.h"

#include "Jinja/JinjaError.h"
#include "Jinja/Runtime/Value.h"

#include <algorithm>

namespace Jinja {

WorkBudget::WorkBudget(std::int64_t limit) : outer_(left_), granted_(std::min(limit, left_))
{
    left_ = granted_;
}

WorkBudget::~WorkBudget()
{
    left_ = outer_ - (granted_ - left_);
}

void WorkBudget::spendReading(const Value& read)
{
    if (read.isString())
        spendOnBytes(read.asString().utf8().size());
    else if (read.isArray())
        spend(static_cast<std::int64_t>(read.asArray().size()));
    else if (read.isObject())
        spend(static_cast<std::int64_t>(read.asObject().size()));
}

void WorkBudget::spendReading(std::span<const Value> arguments, const KeywordArguments& keywordArguments)
{
    for (const Value& argument : arguments)
        spendReading(argument);
    for (const Value& argument : keywordArguments.values())
        spendReading(argument);
}

void WorkBudget::exceeded()
{
    throw JinjaError(JinjaError::Kind::runtime, "Template rendering exceeded its work limit");
}

} // namespace Jinja
