#pragma once

#include "Platform/CoreML/MLComputeUnits.h"

#include <filesystem>

namespace RuntimeCore {

// Something that loads a compiled model folder for its own use. Calls block
// until the work is done and throw what the load throws.
class MLModelLoading {
public:
    virtual ~MLModelLoading() = default;

    // Loads the model at `at` to run on `computeUnits`. With `prewarmMode`
    // the model is loaded only to be made ready for those units and released
    // again; without it, it is kept for use.
    virtual void loadModel(const std::filesystem::path& at, Platform::CoreML::MLComputeUnits computeUnits,
                           bool prewarmMode) = 0;
    // Releases the model a load kept, if any.
    virtual void unloadModel() = 0;

    // A load for use. (An adopter that overrides the load above adds
    // `using MLModelLoading::loadModel;` to offer this form too.)
    void loadModel(const std::filesystem::path& at, Platform::CoreML::MLComputeUnits computeUnits)
    {
        loadModel(at, computeUnits, false);
    }
};

} // namespace RuntimeCore
