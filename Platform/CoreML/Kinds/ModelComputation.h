#pragma once

#include "Platform/CoreML/MLFeatureProvider.h"

#include <map>
#include <string>

namespace Platform::CoreML {

// The computation behind one loaded model. It is built once from the model's
// folder and then only read: predict is called from any number of threads at
// once, each call with inputs already checked against the model's description,
// and must return exactly the outputs the description declares.
class ModelComputation {
public:
    virtual ~ModelComputation() = default;
    virtual std::map<std::string, MLFeatureValue> predict(const MLFeatureProvider& inputs) const = 0;

    // A kind that carries state from one prediction to the next overrides
    // both: the arrays a new state starts with, and the prediction that reads
    // and writes them, which has them to itself while it runs. A kind without
    // state has none, and predicts with a state as it does without one.
    virtual std::map<std::string, MLMultiArray> makeState() const { return {}; }
    virtual std::map<std::string, MLFeatureValue> predictWithState(const MLFeatureProvider& inputs,
                                                                   std::map<std::string, MLMultiArray>&) const
    {
        return predict(inputs);
    }
};

} // namespace Platform::CoreML
