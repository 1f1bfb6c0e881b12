#pragma once

// A multi-array's elements as numbers, for comparing with expected lists.

#include "Platform/CoreML/MLMultiArray.h"

#include <cstdint>
#include <vector>

namespace TestSupport {

inline std::vector<double> numbers(const Platform::CoreML::MLMultiArray& array)
{
    std::vector<double> result;
    for (std::int64_t i = 0; i < array.count(); ++i)
        result.push_back(array.number(i));
    return result;
}

} // namespace TestSupport
