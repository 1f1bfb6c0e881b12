#pragma once

// Classes of code points that the tokenizer stages test, and the rewrites
// built on them. The stages take text code point by code point, as the
// vocabularies of tokenizer files are made.

#include <string>
#include <string_view>

namespace Tokenizers {

// Whether the code point (its UTF-8 bytes) has the Unicode White_Space
// property, line breaks included.
bool isWhiteSpaceCharacter(std::string_view codePoint);

// CJK ideographs of the unified and compatibility blocks, the ones BERT-style
// vocabularies hold as words of their own.
bool isChineseCharacter(char32_t codePoint);
// The text with a space on either side of each CJK ideograph.
std::string spacedChineseCharacters(std::string_view text);

// The text without its accents and other non-spacing marks, letter case kept:
// its canonical decomposition without the marks, never composed again, so a
// Hangul syllable stays as the letters it decomposes into.
std::string strippingAccents(std::string_view text);

} // namespace Tokenizers
