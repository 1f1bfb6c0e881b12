#include "Jinja/Template.h"

#include "Jinja/JinjaError.h"
#include "Jinja/Runtime/Interpreter.h"
#include "Jinja/Syntax/BlockWhitespace.h"
#include "Jinja/Syntax/Lexer.h"
#include "Jinja/Syntax/Parser.h"
#include "Jinja/Syntax/SourceLocation.h"
#include "Jinja/Syntax/TreeHash.h"
#include "Jinja/Syntax/WhitespaceControl.h"

#include <string>

namespace Jinja {

namespace {

// The text the lexer walks: the written one after the options' rewrites and
// the whitespace control of the tags.
std::string walkedText(std::string_view text, const TemplateOptions& options)
{
    std::string source(text);
    if (options.lstripBlocks)
        source = stripBlockIndentation(source);
    if (options.trimBlocks)
        source = trimBlockLineFeeds(source);
    return applyWhitespaceControl(source);
}

// The error with the line and column of its position in `written`.
[[noreturn]] void rethrowWithLine(const JinjaError& error, std::string_view written, std::string_view walked)
{
    if (!error.position() || error.line())
        throw;
    const SourceLocation location = locate(written, walked, *error.position());
    throw error.atLine(location.line, location.column);
}

} // namespace

Template::Template(std::string_view text, Options options) : text_(text), options_(options)
{
    const std::string walked = walkedText(text, options);
    try {
        nodes_ = Parser::parse(Lexer::tokenizeVerbatim(walked));
    } catch (const JinjaError& error) {
        rethrowWithLine(error, text, walked);
    }
}

std::string Template::render(const Context& context, std::shared_ptr<Environment> environment) const
{
    if (!environment)
        environment = Environment::make();
    for (const auto& [name, value] : context)
        environment->set(name, value);
    try {
        return Interpreter::interpret(nodes_, *environment);
    } catch (const JinjaError& error) {
        rethrowWithLine(error, text_, walkedText(text_, options_));
    }
}

} // namespace Jinja

std::size_t std::hash<Jinja::Template>::operator()(const Jinja::Template& compiled) const
{
    return static_cast<std::size_t>(Jinja::seededHash(compiled.nodes(), 0));
}
