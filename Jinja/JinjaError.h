#pragma once

// The one error of the template language: what failed (its kind), the message,
// and for errors in the template's text or found while rendering it the
// character position they stand at, with its line and column.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace Jinja {

class JinjaError : public std::runtime_error {
public:
    enum class Kind { lexer, parser, runtime, syntax };

    // what() is the kind's prefix ("Lexer error: ", …) followed by the message.
    JinjaError(Kind kind, std::string message, std::optional<std::int64_t> position = std::nullopt);

    Kind kind() const { return kind_; }
    const std::string& message() const { return message_; }
    // Characters from the start of the text the lexer walked (the template
    // after its whitespace-control rewrites): where the fault lies, or the
    // start of the tag whose rendering failed.
    std::optional<std::int64_t> position() const { return position_; }
    // Where the position stands in the template as written, both counted from
    // 1, the column in characters; known once the error has left the template.
    std::optional<std::int64_t> line() const { return line_; }
    std::optional<std::int64_t> column() const { return column_; }

    // The same error at `position`; what() stays as it is.
    JinjaError at(std::int64_t position) const;
    // The same error with its position's line and column.
    JinjaError atLine(std::int64_t line, std::int64_t column) const;

private:
    Kind kind_;
    std::string message_;
    std::optional<std::int64_t> position_;
    std::optional<std::int64_t> line_;
    std::optional<std::int64_t> column_;
};

} // namespace Jinja
