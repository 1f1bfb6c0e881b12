#pragma once

#include "bench/BenchModels.h"

#include "RadozodEri/Core/RadozodEri.h"
#include "RadozodEri/Core/Records/DecodingOptions.h"

#include <filesystem>
#include <memory>

namespace QelBench {

// An English random model of a bench size that reads its tokens as the test
// tokenizer does, as the engine library's file and as the built-in engine's
// folders, with that tokenizer: both engines decode the same tokens and
// give the same text.
struct EnglishModelFiles {
    std::filesystem::path ggml;
    std::filesystem::path folders;
    std::filesystem::path tokenizer;
};

// Where the files of the model written into `folder` lie.
EnglishModelFiles englishModelFiles(const std::filesystem::path& folder);

// Writes them into `folder`; false, writing no model, when the test
// tokenizer's fetched files are absent.
bool writeEnglishModel(const std::filesystem::path& folder, ModelSize size);

// The built-in engine over the folders, loaded, masking the special tokens
// as the library's greedy choice does.
std::shared_ptr<RadozodEri::RadozodEri> englishEngine(const EnglishModelFiles& files);

// The most tokens one window of the built-in loop decodes after the English
// start sequence: the library's cap for the same work.
inline constexpr int kWindowTokenCap = 221;

// Options under which the built-in engine decodes as the library does:
// greedily, once, without timestamps, blanks suppressed at the start.
RadozodEri::DecodingOptions libraryPolicy();

} // namespace QelBench
