#include "Tokenizers/Models/BPE/BPETokenizer.h"

#include "Platform/Text/Format.h"
#include "Tokenizers/ConfigurationError.h"
#include "Tokenizers/Models/BPE/MergeLoop.h"
#include "Tokenizers/StageConfig.h"
#include "Tokenizers/TokenizerError.h"

namespace Tokenizers {
namespace {

// A merges entry written as one string: its pieces between single spaces,
// empty pieces kept.
void splitAtSpaces(std::string_view text, std::vector<std::string>& pieces)
{
    for (std::size_t start = 0;;) {
        const std::size_t space = text.find(' ', start);
        pieces.emplace_back(text.substr(start, space == std::string_view::npos ? space : space - start));
        if (space == std::string_view::npos)
            return;
        start = space + 1;
    }
}

// Hands the pieces of each entry of a merges list to `take`, in order: a
// string's pieces between its spaces, an array's strings; entries of other
// kinds are no entries. Reads the list where it lies: a copy of tens of
// thousands of entries was a tenth of building the tokenizer. False when
// the value is no array.
template <class Take>
bool forEachMergesEntry(const Hub::Config& merges, Take&& take)
{
    const auto* elements = std::get_if<std::shared_ptr<const Hub::Config::Array>>(&merges.value().storage());
    if (!elements)
        return false;
    std::vector<std::string> pieces;
    for (const Hub::Config& element : **elements) {
        pieces.clear();
        if (const auto* parts = std::get_if<std::shared_ptr<const Hub::Config::Array>>(&element.value().storage())) {
            for (const Hub::Config& part : **parts)
                if (std::optional<std::string> text = part.string())
                    pieces.push_back(std::move(*text));
        } else if (const std::optional<std::string> text = element.string()) {
            splitAtSpaces(*text, pieces);
        } else {
            continue;
        }
        take(std::span<const std::string>(pieces));
    }
    return true;
}

MergeRanks requiredMerges(const Hub::Config& model)
{
    const Hub::Config merges = model.member("merges");
    MergeRanks::Builder ranks;
    if (const auto* elements = std::get_if<std::shared_ptr<const Hub::Config::Array>>(&merges.value().storage()))
        ranks.reserve((*elements)->size());
    if (!forEachMergesEntry(merges, [&ranks](std::span<const std::string> pieces) { ranks.append(pieces); }))
        throw ConfigurationError("BPETokenizer requires merges", {"model", "merges"});
    return MergeRanks(std::move(ranks));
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
    : VocabularyModel(VocabularyTable(std::move(parts.tokens)), tokenContent(tokenizerConfig.member("bosToken")),
                      tokenContent(tokenizerConfig.member("eosToken")),
                      tokenContent(tokenizerConfig.member("unkToken")),
                      tokenizerConfig.member("fuseUnk").boolean(false)),
      bpeRanks_(std::move(parts.ranks)), ignoreMerges_(parts.ignoreMerges)
{
}

BPETokenizer::Parts BPETokenizer::read(const Hub::Config& tokenizerData, const AddedTokenIds& addedTokens)
{
    const Hub::Config model = tokenizerData.member("model");
    Parts parts{requiredMerges(model), {}, ignoresMerges(model)};
    const Hub::Config vocab = model.member("vocab");
    const auto* entries = std::get_if<std::shared_ptr<const Hub::Config::Dictionary>>(&vocab.value().storage());
    if (!entries)
        throw TokenizerError::missingVocab();
    std::size_t units = 0;
    for (const auto& entry : **entries)
        units += entry.first.value().size();
    // A UTF-16 code unit takes at most three bytes of UTF-8; room that stays
    // unused is never touched.
    parts.tokens.reserve((*entries)->size() + addedTokens.size(), 3 * units);
    for (const auto& [key, value] : **entries)
        if (const std::optional<int> id = tokenId(value))
            parts.tokens.assign(key.string(), *id);
    for (const auto& [text, id] : addedTokens)
        parts.tokens.assign(text, id);
    return parts;
}

std::optional<std::vector<std::vector<std::string>>> BPETokenizer::mergesFromConfig(const Hub::Config& merges)
{
    std::vector<std::vector<std::string>> entries;
    if (!forEachMergesEntry(merges, [&entries](std::span<const std::string> pieces) {
            entries.emplace_back(pieces.begin(), pieces.end());
        }))
        return std::nullopt;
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
