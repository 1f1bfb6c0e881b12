#pragma once

// Turns the word marker ("replacement", "_" when absent) back into spaces.
// The first token loses one leading space where the encoding put a marker in
// front: as the pre-tokenizer reads "prepend_scheme", "first" and "always"
// drop it and "never" keeps it; files without that key say so with
// "add_prefix_space" (absent: keep it).

#include "Hub/Config/Config.h"
#include "Tokenizers/Decoders/Decoder.h"

namespace Tokenizers {

class MetaspaceDecoder : public Decoder {
public:
    explicit MetaspaceDecoder(const Hub::Config& config);
    std::vector<std::string> decode(const std::vector<std::string>& tokens) const override;

private:
    bool addPrefixSpace_;
    std::string replacement_;
};

} // namespace Tokenizers
