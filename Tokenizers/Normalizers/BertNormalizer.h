#pragma once

// The clean-up that BERT-style vocabularies expect, code point by code point,
// each step switched by its key: "cleanText" (NUL, the replacement character
// and the invisible code points of the Unicode "C" categories go, white space,
// tab and line breaks included, becomes a space), "handleChineseChars" (spaces
// around each CJK ideograph), "stripAccents" (canonical decomposition, then
// every non-spacing mark goes; it follows "lowercase" when absent) and
// "lowercase". All default to true.

#include "Hub/Config/Config.h"
#include "Tokenizers/Normalizers/Normalizer.h"

namespace Tokenizers {

class BertNormalizer : public Normalizer {
public:
    explicit BertNormalizer(const Hub::Config& config);
    std::string normalize(std::string_view text) const override;

private:
    bool shouldCleanText_;
    bool shouldHandleChineseChars_;
    bool shouldStripAccents_;
    bool shouldLowercase_;
};

} // namespace Tokenizers
