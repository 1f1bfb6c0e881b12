#pragma once

// Recordings dictated through the pipeline with the desktop's real inserters:
// a scripted engine answers each utterance with the next text given, and the
// recording's text is kept as the history keeps it. The calling thread, the
// main thread, delivers the frames and, waiting, answers the clipboard
// requests of pastes.

#include "App/Audio/StreamingPipeline.h"
#include "App/Processing/UtteranceSpacing.h"
#include "App/VAD/EnergyVAD.h"

#include "App/Doubles/PipelineFakes.h"
#include "Support/Waiting.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace QEL::Testing {

class Dictation {
public:
    explicit Dictation(std::shared_ptr<TextInserting> inserter)
        : pipeline_(std::make_unique<EnergyVAD>(0.015f, 400), engine_,
                    std::make_unique<TextProcessor>(std::nullopt, std::nullopt, SmartFormatter{},
                                                    [] { return AppContext(AppContext::general); }),
                    std::move(inserter))
    {
        pipeline_.onTranscript = [this](const ProcessedResult& result) {
            const std::lock_guard lock(historyAccess_);
            history_ = joinedUtterances(history_, result.text);
        };
    }
    ~Dictation() { pipeline_.finish(); }

    Dictation(const Dictation&) = delete;
    Dictation& operator=(const Dictation&) = delete;

    // A new recording, whose text starts empty.
    void start()
    {
        {
            const std::lock_guard lock(historyAccess_);
            history_.clear();
        }
        pipeline_.start();
    }
    void stop() { pipeline_.stop(); }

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
        return TestSupport::waitUntil([&] { return !pipeline_.isTranscribing(); }, limit);
    }

    // The recording's text as the history keeps it.
    std::string history()
    {
        const std::lock_guard lock(historyAccess_);
        return history_;
    }

    StreamingPipeline& pipeline() { return pipeline_; }

private:
    static constexpr std::size_t frameSize = 1600; // 100 ms

    std::shared_ptr<ScriptedEngine> engine_ = std::make_shared<ScriptedEngine>();
    std::mutex historyAccess_;
    std::string history_;
    StreamingPipeline pipeline_;
};

} // namespace QEL::Testing
