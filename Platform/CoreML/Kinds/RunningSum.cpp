#include "Platform/CoreML/Kinds/RunningSum.h"

#include "Platform/CoreML/Folder/ModelFolder.h"
#include "Platform/CoreML/Kinds/KindFeatures.h"
#include "Platform/CoreML/MLModelError.h"

#include <vector>

namespace Platform::CoreML {

using namespace KindFeatures;

std::unique_ptr<ModelComputation> RunningSum::make(std::shared_ptr<const ModelFolder> folder)
{
    const auto& description = folder->description();
    const auto input = requiredFloats(description.inputDescriptionsByName, "x", "input", {0});
    auto output = requiredFloats(description.outputDescriptionsByName, "sum", "output", {input.shape[0]});
    refuseOtherOutputs(description.outputDescriptionsByName, {"sum"}, "a running sum");
    return std::unique_ptr<ModelComputation>(new RunningSum(std::move(output)));
}

std::map<std::string, MLFeatureValue> RunningSum::predict(const MLFeatureProvider&) const
{
    throw MLModelError("A running sum predicts only with a state the model made");
}

std::map<std::string, MLMultiArray> RunningSum::makeState() const
{
    return {{"sum", MLMultiArray(output_.shape, MLMultiArrayDataType::float32)}};
}

std::map<std::string, MLFeatureValue> RunningSum::predictWithState(const MLFeatureProvider& inputs,
                                                                   std::map<std::string, MLMultiArray>& state) const
{
    const MLMultiArray input = inputArray(inputs, "x");
    std::vector<float> scratch;
    const float* addends = floatsOf(input, scratch);
    const auto sum = state.at("sum").mutableValues<float>();
    for (std::size_t i = 0; i < sum.size(); ++i)
        sum[i] += addends[i];
    return {{"sum", MLFeatureValue(floatArray(output_, sum.data()))}};
}

} // namespace Platform::CoreML
