#pragma once

// Tokenizers built from published tokenizer files that the test set-up
// fetches (scripts/fetch-tokenizer-files): llama3, qwen3 and gemma3; and the
// tools that chat templates are shown.

#include "Hub/Config/YYJSONParser.h"
#include "Platform/Files/ReadFile.h"
#include "Tokenizers/PreTrainedTokenizer.h"
#include "tools/TestTokenizer/TestTokenizer.h"

#include <any>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

// Many scripts in composed form, white space runs and line breaks, none of
// the spellings that decoding's clean-up rewrites.
inline const char* const mixedScripts =
    "Hello world. Grüße aus Köln; ça va?\n\n"
    "Ελληνικά κείμενα, русский текст и 中文文本，日本語のテキスト。\n"
    "  العربية   हिन्दी   ไทย 한국어 🎉👍🏽 tabs\tand    spaces\n"
    "x² ≠ y₀ — “quoted” 'plain' {braces} <tags> 12345";

// Built once per name, as the largest file takes a while; none when the
// files are absent.
inline const Tokenizers::PreTrainedTokenizer* publishedTokenizer(const std::string& name)
{
    static std::map<std::string, std::unique_ptr<Tokenizers::PreTrainedTokenizer>> built;
    const auto found = built.find(name);
    if (found != built.end())
        return found->second.get();
    const std::filesystem::path folder = QelTools::tokenizerFilesFolder() / name;
    std::unique_ptr<Tokenizers::PreTrainedTokenizer>& tokenizer = built[name];
    if (std::filesystem::exists(folder / "tokenizer.json") && std::filesystem::exists(folder / "tokenizer_config.json"))
        tokenizer = std::make_unique<Tokenizers::PreTrainedTokenizer>(
            Hub::YYJSONParser::parseToConfig(Platform::readFile(folder / "tokenizer_config.json")),
            Hub::YYJSONParser::parseToConfig(Platform::readFile(folder / "tokenizer.json")), true);
    return tokenizer.get();
}

// Two functions, one with parameters (the weather in a city) and one without
// (the time).
inline const std::vector<Tokenizers::ToolSpec>& twoTools()
{
    using Map = std::map<std::string, std::any>;
    static const std::vector<Tokenizers::ToolSpec> tools = {
        {{"type", std::string("function")},
         {"function", Map{{"name", std::string("get_weather")},
                          {"description", std::string("Get the weather")},
                          {"parameters", Map{{"type", std::string("object")},
                                             {"properties", Map{{"city", Map{{"type", std::string("string")}}}}}}}}}},
        {{"type", std::string("function")},
         {"function", Map{{"name", std::string("get_time")}, {"description", std::string("Get the time")}}}},
    };
    return tools;
}

} // namespace TestSupport
