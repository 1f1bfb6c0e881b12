// Loading audio files as 16 kHz mono samples.

#include "RadozodEri/Core/Audio/AudioProcessor.h"

#include "RadozodEri/Core/Audio/PCMBufferAppending.h"
#include "RadozodEri/Core/Audio/PlausibleLength.h"
#include "RadozodEri/Core/Constants.h"
#include "RadozodEri/Utilities/WhisperError.h"
#include "RuntimeCore/Logging/Logging.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <future>
#include <limits>

namespace RadozodEri {

using Platform::Audio::AudioFile;
using Platform::Audio::AudioFileError;
using Platform::Audio::PCMBuffer;
using RuntimeCore::Logging;
using RuntimeCore::textualForm;

namespace {

// The most audio loadAudioAsFloatArray holds in buffers at a time, in seconds.
constexpr double longFileWindow = 600;

std::unique_ptr<AudioFile> openAudioFile(const std::string& path)
{
    if (!std::filesystem::exists(path))
        throw WhisperError::loadAudioFailed("Resource path does not exist " + path);
    return std::make_unique<AudioFile>(path);
}

void requireLoadableLength(const AudioFile& file)
{
    if (file.length() >= AudioProcessor::frameCountLimit)
        throw WhisperError::loadAudioFailed("Audio file is too long: " + std::to_string(file.length()) + " frames");
}

// A conversion to the target rate stays below the frame count limit, the most
// a buffer holds: a file at a very low rate converts to thousands of times
// as many samples as it holds.
void requireConvertibleLength(std::int64_t frameCount, double sampleRate)
{
    const double converted =
        std::trunc(static_cast<double>(frameCount) / sampleRate * AudioProcessor::targetSampleRate);
    if (converted >= static_cast<double>(AudioProcessor::frameCountLimit))
        throw WhisperError::loadAudioFailed("Audio of " + std::to_string(frameCount) + " frames at " +
                                            textualForm(sampleRate) + " Hz would convert to " +
                                            std::to_string(static_cast<std::int64_t>(converted)) +
                                            " samples, more than a load can hold");
}

// The frame at `time` seconds, truncated.
std::int64_t frameAt(double time, double sampleRate, const char* which)
{
    const double frame = std::trunc(time * sampleRate);
    if (!std::isfinite(frame) || frame < 0 || frame >= static_cast<double>(std::numeric_limits<std::int64_t>::max()))
        throw WhisperError::loadAudioFailed(std::string(which) + " time " + textualForm(time) +
                                            " is outside the audio");
    return static_cast<std::int64_t>(frame);
}

// `frameCount` frames from the file's position, read `readSize` at a time
// into a buffer that grows past the plausible length with what the file
// holds: its header may state more than it has.
PCMBuffer readGrowing(AudioFile& file, std::int64_t frameCount, std::int64_t readSize)
{
    std::optional<PCMBuffer> buffer =
        PCMBuffer::make(file.processingFormat(), static_cast<std::uint32_t>(plausibleFrames(file, frameCount)));
    std::optional<PCMBuffer> block = PCMBuffer::make(
        file.processingFormat(), static_cast<std::uint32_t>(std::min(readSize, std::max<std::int64_t>(frameCount, 1))));
    if (!buffer || !block)
        throw WhisperError::loadAudioFailed("Unable to create audio buffer");
    while (buffer->frameLength() < frameCount) {
        try {
            file.read(*block, static_cast<std::uint32_t>(std::min(readSize, frameCount - buffer->frameLength())));
        } catch (const AudioFileError& error) {
            throw WhisperError::loadAudioFailed(std::string("Failed to read audio file: ") + error.what());
        }
        if (block->frameLength() == 0)
            break;
        if (!appendGrowing(*buffer, *block, static_cast<std::uint32_t>(frameCount)))
            throw WhisperError::loadAudioFailed("Unable to create audio buffer");
    }
    return std::move(*buffer);
}

void logBufferDetails(const char* label, double sampleRate, unsigned channelCount, std::int64_t frameLength)
{
    Logging::debug(std::string(label) + " details - Sample Rate: " + textualForm(sampleRate) + " Hz, Channel Count: " +
                   std::to_string(channelCount) + ", Frame Length: " + std::to_string(frameLength) +
                   ", Duration: " + textualForm(static_cast<double>(frameLength) / sampleRate) + "s");
}

} // namespace

PCMBuffer AudioProcessor::loadAudio(const std::string& fromPath, const ChannelMode& channelMode,
                                    std::optional<double> startTime, std::optional<double> endTime,
                                    std::optional<std::int64_t> maxReadFrameSize)
{
    const std::unique_ptr<AudioFile> file = openAudioFile(fromPath);
    return loadAudio(*file, channelMode, startTime, endTime, maxReadFrameSize);
}

PCMBuffer AudioProcessor::loadAudio(AudioFile& fromFile, const ChannelMode& channelMode,
                                    std::optional<double> startTime, std::optional<double> endTime,
                                    std::optional<std::int64_t> maxReadFrameSize)
{
    const double sampleRate = fromFile.sampleRate();
    const unsigned channelCount = fromFile.channelCount();
    requireLoadableLength(fromFile);
    const std::int64_t readSize = maxReadFrameSize.value_or(Constants::defaultAudioReadFrameSize);
    if (readSize < 1 || readSize >= frameCountLimit)
        throw WhisperError::loadAudioFailed("Cannot read " + std::to_string(readSize) + " frames at a time");
    const std::int64_t startFrame = frameAt(startTime.value_or(0), sampleRate, "Start");
    const std::int64_t endFrame =
        endTime ? std::min(fromFile.length(), frameAt(*endTime, sampleRate, "End")) : fromFile.length();
    if (startFrame > endFrame)
        throw WhisperError::loadAudioFailed("Start frame " + std::to_string(startFrame) + " lies after end frame " +
                                            std::to_string(endFrame));
    const std::int64_t frameCount = endFrame - startFrame;
    requireConvertibleLength(frameCount, sampleRate);
    fromFile.setFramePosition(startFrame);

    std::optional<PCMBuffer> buffer;
    if (sampleRate == targetSampleRate && channelCount == 1) {
        buffer = readGrowing(fromFile, frameCount, readSize);
    } else {
        buffer = resampleAudio(fromFile, targetSampleRate, 1, channelMode, frameCount, readSize);
        if (!buffer)
            throw WhisperError::loadAudioFailed("Failed to process audio buffer");
    }
    logBufferDetails("Audio source", sampleRate, channelCount, fromFile.length());
    logBufferDetails("Audio buffer", buffer->format().sampleRate, buffer->format().channelCount, buffer->frameLength());
    RuntimeCore::logCurrentMemoryUsage("After loadAudio function");
    return std::move(*buffer);
}

std::vector<float> AudioProcessor::loadAudioAsFloatArray(const std::string& fromPath, const ChannelMode& channelMode,
                                                         std::optional<double> startTime, std::optional<double> endTime)
{
    const std::unique_ptr<AudioFile> file = openAudioFile(fromPath);
    requireLoadableLength(*file);
    const double sampleRate = file->sampleRate();
    const double duration = static_cast<double>(file->length()) / sampleRate;
    // The same refusals as loadAudio's, before any window is loaded.
    const std::int64_t startFrame = frameAt(startTime.value_or(0), sampleRate, "Start");
    const std::int64_t endFrame =
        endTime ? std::min(file->length(), frameAt(*endTime, sampleRate, "End")) : file->length();
    if (startFrame > endFrame)
        throw WhisperError::loadAudioFailed("Start frame " + std::to_string(startFrame) + " lies after end frame " +
                                            std::to_string(endFrame));
    requireConvertibleLength(endFrame - startFrame, sampleRate);
    double start = startTime.value_or(0);
    const double end = std::min(endTime.value_or(duration), duration);
    // Room for the stated length as far as the file's size makes it
    // plausible; past that it grows with what the file gives.
    const auto stated = static_cast<std::size_t>(std::ceil(std::max(0.0, end - start) * targetSampleRate)) + 1;
    std::vector<float> samples;
    samples.reserve(static_cast<std::size_t>(plausibleFrames(*file, static_cast<std::int64_t>(stated))));
    while (start < end) {
        const double windowEnd = std::min(end, start + longFileWindow);
        // The window's buffer goes at once, so its samples are taken whole
        // rather than copied out and cleared piece by piece.
        const PCMBuffer window = loadAudio(*file, channelMode, start, windowEnd);
        const std::size_t needed = samples.size() + window.frameLength();
        if (needed > samples.capacity())
            samples.reserve(std::max(needed, std::min(stated, 2 * samples.capacity())));
        samples.insert(samples.end(), window.frames(0).begin(), window.frames(0).end());
        // A file that ends before its stated length has nothing more to give.
        if (file->framePosition() < frameAt(windowEnd, sampleRate, "End"))
            break;
        start = windowEnd;
    }
    return samples;
}

std::vector<AudioLoadOutcome> AudioProcessor::loadAudio(const std::vector<std::string>& at,
                                                        const ChannelMode& channelMode)
{
    std::vector<std::future<std::vector<float>>> loads;
    loads.reserve(at.size());
    for (const std::string& path : at)
        loads.push_back(
            std::async(std::launch::async, [path, channelMode] { return loadAudioAsFloatArray(path, channelMode); }));
    std::vector<AudioLoadOutcome> outcomes;
    outcomes.reserve(loads.size());
    for (auto& load : loads) {
        try {
            outcomes.emplace_back(load.get());
        } catch (...) {
            outcomes.emplace_back(std::current_exception());
        }
    }
    return outcomes;
}

} // namespace RadozodEri
