#include "Platform/CoreML/Kinds/AudioEncoderKind.h"

#include "Platform/CoreML/Folder/ModelFolder.h"
#include "Platform/CoreML/Kinds/KindFeatures.h"
#include "Platform/CoreML/Kinds/WhisperFolderModel.h"
#include "Platform/CoreML/Kinds/WindowMemory.h"

namespace Platform::CoreML {

using namespace KindFeatures;

std::unique_ptr<ModelComputation> AudioEncoderKind::make(std::shared_ptr<const ModelFolder> folder)
{
    const auto& description = folder->description();
    auto model = whisperModelOfFolder(folder, "encoder");
    const auto& hp = model.hparams;
    requiredFloats(description.inputDescriptionsByName, "melspectrogram_features", "input",
                   {1, hp.nMels, 1, model.melFrames()});
    const auto output = requiredFloats(description.outputDescriptionsByName, "encoder_output_embeds", "output",
                                       {1, hp.nAudioState, 1, hp.nAudioCtx});
    refuseOtherOutputs(description.outputDescriptionsByName, {"encoder_output_embeds"}, "an audio encoder");
    std::unique_ptr<AudioEncoderKind> kind(new AudioEncoderKind(std::move(model), output));
    // The first window's buffers are ready once the model is, as the
    // first dictation after a load should not wait for them.
    kind->workspaces_.prepare();
    return kind;
}

AudioEncoderKind::AudioEncoderKind(Platform::ML::WhisperModel model, MLMultiArrayConstraint output)
    : model_(std::move(model)), output_(std::move(output)),
      workspaces_([this] { return std::make_unique<Workspace>(model_); })
{
}

AudioEncoderKind::Workspace::Workspace(const Platform::ML::WhisperModel& model)
    : encoder(model), positions(static_cast<std::size_t>(model.hparams.nAudioCtx) * model.hparams.nAudioState)
{
}

std::map<std::string, MLFeatureValue> AudioEncoderKind::predict(const MLFeatureProvider& inputs) const
{
    const auto& hp = model_.hparams;
    const MLMultiArray features = inputArray(inputs, "melspectrogram_features");
    const auto workspace = workspaces_.take();
    {
        const auto scratch = WindowMemory::shared().take(workspace->encoder.scratchSize() * sizeof(float));
        workspace->encoder.encode(floatsOf(features, workspace->features), workspace->positions.data(),
                                  reinterpret_cast<float*>(scratch.data()));
    }
    return {{"encoder_output_embeds",
             MLFeatureValue(channelMajorArray(output_, workspace->positions.data(), hp.nAudioCtx, hp.nAudioState))}};
}

} // namespace Platform::CoreML
