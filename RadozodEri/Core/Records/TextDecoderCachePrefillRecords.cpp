#include "RadozodEri/Core/Records/TextDecoderCachePrefillRecords.h"

namespace RadozodEri {
namespace {

constexpr std::array<RecordFeature<TextDecoderCachePrefillInput>, 2> kCachePrefillFeatures{{
    {"task", &TextDecoderCachePrefillInput::task},
    {"language", &TextDecoderCachePrefillInput::language},
}};

} // namespace

std::span<const RecordFeature<TextDecoderCachePrefillInput>> TextDecoderCachePrefillInput::features() { return kCachePrefillFeatures; }

TextDecoderCachePrefillOutput::TextDecoderCachePrefillOutput(MLMultiArray key_cache_prefill,
                                                             MLMultiArray value_cache_prefill)
    : OutputRecord(providerOf({{"key_cache_prefill", MLFeatureValue(std::move(key_cache_prefill))},
                               {"value_cache_prefill", MLFeatureValue(std::move(value_cache_prefill))}}))
{
}

} // namespace RadozodEri
