#pragma once

// Drops every non-spacing mark (general category Mn: accents and the other
// combining marks that take no space of their own) and changes nothing else.
// A precomposed letter keeps its accent, so files put NFD or NFKD in front,
// and NFC or NFKC after it when they want composed text back.

#include "Hub/Config/Config.h"
#include "Platform/Text/CharacterSets.h"
#include "Platform/Text/UnicodeScalars.h"
#include "Tokenizers/Normalizers/Normalizer.h"

namespace Tokenizers {

class StripAccentsNormalizer : public Normalizer {
public:
    explicit StripAccentsNormalizer(const Hub::Config&) {}
    std::string normalize(std::string_view text) const override
    {
        if (Platform::isASCII(text))
            return std::string(text);
        return Platform::removing(text, Platform::CharacterSet::nonspacingMarks);
    }
};

} // namespace Tokenizers
