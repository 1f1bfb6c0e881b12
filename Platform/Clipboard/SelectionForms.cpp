#include "Platform/Clipboard/SelectionForms.h"

#include <algorithm>
#include <array>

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
    const auto offered = [&](std::string_view target) { return std::ranges::find(targets, target) != targets.end(); };
    const auto textTarget = std::ranges::find_if(textTargets, offered);
    std::vector<SelectionForm> forms;
    for (const std::string& target : targets) {
        const std::string type = isTextTarget(target) ? std::string(plainText) : target;
        if (!isCopiedType(type) || std::ranges::find(forms, type, &SelectionForm::type) != forms.end())
            continue;
        // An owner may offer plain text under the MIME type's own name alone.
        const bool text = type == plainText && textTarget != textTargets.end();
        forms.push_back({type, text ? std::string(*textTarget) : target});
    }
    return forms;
}

std::string formBytes(const SelectionForm& form, std::string sent)
{
    if (form.type != plainText)
        return sent;
    if (sent.ends_with('\0'))
        sent.pop_back();
    return form.target == "UTF8_STRING" || !isTextTarget(form.target) ? sent : latin1ToUtf8(sent);
}

} // namespace Platform
