#include "Platform/Clipboard/SelectionForms.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace Platform {

namespace {

// The targets of plain text, in the order they are preferred: the one in
// UTF-8 first.
constexpr std::array<std::string_view, 3> textTargets{"UTF8_STRING", "STRING", "TEXT"};

constexpr std::string_view plainText = "text/plain";

bool isTextTarget(std::string_view target)
{
    return std::ranges::find(textTargets, target) != textTargets.end();
}

std::string latin1ToUtf8(std::string_view latin1)
{
    std::string utf8;
    utf8.reserve(latin1.size());
    for (const char byte : latin1) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x80) {
            utf8 += byte;
        } else {
            utf8 += static_cast<char>(0xc0 | (code >> 6));
            utf8 += static_cast<char>(0x80 | (code & 0x3f));
        }
    }
    return utf8;
}

} // namespace

bool isCopiedType(std::string_view type)
{
    return type.find('/') != std::string_view::npos && type != "application/x-qt-image";
}

std::vector<SelectionForm> selectionForms(const std::vector<std::string>& targets)
{
    auto textTarget = textTargets.end();
    for (const std::string& target : targets)
        textTarget = std::min(textTarget, std::ranges::find(textTargets, target));
    // The types listed so far: an owner may offer thousands.
    std::unordered_set<std::string_view> listed;
    std::vector<SelectionForm> forms;
    for (const std::string& target : targets) {
        const std::string_view type = isTextTarget(target) ? plainText : std::string_view(target);
        if (!isCopiedType(type) || !listed.insert(type).second)
            continue;
        // An owner may offer plain text under the MIME type's own name alone.
        const bool text = type == plainText && textTarget != textTargets.end();
        forms.push_back({std::string(type), std::string(text ? *textTarget : std::string_view(target))});
    }
    return forms;
}

std::string formBytes(const SelectionForm& form, std::string sent)
{
    if (form.type != plainText)
        return sent;
    if (sent.ends_with('\0'))
        sent.pop_back();
    // Returned as it is, not through a conditional expression, which would
    // copy it.
    if (form.target == "UTF8_STRING" || !isTextTarget(form.target))
        return sent;
    return latin1ToUtf8(sent);
}

} // namespace Platform
