#pragma once

// English text that the tokenizer benchmarks read.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace QelBench {

// Words drawn at random from a fixed list, so every run reads the same text.
inline std::string englishText(std::size_t bytes)
{
    static const char* const words[] = {
        "the",    "quick",     "brown",     "fox",      "jumps",    "over",  "a",     "lazy",
        "dog",    "while",     "people",    "speak",    "clearly",  "into",  "their", "microphones,",
        "and",    "dictation", "turns",     "every",    "sentence", "into",  "text.", "Meetings",
        "notes",  "emails",    "reminders", "should",   "appear",   "where", "the",   "cursor",
        "waits;", "nothing",   "else",      "changes.", "It's",     "1,024", "words", "today!",
    };
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(words) - 1);
    std::string text;
    while (text.size() < bytes)
        text.append(words[pick(random)]).append(" ");
    text.resize(bytes);
    return text;
}

// Prose as people write it, with its long tail of words seen once: the
// licence texts every Debian system carries, one after another. Empty when
// they are absent.
inline std::string licenceProse(std::size_t bytes)
{
    std::string text;
    for (const char* name : {"GPL-3", "GPL-2", "LGPL-2.1", "GFDL-1.3", "Apache-2.0", "MPL-2.0"}) {
        std::ifstream file(std::filesystem::path("/usr/share/common-licenses") / name, std::ios::binary);
        text.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        if (text.size() >= bytes)
            return text.substr(0, bytes);
    }
    return {};
}

// Words of random letters, which no model has seen before; each seed gives
// other words.
inline std::string unseenWords(std::size_t bytes, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::uniform_int_distribution<int> length(2, 9);
    std::string text;
    while (text.size() < bytes) {
        for (int count = length(random); count > 0; --count)
            text += static_cast<char>(letter(random));
        text += ' ';
    }
    text.resize(bytes);
    return text;
}

} // namespace QelBench
