#include "RadozodEri/Core/Audio/AudioProcessor.h"

#include "Platform/Audio/AudioFile.h"
#include "RadozodEri/Core/Audio/WaveFile.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace RadozodEri;

// A file cut short after it was opened still states its old length; reading
// it ends where its audio ends instead of asking for the rest for ever.
TEST(TruncatedAudioFile, ResamplingEndsWhereTheAudioEnds)
{
    TestSupport::TemporaryFolder folder;
    const std::filesystem::path path = folder / "stereo.wav";
    TestSupport::writeWaveFile(path, 48000, 2, std::vector<float>(2 * 48000, 0.25f));
    Platform::Audio::AudioFile file(path);
    ASSERT_EQ(file.length(), 48000);
    // The 44-byte header and a quarter of the frames, 8 bytes each, are left.
    std::filesystem::resize_file(path, 44 + 12000 * 8);

    const auto mono =
        AudioProcessor::loadAudio(file, AudioProcessor::ChannelMode::sumChannels(), std::nullopt, std::nullopt, 4800);
    EXPECT_EQ(mono.format().sampleRate, 16000);
    EXPECT_EQ(mono.frameLength(), 4000u);
    EXPECT_EQ(file.framePosition(), 12000);
}
