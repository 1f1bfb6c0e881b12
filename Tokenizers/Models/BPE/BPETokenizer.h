#pragma once

// The byte-pair-encoding model: a pre-token's code points merged by the ranks
// of a merges list, the pieces looked up in the vocabulary, and a piece the
// vocabulary lacks written as byte tokens ("<0xE2>"). Where the model section
// sets "ignore_merges", a pre-token that is itself a vocabulary entry is that
// one token. Immutable once built but for a cache of the words it has
// tokenized; any number of threads may tokenize at once.

#include "Hub/Config/Config.h"
#include "Tokenizers/Models/BPE/MergeRanks.h"
#include "Tokenizers/Models/BPE/WordCache.h"
#include "Tokenizers/Models/VocabularyModel.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Tokenizers {

class BPETokenizer : public VocabularyModel {
public:
    // The data's "model" must hold "merges" (else ConfigurationError "BPETokenizer
    // requires merges") and a "vocab" dictionary (else TokenizerError
    // missingVocab). Added tokens take the place of vocabulary entries of the
    // same text. The special tokens and "fuseUnk" come from the configuration.
    BPETokenizer(const Hub::Config& tokenizerConfig, const Hub::Config& tokenizerData,
                 const AddedTokenIds& addedTokens);

    // The entries of a merges list: strings split at every space, arrays as
    // their strings; none when the value is no array.
    static std::optional<std::vector<std::vector<std::string>>> mergesFromConfig(const Hub::Config& merges);
    // One "<0xHH>" token per UTF-8 byte of the text.
    static std::vector<std::string> hexaEncode(std::string_view text);

    // The token's merged pieces, in order.
    std::vector<std::string> bpe(std::string_view token) const;
    std::vector<std::string> tokenize(std::string_view text) const override;

private:
    // The merges are read before the vocabulary, so a file without either
    // fails for its merges.
    struct Parts {
        MergeRanks ranks;
        VocabularyTable::Builder tokens;
        bool ignoreMerges = false;
    };
    static Parts read(const Hub::Config& tokenizerData, const AddedTokenIds& addedTokens);
    BPETokenizer(const Hub::Config& tokenizerConfig, Parts parts);

    // Whether the piece is in the vocabulary under an id other than the
    // unknown token's.
    bool isKnown(std::string_view piece) const;

    // The merged pieces, each outside the vocabulary as its byte tokens.
    std::vector<std::string> merged(std::string_view text) const;

    MergeRanks bpeRanks_;
    bool ignoreMerges_;
    // The tokens of pre-tokens merged before: in prose most words come again
    // and again. It changes under a model that is otherwise immutable, and is
    // safe to use from several threads.
    std::unique_ptr<WordCache> words_ = std::make_unique<WordCache>();
};

} // namespace Tokenizers
