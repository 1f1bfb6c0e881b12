#include "Tokenizers/Models/VocabularyModel.h"

namespace Tokenizers {

namespace {

// Ids up to this far past the number of tokens are read back through a plain
// array: vocabularies number their tokens from 0 with few gaps.
constexpr std::size_t denseIdSlack = 1024;

VocabularyTable::Builder builderOf(const TextMap<int>& tokensToIds)
{
    VocabularyTable::Builder builder;
    std::size_t bytes = 0;
    for (const auto& entry : tokensToIds)
        bytes += entry.first.size();
    builder.reserve(tokensToIds.size(), bytes);
    for (const auto& [text, id] : tokensToIds)
        builder.assign(text, id);
    return builder;
}

} // namespace

void VocabularyTable::Builder::assign(std::string_view token, int id)
{
    const TextIndex::Insertion text = texts_.insert(token);
    if (text.added)
        ids_.push_back(id);
    else
        ids_[text.number] = id;
}

VocabularyTable::VocabularyTable(Builder tokens) : texts_(std::move(tokens.texts_)), ids_(std::move(tokens.ids_))
{
    const std::size_t denseLimit = ids_.size() + denseIdSlack;
    for (int text = 0; text < static_cast<int>(ids_.size()); ++text) {
        const int id = ids_[text];
        if (id < 0 || static_cast<std::size_t>(id) >= denseLimit) {
            textsBySparseId_[id] = text;
            continue;
        }
        if (static_cast<std::size_t>(id) >= textsByDenseId_.size())
            textsByDenseId_.resize(std::max<std::size_t>(id + 1, std::min(denseLimit, 2 * textsByDenseId_.size())), -1);
        textsByDenseId_[id] = text;
    }
}

VocabularyTable::VocabularyTable(const TextMap<int>& tokensToIds) : VocabularyTable(builderOf(tokensToIds)) {}

std::optional<int> VocabularyTable::id(std::string_view token) const
{
    const std::optional<int> text = texts_.find(token);
    return text ? std::optional<int>(ids_[*text]) : std::nullopt;
}

std::optional<std::string> VocabularyTable::token(int id) const
{
    int text = -1;
    if (id >= 0 && static_cast<std::size_t>(id) < textsByDenseId_.size()) {
        text = textsByDenseId_[id];
    } else if (const auto found = textsBySparseId_.find(id); found != textsBySparseId_.end()) {
        text = found->second;
    }
    return text < 0 ? std::nullopt : std::optional<std::string>(texts_.text(text));
}

VocabularyModel::VocabularyModel(VocabularyTable vocabulary, std::optional<std::string> bosToken,
                                 std::optional<std::string> eosToken, std::optional<std::string> unknownToken,
                                 bool fuseUnknownTokens)
    : vocabulary_(std::make_shared<const VocabularyTable>(std::move(vocabulary))), bosToken_(std::move(bosToken)),
      eosToken_(std::move(eosToken)), unknownToken_(std::move(unknownToken)), fuseUnknownTokens_(fuseUnknownTokens)
{
    const auto idOf = [this](const std::optional<std::string>& token) {
        return token ? vocabulary_->id(*token) : std::nullopt;
    };
    bosTokenId_ = idOf(bosToken_);
    eosTokenId_ = idOf(eosToken_);
    unknownTokenId_ = idOf(unknownToken_);
}

std::optional<int> VocabularyModel::convertTokenToId(std::string_view token) const
{
    if (const std::optional<int> id = vocabulary_->id(token))
        return id;
    return unknownTokenId_;
}

} // namespace Tokenizers
