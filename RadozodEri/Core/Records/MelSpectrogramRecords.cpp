#include "RadozodEri/Core/Records/MelSpectrogramRecords.h"

namespace RadozodEri {
namespace {

constexpr std::array<RecordFeature<MelSpectrogramInput>, 1> kMelSpectrogramFeatures{{{"audio", &MelSpectrogramInput::audio}}};

} // namespace

std::span<const RecordFeature<MelSpectrogramInput>> MelSpectrogramInput::features() { return kMelSpectrogramFeatures; }

MelSpectrogramOutput::MelSpectrogramOutput(MLMultiArray melspectrogram_features)
    : OutputRecord(providerOf({{"melspectrogram_features", MLFeatureValue(std::move(melspectrogram_features))}}))
{
}

} // namespace RadozodEri
