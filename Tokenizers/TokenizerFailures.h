#pragma once

// The failures of the text machinery under the tokenizer's stages as the
// tokenizer's own error: a regular-expression search that the engine cannot
// finish, and memory running out on a long text, fail the whole call rather
// than give a shorter result or an error callers of the tokenizer never see
// named.

#include "Platform/Text/Regex.h"
#include "Tokenizers/TokenizerError.h"

#include <new>

namespace Tokenizers {

// What `work` returns; `operation` ("Encoding", "Decoding") names the call in
// the error.
template <class Work>
auto failingAsTokenizerError(const char* operation, Work&& work)
{
    try {
        return work();
    } catch (const Platform::RegexSearchError& error) {
        throw TokenizerError::searchFailed(operation, error.what());
    } catch (const std::bad_alloc&) {
        throw TokenizerError::outOfMemory(operation);
    }
}

} // namespace Tokenizers
