#pragma once

// Recordings dictated through the pipeline with the desktop's real inserters
// (and, where given, command effects): a scripted engine answers each
// utterance with the next text given, and the recording's text is kept as the
// history keeps it, with when each utterance was transcribed. The calling thread, the
// main thread, delivers the frames and, waiting, answers the clipboard
// requests of pastes.

#include "App/Audio/StreamingPipeline.h"
#include "App/Processing/UtteranceSpacing.h"
#include "App/VAD/EnergyVAD.h"

#include "App/Doubles/PipelineFakes.h"
#include "Support/Waiting.h"

#include <chrono>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace QEL::Testing {

class Dictation {
public:
    explicit Dictation(std::shared_ptr<TextInserting> inserter, std::shared_ptr<CommandEffects> commands = nullptr)
        : pipeline_(std::make_unique<EnergyVAD>(0.015f, 400), engine_,
                    std::make_unique<TextProcessor>(std::nullopt,
                                                    commands ? std::optional(CommandDetector(commands)) : std::nullopt,
                                                    SmartFormatter{}, [] { return AppContext(AppContext::general); }),
                    std::move(inserter))
    {
        pipeline_.onTranscript = [this](const ProcessedResult& result, std::uint64_t recording) {
            const std::lock_guard lock(historyAccess_);
            std::string& text = histories_[recording];
            text = joinedUtterances(text, result.text);
            transcribedAt_[result.text] = std::chrono::steady_clock::now();
        };
    }
    ~Dictation() { pipeline_.finish(); }

    Dictation(const Dictation&) = delete;
    Dictation& operator=(const Dictation&) = delete;

    // A new recording, whose text starts empty.
    void start() { pipeline_.start(++recordings_); }
    void stop() { pipeline_.stop(); }

    // A whole recording: each of `texts` said as an utterance of it.
    void record(std::initializer_list<const char*> texts)
    {
        start();
        for (const char* text : texts)
            say(text);
        stop();
    }

    // One utterance, which the engine hears as `text`, ended by a pause longer
    // than the silence that ends one.
    void say(const std::string& text)
    {
        engine_->script({text});
        for (int frame = 0; frame < 8; ++frame)
            pipeline_.processAudioBuffer(std::vector<float>(frameSize, 0.1f));
        for (int frame = 0; frame < 6; ++frame) // 600 ms, beyond the 400 ms that end an utterance
            pipeline_.processAudioBuffer(std::vector<float>(frameSize, 0.0f));
    }

    // Until every utterance said has been transcribed and inserted.
    bool waitUntilInserted(std::chrono::milliseconds limit = TestSupport::defaultWaitLimit)
    {
        return TestSupport::waitUntil([&] { return !pipeline_.isTranscribing() && !pipeline_.isInserting(); }, limit);
    }

    // The text of a recording (by default the latest) as the history keeps it.
    std::string history(std::optional<std::uint64_t> recording = std::nullopt)
    {
        const std::lock_guard lock(historyAccess_);
        return histories_[recording.value_or(recordings_)];
    }

    // When the utterance heard as `text` was transcribed; none before.
    std::optional<std::chrono::steady_clock::time_point> transcribedAt(const std::string& text)
    {
        const std::lock_guard lock(historyAccess_);
        const auto found = transcribedAt_.find(text);
        if (found == transcribedAt_.end())
            return std::nullopt;
        return found->second;
    }

    StreamingPipeline& pipeline() { return pipeline_; }

private:
    static constexpr std::size_t frameSize = 1600; // 100 ms

    std::shared_ptr<ScriptedEngine> engine_ = std::make_shared<ScriptedEngine>();
    std::uint64_t recordings_ = 0;
    std::mutex historyAccess_;
    std::map<std::uint64_t, std::string> histories_; // by recording
    std::map<std::string, std::chrono::steady_clock::time_point> transcribedAt_;
    StreamingPipeline pipeline_;
};

} // namespace QEL::Testing
