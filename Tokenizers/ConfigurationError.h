#pragma once

// A tokenizer file whose stage configuration cannot be built: an unsupported
// "type", a missing required key, a pattern that does not compile. what() is
// the fault's fixed message; the key path says where it lies, as every JSON
// reader's coding path does ("decoders", "1", "start").

#include "Platform/JSON/JSONCoding.h"

#include <string>
#include <utility>

namespace Tokenizers {

class ConfigurationError : public Platform::JSON::DecodingError {
public:
    explicit ConfigurationError(const std::string& message, Platform::JSON::CodingPath keyPath = {})
        : DecodingError(message, std::move(keyPath))
    {
    }

    const Platform::JSON::CodingPath& keyPath() const { return codingPath(); }

    // The same fault seen from one level further out.
    ConfigurationError inside(std::string component) const
    {
        return ConfigurationError(DecodingError::inside(std::move(component)));
    }

private:
    explicit ConfigurationError(DecodingError located) : DecodingError(std::move(located)) {}
};

} // namespace Tokenizers
