#include "Platform/CoreML/Kinds/KindFeatures.h"

#include "Platform/Concurrency/ParallelFor.h"
#include "Platform/CoreML/MLModelError.h"
#include "Platform/ML/Ops/ComputeThreads.h"
#include "Platform/ML/Ops/Transpose.h"
#include "Platform/ML/Tensor/HalfFloat.h"

#include <algorithm>

namespace Platform::CoreML::KindFeatures {
namespace {

// Square tiles that stay in cache while they are turned; each row of a tile
// is converted between halves and floats as a whole.
constexpr long kTile = 32;
// Tiles of rows per piece of work: a quarter of a million elements or so.
constexpr long kGrainElements = 1L << 18;

// Calls turnTile(r0, rows, c0, columns) for every tile of a [rows][columns]
// matrix, the row tiles spread over the compute threads.
template <typename TurnTile>
void forEachTile(long rows, long columns, TurnTile turnTile)
{
    const long rowTiles = (rows + kTile - 1) / kTile;
    const long grain = std::max(1L, kGrainElements / std::max(1L, kTile * columns));
    Platform::parallelFor(rowTiles, grain, Platform::ML::computeThreads(), [&](long begin, long end) {
        for (long r0 = begin * kTile; r0 < std::min(rows, end * kTile); r0 += kTile)
            for (long c0 = 0; c0 < columns; c0 += kTile)
                turnTile(r0, std::min(kTile, rows - r0), c0, std::min(kTile, columns - c0));
    });
}

} // namespace

MLMultiArrayConstraint requiredArray(const Features& features, const std::string& name, const char* side,
                                     std::initializer_list<std::int64_t> pattern)
{
    const auto found = features.find(name);
    if (found == features.end())
        throw MLModelError(std::string("the ") + side + " '" + name + "' is missing");
    const auto& constraint = found->second.multiArrayConstraint;
    if (!constraint)
        throw MLModelError(std::string("the ") + side + " '" + name + "' is not an array");
    const auto& shape = constraint->shape;
    bool matches = shape.size() == pattern.size();
    for (size_t i = 0; matches && i < shape.size(); ++i)
        matches = pattern.begin()[i] == 0 || pattern.begin()[i] == shape[i];
    if (!matches) {
        std::vector<std::int64_t> expected(pattern);
        throw MLModelError(std::string("the ") + side + " '" + name + "' has shape " + shapeText(shape) +
                           ", expected " + shapeText(expected) + " (0 for any extent)");
    }
    return *constraint;
}

MLMultiArrayConstraint requiredIntegers(const Features& features, const std::string& name, const char* side,
                                        std::initializer_list<std::int64_t> pattern)
{
    auto constraint = requiredArray(features, name, side, pattern);
    if (constraint.dataType != MLMultiArrayDataType::int32)
        throw MLModelError(std::string("the ") + side + " '" + name + "' is not an array of int32");
    return constraint;
}

MLMultiArrayConstraint requiredFloats(const Features& features, const std::string& name, const char* side,
                                      std::initializer_list<std::int64_t> pattern)
{
    auto constraint = requiredArray(features, name, side, pattern);
    if (constraint.dataType != MLMultiArrayDataType::float16 && constraint.dataType != MLMultiArrayDataType::float32)
        throw MLModelError(std::string("the ") + side + " '" + name + "' is not an array of float16 or float32");
    return constraint;
}

void refuseOtherOutputs(const Features& outputs, std::initializer_list<std::string_view> known, const char* kind)
{
    for (const auto& [name, feature] : outputs)
        if (std::find(known.begin(), known.end(), name) == known.end())
            throw MLModelError("the output '" + name + "' is not one " + kind + " makes");
}

std::optional<MLMultiArrayConstraint> optionalArray(const Features& features, const std::string& name, const char* side,
                                                    std::initializer_list<std::int64_t> pattern)
{
    if (!features.contains(name))
        return std::nullopt;
    return requiredArray(features, name, side, pattern);
}

std::map<std::string, MLFeatureValue> zeroValues(const Features& features)
{
    std::map<std::string, MLFeatureValue> values;
    for (const auto& [name, feature] : features) {
        if (const auto& constraint = feature.multiArrayConstraint)
            values.emplace(name, MLFeatureValue(MLMultiArray(constraint->shape, constraint->dataType)));
        else
            values.emplace(name, MLFeatureValue(std::int64_t{0}));
    }
    return values;
}

std::int64_t firstInteger(const MLFeatureProvider& inputs, const std::string& name)
{
    return inputs.featureValue(name)->multiArrayValue()->values<std::int32_t>()[0];
}

MLMultiArray inputArray(const MLFeatureProvider& inputs, const std::string& name)
{
    return *inputs.featureValue(name)->multiArrayValue();
}

void widenHalves(const MLMultiArray& array, float* out)
{
    Platform::ML::widenHalfFloats(reinterpret_cast<const std::byte*>(array.values<Float16>().data()),
                                  static_cast<std::size_t>(array.count()), out);
}

MLMultiArray channelMajorArray(const MLMultiArrayConstraint& constraint, const float* values, long positions,
                               long channels)
{
    MLMultiArray array(constraint.shape, constraint.dataType);
    if (constraint.dataType == MLMultiArrayDataType::float32) {
        Platform::ML::transpose(values, positions, channels, array.mutableValues<float>().data());
        return array;
    }
    std::byte* out = array.mutableBytes();
    // Tiles of the output: channels c0.. by positions p0..
    forEachTile(channels, positions, [&](long c0, long rows, long p0, long columns) {
        float turned[kTile * kTile];
        for (long c = 0; c < rows; ++c)
            for (long p = 0; p < columns; ++p)
                turned[c * kTile + p] = values[(p0 + p) * channels + c0 + c];
        for (long c = 0; c < rows; ++c)
            Platform::ML::narrowToHalfFloats(turned + c * kTile, static_cast<size_t>(columns),
                                             out + ((c0 + c) * positions + p0) * sizeof(Float16));
    });
    return array;
}

void positionMajorFloats(const MLMultiArray& array, long channels, long positions, float* out)
{
    if (array.dataType() == MLMultiArrayDataType::float32) {
        Platform::ML::transpose(array.values<float>().data(), channels, positions, out);
        return;
    }
    const std::byte* in = array.bytes();
    forEachTile(channels, positions, [&](long c0, long rows, long p0, long columns) {
        float widened[kTile * kTile];
        for (long c = 0; c < rows; ++c)
            Platform::ML::widenHalfFloats(in + ((c0 + c) * positions + p0) * sizeof(Float16),
                                          static_cast<size_t>(columns), widened + c * kTile);
        for (long p = 0; p < columns; ++p)
            for (long c = 0; c < rows; ++c)
                out[(p0 + p) * channels + c0 + c] = widened[c * kTile + p];
    });
}

MLMultiArray floatArray(const MLMultiArrayConstraint& constraint, const float* values)
{
    MLMultiArray array(constraint.shape, constraint.dataType);
    const auto count = static_cast<std::size_t>(array.count());
    if (constraint.dataType == MLMultiArrayDataType::float32)
        std::copy_n(values, count, array.mutableValues<float>().data());
    else
        Platform::ML::narrowToHalfFloats(values, count, array.mutableBytes());
    return array;
}

} // namespace Platform::CoreML::KindFeatures
