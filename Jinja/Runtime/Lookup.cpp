#include "Jinja/Builtins/Filters/Filters.h"
#include "Jinja/Builtins/Tests.h"
#include "Jinja/JinjaError.h"
#include "Jinja/Runtime/Interpreter.h"
#include "Jinja/Runtime/Nesting.h"
#include "Jinja/Runtime/WorkBudget.h"

namespace Jinja::Interpreter {

namespace {

// A function variable of that name hides the built-in; a variable of any other kind does not.
std::optional<Value> functionVariable(const String& name, const Scope& scope)
{
    Value variable = (*scope)[name];
    if (variable.isFunction())
        return variable;
    return std::nullopt;
}

} // namespace

Value applyFilter(const String& name, std::span<const Value> arguments, const KeywordArguments& keywordArguments,
                  const Scope& scope)
{
    if (const auto variable = functionVariable(name, scope))
        return call(*variable, arguments, keywordArguments, scope);
    const auto& filters = Filters::builtIn();
    const auto filter = filters.find(name);
    if (filter == filters.end())
        throw JinjaError(JinjaError::Kind::runtime, "Unknown filter: " + name.utf8());
    // A step of its own, as `map` applies one to each element; the filter
    // charges what it reads of its arguments.
    WorkBudget::spend(1);
    const NestingGuard nesting(NestingGuard::Kind::call);
    return filter->second(arguments, keywordArguments, scope);
}

bool evaluateTest(const String& name, std::span<const Value> arguments, const Scope& scope)
{
    if (const auto variable = functionVariable(name, scope)) {
        const Value result = call(*variable, arguments, {}, scope);
        return result.isBoolean() ? result.asBoolean() : result.isTruthy();
    }
    const auto& tests = Tests::builtIn();
    const auto test = tests.find(name);
    if (test == tests.end())
        throw JinjaError(JinjaError::Kind::runtime, "Unknown test: " + name.utf8());
    // A step of its own, as `select` applies one to each element; the tests
    // that read a text or a list whole charge it themselves.
    WorkBudget::spend(1);
    return test->second(arguments, {}, scope);
}

} // namespace Jinja::Interpreter
