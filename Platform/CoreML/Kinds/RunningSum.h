#pragma once

#include "Platform/CoreML/Kinds/ModelComputation.h"
#include "Platform/CoreML/MLModelDescription.h"

#include <memory>

namespace Platform::CoreML {

class ModelFolder;

// A model that carries state from one prediction to the next, so that
// stateful prediction can be tested: it adds its input "x" into its state
// "sum" and answers the sum so far as its output "sum". Both features are
// 1-D arrays of N 16- or 32-bit floats; the state is N 32-bit floats, zeros
// when made. Without a state it cannot predict.
class RunningSum : public ModelComputation {
public:
    static std::unique_ptr<ModelComputation> make(std::shared_ptr<const ModelFolder> folder);

    std::map<std::string, MLFeatureValue> predict(const MLFeatureProvider& inputs) const override;
    std::map<std::string, MLMultiArray> makeState() const override;
    std::map<std::string, MLFeatureValue> predictWithState(const MLFeatureProvider& inputs,
                                                           std::map<std::string, MLMultiArray>& state) const override;

private:
    explicit RunningSum(MLMultiArrayConstraint output) : output_(std::move(output)) {}

    MLMultiArrayConstraint output_;
};

} // namespace Platform::CoreML
