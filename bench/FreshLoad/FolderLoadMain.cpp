// qel-folder-load FOLDER: loads every model folder (NAME.mlmodelc) in FOLDER,
// the converted pieces of one model, as the built-in engine loads them.
#include "Platform/CoreML/MLModel.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qel-folder-load FOLDER\n");
        return 2;
    }
    try {
        std::vector<std::filesystem::path> folders;
        for (const auto& entry : std::filesystem::directory_iterator(argv[1]))
            if (entry.path().extension() == ".mlmodelc")
                folders.push_back(entry.path());
        if (folders.empty())
            throw std::runtime_error(std::string(argv[1]) + " holds no model folder");
        std::sort(folders.begin(), folders.end());
        std::vector<std::shared_ptr<const Platform::CoreML::MLModel>> models;
        for (const auto& folder : folders)
            models.push_back(Platform::CoreML::MLModel::load(folder));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qel-folder-load: %s\n", error.what());
        return 1;
    }
    return 0;
}
