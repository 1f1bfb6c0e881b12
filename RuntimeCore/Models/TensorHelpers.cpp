#include "RuntimeCore/Models/TensorHelpers.h"

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>

namespace RuntimeCore {
namespace {

using Platform::CoreML::Float16;
using Platform::CoreML::MLMultiArrayDataType;
using Platform::CoreML::MLShapedArray;

void requireScalarType(const MLTensor& tensor, std::initializer_list<MLMultiArrayDataType> taken)
{
    for (MLMultiArrayDataType type : taken)
        if (tensor.scalarType() == type)
            return;
    throw std::invalid_argument("Unsupported scalar type: " +
                                std::string(Platform::CoreML::multiArrayDataTypeNames.name(tensor.scalarType())));
}

template <class To, class From>
std::vector<To> convertedScalars(const MLTensor& tensor)
{
    const MLShapedArray<From> shaped = tensor.shapedArray<From>();
    std::vector<To> result;
    result.reserve(shaped.scalars().size());
    for (const From& scalar : shaped.scalars())
        result.push_back(static_cast<To>(scalar));
    return result;
}

template <class Scalar>
MLMultiArray multiArrayOf(const MLTensor& tensor)
{
    return MLMultiArray(tensor.shapedArray<Scalar>());
}

} // namespace

std::future<std::vector<int>> toIntArray(MLTensor tensor)
{
    return std::async(std::launch::async, [tensor = std::move(tensor)] {
        requireScalarType(tensor, {MLMultiArrayDataType::int32});
        return convertedScalars<int, std::int32_t>(tensor);
    });
}

std::future<std::vector<float>> toFloatArray(MLTensor tensor)
{
    return std::async(std::launch::async, [tensor = std::move(tensor)] {
        requireScalarType(tensor,
                          {MLMultiArrayDataType::float32, MLMultiArrayDataType::float16, MLMultiArrayDataType::int32});
        switch (tensor.scalarType()) {
        case MLMultiArrayDataType::float16: return convertedScalars<float, Float16>(tensor);
        case MLMultiArrayDataType::int32: return convertedScalars<float, std::int32_t>(tensor);
        default: return tensor.shapedArray<float>().scalars();
        }
    });
}

std::future<MLMultiArray> toMLMultiArray(MLTensor tensor)
{
    return std::async(std::launch::async, [tensor = std::move(tensor)] {
        requireScalarType(tensor,
                          {MLMultiArrayDataType::float32, MLMultiArrayDataType::float16, MLMultiArrayDataType::int32});
        switch (tensor.scalarType()) {
        case MLMultiArrayDataType::float16: return multiArrayOf<Float16>(tensor);
        case MLMultiArrayDataType::int32: return multiArrayOf<std::int32_t>(tensor);
        default: return multiArrayOf<float>(tensor);
        }
    });
}

std::vector<int> asIntArray(const MLTensor& tensor)
{
    return toIntArray(tensor).get();
}

std::vector<float> asFloatArray(const MLTensor& tensor)
{
    return toFloatArray(tensor).get();
}

MLMultiArray asMLMultiArray(const MLTensor& tensor)
{
    return toMLMultiArray(tensor).get();
}

} // namespace RuntimeCore
