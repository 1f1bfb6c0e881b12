#pragma once

#include "Platform/CoreML/MLMultiArray.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace Platform::CoreML {

// What a stateful model carries from one prediction to the next: one array
// per state of the model, as the model made it (MLModel::makeState). Each
// prediction made with it reads and writes the arrays in place. A handle:
// copies are the same state. Predictions with one state, and the accesses
// below, take turns, so the arrays never see two writers at once.
class MLState {
public:
    // Runs `handler` with the array of the named state, whose elements it may
    // read and change while it runs: no prediction uses the state meanwhile.
    // Throws MLModelError for a name that is not one of the state's.
    template <class Handler>
    decltype(auto) withMultiArray(const std::string& stateName, Handler&& handler) const
    {
        std::lock_guard lock(shared_->mutex);
        // A handle of its own, so the state keeps its array whatever the
        // handler assigns.
        MLMultiArray array = arrayNamed(stateName);
        return std::forward<Handler>(handler)(array);
    }

private:
    friend class MLModel;
    struct Shared {
        Shared(std::uint64_t modelIdentifier, std::map<std::string, MLMultiArray> arrays)
            : modelIdentifier(modelIdentifier), arrays(std::move(arrays))
        {
        }
        const std::uint64_t modelIdentifier;
        std::mutex mutex;
        std::map<std::string, MLMultiArray> arrays;
    };
    MLState(std::uint64_t modelIdentifier, std::map<std::string, MLMultiArray> arrays)
        : shared_(std::make_shared<Shared>(modelIdentifier, std::move(arrays)))
    {
    }
    const MLMultiArray& arrayNamed(const std::string& stateName) const;

    std::shared_ptr<Shared> shared_;
};

} // namespace Platform::CoreML
