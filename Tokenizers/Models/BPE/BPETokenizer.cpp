#include "Tokenizers/Models/BPE/BPETokenizer.h"

#include "Platform/Text/Format.h"
#include "Tokenizers/ConfigurationError.h"
#include "Tokenizers/Models/BPE/MergeLoop.h"
#include "Tokenizers/StageConfig.h"
#include "Tokenizers/TokenizerError.h"

namespace Tokenizers {
namespace {

std::vector<std::vector<std::string>> requiredMerges(const Hub::Config& model)
{
    std::optional<std::vector<std::vector<std::string>>> merges =
        BPETokenizer::mergesFromConfig(model.member("merges"));
    if (!merges)
        throw ConfigurationError("BPETokenizer requires merges", {"model", "merges"});
    return std::move(*merges);
}

// A merges entry written as one string: its pieces between single spaces,
// empty pieces kept.
std::vector<std::string> splitAtSpaces(std::string_view text)
{
    std::vector<std::string> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t space = text.find(' ', start);
        pieces.emplace_back(text.substr(start, space == std::string_view::npos ? space : space - start));
        if (space == std::string_view::npos)
            return pieces;
        start = space + 1;
    }
}

// Only a JSON true sets the flag.
bool ignoresMerges(const Hub::Config& model)
{
    const Hub::Config flag = model.member("ignoreMerges");
    return flag.value().kind() == Hub::Config::Data::Case::boolean && *flag.boolean();
}

} // namespace

BPETokenizer::BPETokenizer(const Hub::Config& tokenizerConfig, const Hub::Config& tokenizerData,
                           const AddedTokenIds& addedTokens)
    : BPETokenizer(tokenizerConfig, read(tokenizerData, addedTokens))
{
}

BPETokenizer::BPETokenizer(const Hub::Config& tokenizerConfig, Parts parts)
    : VocabularyModel(std::move(parts.tokensToIds), tokenContent(tokenizerConfig.member("bosToken")),
                      tokenContent(tokenizerConfig.member("eosToken")),
                      tokenContent(tokenizerConfig.member("unkToken")),
                      tokenizerConfig.member("fuseUnk").boolean(false)),
      bpeRanks_(std::move(parts.ranks)), ignoreMerges_(parts.ignoreMerges)
{
}

BPETokenizer::Parts BPETokenizer::read(const Hub::Config& tokenizerData, const AddedTokenIds& addedTokens)
{
    const Hub::Config model = tokenizerData.member("model");
    Parts parts{MergeRanks(requiredMerges(model)), {}, ignoresMerges(model)};
    const Hub::Config vocab = model.member("vocab");
    const auto* entries = std::get_if<std::shared_ptr<const Hub::Config::Dictionary>>(&vocab.value().storage());
    if (!entries)
        throw TokenizerError::missingVocab();
    parts.tokensToIds.reserve((*entries)->size() + addedTokens.size());
    for (const auto& [key, value] : **entries)
        if (const std::optional<int> id = tokenId(value))
            parts.tokensToIds[key.string()] = *id;
    for (const auto& [text, id] : addedTokens)
        parts.tokensToIds[text] = id;
    return parts;
}

std::optional<std::vector<std::vector<std::string>>> BPETokenizer::mergesFromConfig(const Hub::Config& merges)
{
    // Read where it lies: a copy of tens of thousands of entries was a tenth
    // of building the tokenizer.
    const auto* elements = std::get_if<std::shared_ptr<const Hub::Config::Array>>(&merges.value().storage());
    if (!elements)
        return std::nullopt;
    std::vector<std::vector<std::string>> entries;
    entries.reserve((*elements)->size());
    for (const Hub::Config& element : **elements) {
        if (std::optional<std::vector<std::string>> pieces = element.get<std::vector<std::string>>())
            entries.push_back(std::move(*pieces));
        else if (const std::optional<std::string> text = element.string())
            entries.push_back(splitAtSpaces(*text));
    }
    return entries;
}

std::vector<std::string> BPETokenizer::hexaEncode(std::string_view text)
{
    std::vector<std::string> tokens;
    tokens.reserve(text.size());
    for (char byte : text)
        tokens.push_back(Platform::formatted("<0x%02X>", static_cast<unsigned>(static_cast<unsigned char>(byte))));
    return tokens;
}

std::vector<std::string> BPETokenizer::bpe(std::string_view token) const
{
    const std::vector<std::string_view> pieces = mergedPieces(token, bpeRanks_);
    return {pieces.begin(), pieces.end()};
}

bool BPETokenizer::isKnown(std::string_view piece) const
{
    const std::optional<int> id = vocabulary()->id(piece);
    return id && id != unknownTokenId();
}

std::vector<std::string> BPETokenizer::tokenize(std::string_view text) const
{
    if (ignoreMerges_ && isKnown(text))
        return {std::string(text)};
    if (const std::vector<std::string>* tokens = words_->find(text))
        return *tokens;
    std::vector<std::string> tokens = merged(text);
    words_->remember(text, tokens);
    return tokens;
}

std::vector<std::string> BPETokenizer::merged(std::string_view text) const
{
    std::vector<std::string> tokens;
    for (std::string_view piece : mergedPieces(text, bpeRanks_)) {
        if (isKnown(piece)) {
            tokens.emplace_back(piece);
        } else {
            std::vector<std::string> bytes = hexaEncode(piece);
            tokens.insert(tokens.end(), std::make_move_iterator(bytes.begin()), std::make_move_iterator(bytes.end()));
        }
    }
    return tokens;
}

} // namespace Tokenizers
