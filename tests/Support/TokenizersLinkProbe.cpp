// A program that links the tokenizer library alone, and through it the hub
// client, so that a test can read what the two bring into a program.

#include "Tokenizers/AutoTokenizer.h"

#include <string>

int main(int argc, char** argv)
{
    // Fetching a tokenizer reaches the hub's requests and cache as well.
    return argc > 1 && Tokenizers::AutoTokenizer::from(std::string(argv[1]), Hub::HubApi(), true) != nullptr;
}
