#include "Platform/CoreML/MLState.h"

#include "Platform/CoreML/MLModelError.h"

namespace Platform::CoreML {

const MLMultiArray& MLState::arrayNamed(const std::string& stateName) const
{
    const auto found = shared_->arrays.find(stateName);
    if (found == shared_->arrays.end())
        throw MLModelError("The model's state has no array named '" + stateName + "'");
    return found->second;
}

} // namespace Platform::CoreML
