#include "Platform/Text/CharacterProperties.h"

#include <unicode/uchar.h>

namespace Platform {

bool isWhiteSpace(char32_t codePoint)
{
    return u_isUWhiteSpace(static_cast<UChar32>(codePoint));
}

bool isAlphabetic(char32_t codePoint)
{
    return u_isUAlphabetic(static_cast<UChar32>(codePoint));
}

bool hasNumericType(char32_t codePoint)
{
    return u_getIntPropertyValue(static_cast<UChar32>(codePoint), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isLetter(char32_t codePoint)
{
    return (U_MASK(u_charType(static_cast<UChar32>(codePoint))) & U_GC_L_MASK) != 0;
}

bool isNumber(char32_t codePoint)
{
    return (U_MASK(u_charType(static_cast<UChar32>(codePoint))) & U_GC_N_MASK) != 0;
}

bool isClosingPunctuation(char32_t codePoint)
{
    return (U_MASK(u_charType(static_cast<UChar32>(codePoint))) & (U_GC_PE_MASK | U_GC_PF_MASK)) != 0;
}

} // namespace Platform
