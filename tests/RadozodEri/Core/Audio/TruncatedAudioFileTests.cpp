#include "RadozodEri/Core/Audio/AudioProcessor.h"

#include "Platform/Audio/AudioFile.h"
#include "RadozodEri/Core/Audio/WaveFile.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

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

namespace {

// Writes seven seconds of a 440 Hz sine of peak 0.5 in a compressed format.
void writeCompressed(const std::filesystem::path& path, int format, int rate, int channels)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        throw std::runtime_error(std::string("cannot write ") + path.string() + ": " + sf_strerror(nullptr));
    const std::vector<float> tone = TestSupport::sine(static_cast<std::size_t>(7 * rate), 440, rate, 0.5f);
    std::vector<float> interleaved;
    for (float sample : tone)
        interleaved.insert(interleaved.end(), static_cast<std::size_t>(channels), sample);
    sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(tone.size()));
    sf_close(file);
}

// The frames the sound-file library decodes from the file, read to its end.
std::int64_t decodableFrames(const std::filesystem::path& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        throw std::runtime_error(std::string("cannot read ") + path.string());
    std::vector<float> block(4096 * static_cast<std::size_t>(info.channels));
    std::int64_t frames = 0;
    for (sf_count_t read; (read = sf_readf_float(file, block.data(), 4096)) > 0;)
        frames += read;
    sf_close(file);
    return frames;
}

} // namespace

// An Ogg stream cut short has no last page to tell its length by; it is read
// to where its audio ends, as a WAV cut short is.
TEST(TruncatedAudioFile, ACompressedStreamCutShortLoadsTheAudioItHolds)
{
    struct Case {
        const char* name;
        int format;
        int rate;
        int channels;
    };
    const Case cases[] = {
        {"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2},
        {"opus.ogg", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 1},
    };
    TestSupport::TemporaryFolder folder;
    for (const Case& c : cases) {
        const std::filesystem::path path = folder / c.name;
        writeCompressed(path, c.format, c.rate, c.channels);
        std::filesystem::resize_file(path, std::filesystem::file_size(path) * 3 / 4);
        ASSERT_FALSE(Platform::Audio::AudioFile(path).lengthKnown()) << c.name;
        const std::int64_t held = decodableFrames(path);
        // Most of the three quarters of the seven seconds left decode.
        ASSERT_GT(held, 2 * c.rate) << c.name;
        ASSERT_LT(held, 6 * c.rate) << c.name;
        const auto expected = static_cast<double>(held) * 16000 / c.rate;

        const std::vector<float> samples =
            AudioProcessor::loadAudioAsFloatArray(path, AudioProcessor::ChannelMode::sumChannels());
        EXPECT_NEAR(static_cast<double>(samples.size()), expected, 2) << c.name;
        EXPECT_NEAR(*std::max_element(samples.begin(), samples.end()), 0.5f, 0.05f) << c.name;
        const auto buffer = AudioProcessor::loadAudio(path, AudioProcessor::ChannelMode::sumChannels());
        EXPECT_NEAR(static_cast<double>(buffer.frameLength()), expected, 2) << c.name;
    }
}
