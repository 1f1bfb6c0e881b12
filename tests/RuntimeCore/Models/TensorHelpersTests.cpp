#include "RuntimeCore/Models/TensorHelpers.h"

#include "Support/MultiArrayNumbers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace RuntimeCore;
using Platform::CoreML::Float16;
using Platform::CoreML::MLMultiArrayDataType;
using Platform::CoreML::MLShapedArray;
using TestSupport::numbers;

namespace {

template <class Scalar>
MLTensor tensor(std::vector<std::int64_t> shape, std::vector<Scalar> scalars)
{
    return MLTensor(MLShapedArray<Scalar>(std::move(shape), std::move(scalars)));
}

} // namespace

// Each scalar type the conversions take, to floats and to a multi-array of its
// own type, both ways of asking.
TEST(TensorHelpers, ConvertsEachScalarTypeTheyTake)
{
    const struct {
        const char* what;
        MLTensor tensor;
        MLMultiArrayDataType type;
        std::vector<float> floats;
    } cases[] = {
        {"32-bit integers", tensor<std::int32_t>({2, 1}, {1, 2}), MLMultiArrayDataType::int32, {1.0f, 2.0f}},
        {"16-bit floats",
         tensor<Float16>({1, 2}, {Float16(0.5f), Float16(-2.0f)}),
         MLMultiArrayDataType::float16,
         {0.5f, -2.0f}},
        {"32-bit floats", tensor<float>({2}, {0.1f, 1e30f}), MLMultiArrayDataType::float32, {0.1f, 1e30f}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toFloatArray(c.tensor).get(), c.floats) << c.what;
        EXPECT_EQ(asFloatArray(c.tensor), c.floats) << c.what;

        for (const MLMultiArray& array : {toMLMultiArray(c.tensor).get(), asMLMultiArray(c.tensor)}) {
            EXPECT_EQ(array.shape(), c.tensor.shape()) << c.what;
            EXPECT_EQ(array.dataType(), c.type) << c.what;
            EXPECT_EQ(numbers(array), std::vector<double>(c.floats.begin(), c.floats.end())) << c.what;
        }
    }

    const MLTensor integers = tensor<std::int32_t>({2, 2}, {-5, 0, 7, 2147483647});
    EXPECT_EQ(toIntArray(integers).get(), (std::vector<int>{-5, 0, 7, 2147483647}));
    EXPECT_EQ(asIntArray(integers), toIntArray(integers).get());

    // The multi-array is the caller's own: changing it leaves the tensor as it was.
    MLMultiArray copy = asMLMultiArray(integers);
    copy.setNumber(0, 9);
    EXPECT_EQ(asIntArray(integers).front(), -5);
}

TEST(TensorHelpers, RefuseScalarTypesTheyDoNotTake)
{
    const MLTensor doubles = tensor<double>({1}, {1.5});
    const MLTensor floats = tensor<float>({1}, {1.5f});
    const MLTensor bytes = tensor<std::int8_t>({1}, {3});
    const struct {
        const char* what;
        std::function<void()> conversion;
        const char* message;
    } cases[] = {
        {"doubles to floats", [&] { asFloatArray(doubles); }, "Unsupported scalar type: float64"},
        {"bytes to a multi-array", [&] { toMLMultiArray(bytes).get(); }, "Unsupported scalar type: int8"},
        {"floats to integers", [&] { asIntArray(floats); }, "Unsupported scalar type: float32"},
    };
    for (const auto& c : cases) {
        try {
            c.conversion();
            ADD_FAILURE() << c.what;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), c.message) << c.what;
        }
    }
}
