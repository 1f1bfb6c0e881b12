#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Whether a MIME type that a selection offers is part of what the user copied,
// to be saved and given back: the names of the selection protocol itself
// (TARGETS, TIMESTAMP, ...) are no MIME types, and Qt offers every image under
// a type of its own too, made from the image's types, which are saved anyway.
bool isCopiedType(std::string_view type);

// One form of what a selection holds: its MIME type, and the target its
// owner is asked for to send it.
struct SelectionForm {
    std::string type;
    std::string target;
    bool operator==(const SelectionForm&) const = default;
};

// The forms that an owner's targets (its answer to TARGETS, by name, in its
// order) stand for, as Qt lists them: each copied type once, where its first
// target stands. UTF8_STRING, STRING and TEXT are all plain text, which is
// asked for as the first of those three offered; a target whose name is a
// MIME type is that type.
std::vector<SelectionForm> selectionForms(const std::vector<std::string>& targets);

// The bytes of `form` as Qt hands them out, from those its owner sent: plain
// text in UTF-8 (STRING and TEXT come in Latin-1) without the one NUL byte
// that some owners end it with; any other form as sent.
std::string formBytes(const SelectionForm& form, std::string sent);

} // namespace Platform
