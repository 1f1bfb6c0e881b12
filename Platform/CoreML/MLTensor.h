#pragma once

#include "Platform/CoreML/MLMultiArray.h"
#include "Platform/CoreML/MLShapedArray.h"

#include <cstdint>
#include <vector>

namespace Platform::CoreML {

// An n-dimensional array of one scalar type that never changes once made: a
// shape, the scalars' type and the scalars in row-major order. Copies share
// the scalars, and any number of threads may read them at once.
class MLTensor {
public:
    // A tensor holding a copy of the shaped array's scalars.
    template <MLMultiArrayScalar Scalar>
    explicit MLTensor(const MLShapedArray<Scalar>& shaped) : scalars_(shaped)
    {
    }

    const std::vector<std::int64_t>& shape() const { return scalars_.shape(); }
    MLMultiArrayDataType scalarType() const { return scalars_.dataType(); }

    // The scalars as a shaped array; std::invalid_argument when they are not
    // Scalars.
    template <MLMultiArrayScalar Scalar>
    MLShapedArray<Scalar> shapedArray() const
    {
        return MLShapedArray<Scalar>(scalars_);
    }

private:
    // Written only while the tensor is made.
    MLMultiArray scalars_;
};

} // namespace Platform::CoreML
