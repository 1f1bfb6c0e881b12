#pragma once

#include "Platform/CoreML/MLMultiArray.h"
#include "Platform/CoreML/MLTensor.h"

#include <future>
#include <vector>

// A tensor's scalars as plain lists or as a multi-array: each conversion on a
// thread of its own, with a blocking form for synchronous callers. A tensor of
// a scalar type a conversion does not take gives std::invalid_argument,
// "Unsupported scalar type: " and the type's name.
namespace RuntimeCore {

using Platform::CoreML::MLMultiArray;
using Platform::CoreML::MLTensor;

// The scalars of a tensor of 32-bit integers.
std::future<std::vector<int>> toIntArray(MLTensor tensor);
// The scalars of a tensor of 32-bit floats, 16-bit floats or 32-bit integers,
// each as a 32-bit float.
std::future<std::vector<float>> toFloatArray(MLTensor tensor);
// A new multi-array of the tensor's shape and scalar type (32-bit floats,
// 16-bit floats or 32-bit integers) holding its scalars.
std::future<MLMultiArray> toMLMultiArray(MLTensor tensor);

// The same, waiting for the result.
std::vector<int> asIntArray(const MLTensor& tensor);
std::vector<float> asFloatArray(const MLTensor& tensor);
MLMultiArray asMLMultiArray(const MLTensor& tensor);

} // namespace RuntimeCore
