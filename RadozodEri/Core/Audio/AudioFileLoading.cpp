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
#include <new>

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

// The most 16 kHz samples a load makes for each byte of its file. Real
// recordings stay far below it: an uncompressed file at 8 kHz or more makes
// at most two, speech codecs at their lowest bit rates a few dozen, and the
// most compact real content, a lossless file of digital silence at 8 kHz,
// about 700. Past it lies a file made to cost its reader: a WAV of half a
// megabyte at 1 Hz would convert to billions of samples.
constexpr std::int64_t convertedSamplesPerFileByte = 1024;

// The most frames of any channel count read at a time to see how far a file
// goes: small beside what the load then holds.
constexpr std::int64_t lookAheadSamples = 65536;

// A file whose length its reader cannot tell is read to its end instead.
void requireLoadableLength(const AudioFile& file)
{
    if (file.lengthKnown() && file.length() >= AudioProcessor::frameCountLimit)
        throw WhisperError::loadAudioFailed("Audio file is too long: " + std::to_string(file.length()) + " frames");
}

// The samples `frameCount` frames at `sampleRate` make at the target rate.
double convertedLength(std::int64_t frameCount, double sampleRate)
{
    return std::trunc(static_cast<double>(frameCount) / sampleRate * AudioProcessor::targetSampleRate);
}

// A conversion to the target rate stays below the frame count limit, the most
// a buffer holds.
void requireConvertibleLength(std::int64_t frameCount, double sampleRate)
{
    const double converted = convertedLength(frameCount, sampleRate);
    if (converted >= static_cast<double>(AudioProcessor::frameCountLimit))
        throw WhisperError::loadAudioFailed("Audio of " + std::to_string(frameCount) + " frames at " +
                                            textualForm(sampleRate) + " Hz would convert to " +
                                            std::to_string(static_cast<std::int64_t>(converted)) +
                                            " samples, more than a load can hold");
}

// How many of the next `wanted` frames from `from` on the file holds, read a
// few at a time and dropped.
std::int64_t framesHeld(AudioFile& file, std::int64_t from, std::int64_t wanted)
{
    const std::int64_t blockFrames = std::max<std::int64_t>(1, lookAheadSamples / file.channelCount());
    std::optional<PCMBuffer> block = PCMBuffer::make(file.processingFormat(), static_cast<std::uint32_t>(blockFrames));
    if (!block)
        throw WhisperError::loadAudioFailed("Unable to create audio buffer");
    std::int64_t held = 0;
    try {
        file.setFramePosition(from);
        while (held < wanted) {
            file.read(*block, static_cast<std::uint32_t>(std::min(blockFrames, wanted - held)));
            if (block->frameLength() == 0)
                break;
            held += block->frameLength();
        }
    } catch (const AudioFileError& error) {
        throw WhisperError::loadAudioFailed(std::string("Failed to read audio file: ") + error.what());
    }
    return held;
}

// The end frame of a load of the frames from `startFrame` to `endFrame`.
// When they would convert to more samples than the file's size allows, the
// file is read ahead, unconverted, up to the first frame past that: its
// header may state more than it holds, or nothing at all for a stream cut
// short, and reading costs little beside converting a file at a low rate. A
// file that holds that frame is refused; one that ends sooner ends the load
// where it ends. Leaves the read position anywhere.
std::int64_t endWithinSizeBound(AudioFile& file, std::int64_t startFrame, std::int64_t endFrame)
{
    const double sampleRate = file.sampleRate();
    const auto bytes =
        static_cast<std::int64_t>(std::min<std::uintmax_t>(file.byteCount(), INT64_MAX / convertedSamplesPerFileByte));
    const std::int64_t limit = bytes * convertedSamplesPerFileByte;
    const std::int64_t stated = endFrame - startFrame;
    if (convertedLength(stated, sampleRate) <= static_cast<double>(limit))
        return endFrame;
    // The fewest frames that convert to more than the limit.
    auto passing =
        static_cast<std::int64_t>(static_cast<double>(limit) * sampleRate / AudioProcessor::targetSampleRate);
    while (convertedLength(passing, sampleRate) <= static_cast<double>(limit))
        ++passing;
    const std::int64_t wanted = std::min(passing, stated);
    const std::int64_t held = framesHeld(file, startFrame, wanted);
    if (held < wanted)
        return startFrame + held;
    const std::string bound =
        std::to_string(limit) + " that a file of " + std::to_string(file.byteCount()) + " bytes may make";
    if (file.lengthKnown())
        throw WhisperError::loadAudioFailed(
            "Audio of " + std::to_string(stated) + " frames at " + textualForm(sampleRate) + " Hz would convert to " +
            std::to_string(static_cast<std::int64_t>(convertedLength(stated, sampleRate))) +
            " samples, more than the " + bound);
    throw WhisperError::loadAudioFailed("Audio of at least " + std::to_string(held) + " frames at " +
                                        textualForm(sampleRate) + " Hz would convert to more than the " + bound);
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

// The end frame a load of the frames from `startFrame` to `statedEnd` reads
// to, within what a buffer holds and the file's size bound.
std::int64_t loadableEnd(AudioFile& file, std::int64_t startFrame, std::int64_t statedEnd)
{
    if (file.lengthKnown())
        requireConvertibleLength(statedEnd - startFrame, file.sampleRate());
    const std::int64_t end = endWithinSizeBound(file, startFrame, statedEnd);
    requireConvertibleLength(end - startFrame, file.sampleRate());
    return end;
}

// A file within its bounds may still ask for more memory than the machine
// gives: that is the load's failure, reported as its others are.
WhisperError outOfMemory()
{
    return WhisperError::loadAudioFailed("Not enough memory to hold the audio's samples");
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
try {
    const std::unique_ptr<AudioFile> file = openAudioFile(fromPath);
    return loadAudio(*file, channelMode, startTime, endTime, maxReadFrameSize);
} catch (const std::bad_alloc&) {
    throw outOfMemory();
}

PCMBuffer AudioProcessor::loadAudio(AudioFile& fromFile, const ChannelMode& channelMode,
                                    std::optional<double> startTime, std::optional<double> endTime,
                                    std::optional<std::int64_t> maxReadFrameSize)
try {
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
    const std::int64_t frameCount = loadableEnd(fromFile, startFrame, endFrame) - startFrame;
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
} catch (const std::bad_alloc&) {
    throw outOfMemory();
}

std::vector<float> AudioProcessor::loadAudioAsFloatArray(const std::string& fromPath, const ChannelMode& channelMode,
                                                         std::optional<double> startTime, std::optional<double> endTime)
try {
    const std::unique_ptr<AudioFile> file = openAudioFile(fromPath);
    requireLoadableLength(*file);
    const double sampleRate = file->sampleRate();
    const double duration = static_cast<double>(file->length()) / sampleRate;
    // The same refusals as loadAudio's, before any window is loaded; the
    // windows together then stay within the file's size bound.
    const std::int64_t startFrame = frameAt(startTime.value_or(0), sampleRate, "Start");
    const std::int64_t endFrame =
        endTime ? std::min(file->length(), frameAt(*endTime, sampleRate, "End")) : file->length();
    if (startFrame > endFrame)
        throw WhisperError::loadAudioFailed("Start frame " + std::to_string(startFrame) + " lies after end frame " +
                                            std::to_string(endFrame));
    const std::int64_t frameCount = loadableEnd(*file, startFrame, endFrame) - startFrame;
    double start = startTime.value_or(0);
    const double end = std::min(endTime.value_or(duration), duration);
    // Room for the length as far as the file's size makes it plausible; past
    // that it grows with what the file gives.
    const auto stated = static_cast<std::size_t>(convertedLength(frameCount, sampleRate)) + 1;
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
} catch (const std::bad_alloc&) {
    throw outOfMemory();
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
