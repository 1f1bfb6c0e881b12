// qel-file-read [--plain] PATH...: reads every regular file at or below each
// PATH whole into freshly allocated memory, kept until the end, and does
// nothing more: the least a load of the same files can take. The memory is a
// large buffer, on huge pages where the system offers them, as a loaded
// model's weights are; --plain takes it from the heap instead.
#include "Platform/Files/ReadFile.h"
#include "Platform/Memory/LargeBuffer.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace {

struct FileContents {
    std::unique_ptr<std::byte[]> plain;
    Platform::LargeBuffer large;
};

FileContents readWhole(const std::filesystem::path& path, bool plain)
{
    const Platform::RegularFile file(path);
    const auto size = static_cast<std::size_t>(file.size());
    FileContents contents;
    if (plain)
        contents.plain.reset(new std::byte[size]);
    else
        contents.large = Platform::allocateLargeBuffer(size);
    file.readExactly(plain ? contents.plain.get() : contents.large.get(), size, 0);
    return contents;
}

} // namespace

int main(int argc, char** argv)
{
    const bool plain = argc > 1 && std::string_view(argv[1]) == "--plain";
    if (argc < (plain ? 3 : 2)) {
        std::fprintf(stderr, "usage: qel-file-read [--plain] PATH...\n");
        return 2;
    }
    std::vector<FileContents> files;
    try {
        for (int i = plain ? 2 : 1; i < argc; ++i) {
            if (!std::filesystem::is_directory(argv[i])) {
                files.push_back(readWhole(argv[i], plain));
                continue;
            }
            for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[i]))
                if (entry.is_regular_file())
                    files.push_back(readWhole(entry.path(), plain));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qel-file-read: %s\n", error.what());
        return 1;
    }
    return 0;
}
