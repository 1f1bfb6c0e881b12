#include "Tokenizers/Models/WordPiece/WordpieceTokenizer.h"

#include "Platform/Text/UnicodeScalars.h"

namespace Tokenizers {

WordpieceTokenizer::WordpieceTokenizer(std::shared_ptr<const VocabularyTable> vocab) : vocab_(std::move(vocab)) {}

std::vector<std::string> WordpieceTokenizer::tokenize(std::string_view word) const
{
    // Byte offsets of the code point boundaries, so that a piece is a view.
    std::vector<std::size_t> boundaries;
    boundaries.reserve(word.size() + 1);
    for (std::size_t offset = 0; offset < word.size(); offset = Platform::nextCodePointBoundary(word, offset)) {
        if (boundaries.size() == maxInputCharsPerWord)
            return {std::string(unkToken)};
        boundaries.push_back(offset);
    }
    boundaries.push_back(word.size());
    const std::size_t count = boundaries.size() - 1;

    std::vector<std::string> pieces;
    std::string candidate;
    for (std::size_t start = 0; start < count;) {
        std::size_t end = count;
        for (;; --end) {
            if (end == start)
                return {std::string(unkToken)};
            candidate = start > 0 ? "##" : "";
            candidate += word.substr(boundaries[start], boundaries[end] - boundaries[start]);
            if (vocab_->contains(candidate))
                break;
        }
        pieces.push_back(std::move(candidate));
        start = end;
    }
    return pieces;
}

} // namespace Tokenizers
