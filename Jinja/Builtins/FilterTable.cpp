#include "Jinja/Builtins/Filters/Filters.h"
#include "Jinja/Runtime/WorkBudget.h"

namespace Jinja::Filters {

namespace {

void chargeReading(const Value& argument, Reading reading)
{
    if (reading == Reading::everything || (reading == Reading::texts && argument.isString()))
        WorkBudget::spendReading(argument);
}

} // namespace

const std::unordered_map<String, Function>& builtIn()
{
    static const std::unordered_map<String, Function> table = [] {
        Table filters;
        addBasicFilters(filters);
        addNumberFilters(filters);
        addTextFilters(filters);
        addCollectionFilters(filters);
        addSelectionFilters(filters);
        addMarkupFilters(filters);
        addSortingFilters(filters);
        addFormattingFilters(filters);
        return filters;
    }();
    return table;
}

Prologue begin(std::span<const Value> arguments, const KeywordArguments& keywordArguments, const Signature& signature)
{
    Prologue prologue;
    if (arguments.empty() && signature.withoutInput) {
        prologue.result = signature.withoutInput();
        return prologue;
    }
    prologue.input = arguments.empty() ? Value::undefined() : arguments.front();
    if (signature.accepts && !signature.accepts(prologue.input)) {
        prologue.result = signature.refused(prologue.input);
        return prologue;
    }
    for (const Value& argument : arguments)
        chargeReading(argument, signature.reading);
    for (const Value& argument : keywordArguments.values())
        chargeReading(argument, signature.reading);
    prologue.bound = resolveCallArguments(arguments.empty() ? arguments : arguments.subspan(1), keywordArguments,
                                          signature.parameters);
    return prologue;
}

} // namespace Jinja::Filters
