#pragma once

// Unicode normalization forms of UTF-8 text.

#include <optional>
#include <string>
#include <string_view>
#include <unicode/edits.h>

namespace Platform {

// Form C: canonical decomposition, then canonical composition.
std::string nfc(std::string_view text);
// Form D: canonical decomposition.
std::string nfd(std::string_view text);
// Form KC: compatibility decomposition, then canonical composition.
std::string nfkc(std::string_view text);
// Form KD: compatibility decomposition.
std::string nfkd(std::string_view text);

// Whether the text is already in NFC, so that callers may compare its bytes
// without normalising it. The quick check answers most texts from a table;
// only characters that may combine with their neighbours are looked at closer.
bool isNFC(std::string_view text);

// Form C, with each piece that composing changed recorded in `changes`, so
// that places in the result can be traced back to the text; none when the text
// cannot be normalized.
std::optional<std::string> nfcRecordingChanges(std::string_view text, icu::Edits& changes);

} // namespace Platform
