#include "Jinja/Runtime/ErrorText.h"
#include "Jinja/Runtime/Limits.h"
#include "Jinja/Runtime/NumberText.h"
#include "Jinja/Runtime/Value.h"

namespace Jinja {

namespace {

// How much of a value an error message quotes: enough to recognise it, while
// a failure on a value of many megabytes still gives a message of one line.
constexpr std::size_t quotedBytes = 300;

// Containers check the text's size as it grows: an array may hold the same
// large string many times over. Past `enough` bytes the rest is left out.
void appendDescription(const Value& value, std::string& text, std::size_t enough);

// Strings inside arrays are quoted, at any depth; nothing is escaped.
void appendElement(const Value& element, std::string& text, std::size_t enough)
{
    if (element.isString()) {
        text += '\'';
        text.append(element.asString().utf8(), 0, enough);
        text += '\'';
    } else {
        appendDescription(element, text, enough);
    }
}

void appendDescription(const Value& value, std::string& text, std::size_t enough)
{
    if (value.isString()) {
        text.append(value.asString().utf8(), 0, enough);
    } else if (value.isArray()) {
        text += '[';
        bool first = true;
        for (const Value& element : value.asArray()) {
            checkStringSize(text.size());
            if (text.size() > enough)
                break;
            if (!first)
                text += ", ";
            first = false;
            appendElement(element, text, enough);
        }
        text += ']';
    } else if (value.isObject()) {
        text += '{';
        bool first = true;
        for (const auto& [key, member] : value.asObject()) {
            checkStringSize(text.size());
            if (text.size() > enough)
                break;
            if (!first)
                text += ", ";
            first = false;
            text += key.utf8();
            text += ": ";
            appendDescription(member, text, enough);
        }
        text += '}';
    } else if (value.isBoolean()) {
        text += value.asBoolean() ? "true" : "false";
    } else if (value.isInt()) {
        text += std::to_string(value.asInt());
    } else if (value.isDouble()) {
        text += doubleText(value.asDouble());
    } else if (value.isFunction()) {
        text += "[Function]";
    } else if (value.isMacro()) {
        text += "[Macro " + value.asMacro().name.utf8() + "]";
    }
}

} // namespace

std::string Value::description() const
{
    if (isString())
        return asString().utf8();
    std::string text;
    appendDescription(*this, text, std::string::npos);
    return text;
}

std::string quotedInError(const Value& value)
{
    std::string text;
    // One byte more than is quoted tells whether anything was left out.
    appendDescription(value, text, quotedBytes + 1);
    if (text.size() <= quotedBytes)
        return text;
    // Cut at the start of a character, never inside one.
    std::size_t end = quotedBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text + "…";
}

} // namespace Jinja
