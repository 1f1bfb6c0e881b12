#pragma once

#include "RadozodEri/Core/RadozodEri.h"
#include "RadozodEri/Core/Records/DecodingOptions.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace QelBench {

// Writes a tiny-sized English random model's folders and the English test
// tokenizer into `folder`; false without the tokenizer's fetched files.
bool writeTinyEnglishFolders(const std::filesystem::path& folder);

// The built-in engine over the folders written there, loaded.
std::shared_ptr<RadozodEri::RadozodEri> engineOverFolders(const std::filesystem::path& folder);

// Such folders, written once per process and removed at exit; null without
// the tokenizer's fetched files.
const std::filesystem::path* tinyEnglishFolders();

// The built-in engine over them, loaded once per process; null without them.
std::shared_ptr<RadozodEri::RadozodEri> tinyEnglishEngine();

// English, greedy, once, at most 64 tokens a window, `workers` transcriptions
// at once: every worker count does the same work.
RadozodEri::DecodingOptions shortWindows(std::int64_t workers);

} // namespace QelBench
