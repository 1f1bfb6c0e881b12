#pragma once

#include "App/Audio/RingBuffer.h"
#include "App/Insertion/TextInserting.h"
#include "App/Processing/TextProcessor.h"
#include "App/Processing/UtteranceSpacing.h"
#include "App/STT/STTEngine.h"
#include "App/VAD/VoiceActivityDetector.h"
#include "Platform/Concurrency/WorkerPool.h"
#include "Platform/Desktop/FrontmostApplication.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace QEL {

// Turns the stream of 100 ms microphone frames into utterances and drives each
// through the engine, the text processor and then a voice command or the
// inserter.
//
// Per-frame work (level, pre-roll, voice detection, buffer growth) runs on the
// thread that delivers frames; start(), stop() and processAudioBuffer() must all
// be called from that one thread. Engine work runs on a small worker pool:
// final transcriptions (end points, forced flushes, stop) go through one
// first-in-first-out queue and run one at a time, in order, so no utterance is
// dropped or overtaken; beside them at most one preview runs. Their texts are
// reported as soon as they are transcribed, and inserted (or their voice
// commands carried out) in the same order by a thread of their own, so that an
// application slow to take a paste holds up neither the transcriptions nor
// the reports.
//
// Each utterance belongs to the window that had the keyboard focus when it
// was transcribed (see WindowLookup): when its turn comes it goes there if
// keys reach that window (or its application window) then, and otherwise
// nowhere, and the log says so. One that waits for its turn may wait while
// the user glances at another window and comes back; once something said
// into another window waits behind it, it waits only while keys reach its
// own (see SaidInto). An utterance inserted into the application window that
// received the one before it in the same recording is kept apart from it by
// a space, as the recording's text keeps them (see UtteranceSpacing),
// whichever of its windows has the focus; the text reported stays as it is.
// An inserter that asks for an utterance's text again, having waited for the
// application to be ready for it, gets the utterances for the same
// application window that have come meanwhile with it, of this recording or
// later ones, up to a voice command, so that one insertion brings them all
// and none falls more than one wait behind.
class StreamingPipeline {
public:
    static constexpr size_t sampleRate = 16000;
    static constexpr size_t maxSpeechBufferSamples = 160000; // forced flush at 10 s
    static constexpr size_t partialThresholdSamples = 80000; // previews from 5 s
    static constexpr double preRollSeconds = 0.5;
    static constexpr float noiseGateRMS = 0.005f;

    // The window that text goes to now, the one that receives keys; none when
    // it cannot be told. Asked on the transcription thread.
    using WindowLookup = std::function<std::optional<std::uint32_t>()>;
    // The application window of a window that text goes to.
    using ApplicationLookup = std::function<ApplicationWindow(std::uint32_t window)>;
    // As the X server tells it: the window's top-level window (the window
    // itself once it is gone) and the process that made the window.
    static ApplicationWindow applicationOnDisplay(std::uint32_t window);

    StreamingPipeline(std::unique_ptr<VoiceActivityDetector> vad, std::shared_ptr<STTEngine> engine,
                      std::unique_ptr<TextProcessor> processor, std::shared_ptr<TextInserting> inserter,
                      WindowLookup focusWindow = &Platform::focusWindow,
                      ApplicationLookup applicationOf = &applicationOnDisplay);
    // Runs every transcription already queued before returning.
    ~StreamingPipeline();

    StreamingPipeline(const StreamingPipeline&) = delete;
    StreamingPipeline& operator=(const StreamingPipeline&) = delete;

    // Set before start(). onAudioLevel and onSpeechStateChange are called on the
    // frame thread, the others on worker threads. onTranscript names the
    // recording whose audio the text came from.
    std::function<void(const ProcessedResult&, std::uint64_t recording)> onTranscript;
    std::function<void(const std::string&)> onPartialTranscript;
    std::function<void(float level)> onAudioLevel;
    std::function<void(bool isSpeaking)> onSpeechStateChange;
    std::function<void(const std::exception&)> onError;
    std::function<void(double milliseconds)> onLatencyReport;

    // Starts the recording that the reports of its texts name by `recording`;
    // each recording has a number of its own.
    void start(std::uint64_t recording);
    // Hands any buffered speech to the transcription queue.
    void stop();
    // NaN and infinite samples in the frame count as silence.
    void processAudioBuffer(const std::vector<float>& frame);

    // Waits until every queued final transcription has finished and reported
    // its text; false when the time limit passed first. Insertions may still
    // be under way.
    bool waitUntilIdle(std::chrono::milliseconds timeLimit);

    // For the end of the program: texts still to come are reported but not
    // inserted, and an insertion or a command's paste under way stops early.
    // Any thread.
    void stopInserting();
    // Drops the final transcriptions that wait in the queue and have not
    // started; returns how many samples of audio they held. Any thread.
    std::size_t discardQueuedAudio();
    // Runs the transcriptions still queued, waits for those running, and ends
    // the worker threads; afterwards no work runs and none is taken. Not on a
    // worker thread, nor on the main thread while an insertion may wait for it.
    void finish();

    // True while a final transcription runs or waits in the queue.
    bool isTranscribing() const;
    // True while a text is being inserted or a command carried out, or one
    // waits for its turn.
    bool isInserting() const;
    double lastTranscriptionLatencyMs() const;
    int totalTranscriptions() const;

private:
    struct QueuedTranscription {
        std::vector<float> audio;
        bool isPartial; // a forced flush of an utterance still in progress
        std::uint64_t recording;
    };

    void processFiniteFrame(const std::vector<float>& frame);
    void handleSpeechFrame(const std::vector<float>& frame);
    void handleEndpoint(const std::vector<float>& frame);
    // Previews an utterance from 5 s and flushes it at 10 s, whatever its
    // frames are: a long quiet stretch under a long silence limit counts too.
    void handleLongUtterance();
    void enqueueTranscription(std::vector<float> audio, bool isPartial);
    void startPreviewIfIdle();
    void runQueuedTranscriptions();
    void runPreview(const std::vector<float>& audio);
    void transcribeAndInsert(const QueuedTranscription& transcription);
    struct PendingInsertion {
        ProcessedResult processed;
        // Its recording, and the window that had the focus when it was
        // transcribed.
        InsertionPlace place;
    };
    void enqueueInsertion(PendingInsertion insertion);
    // Takes the oldest insertion queued, if any, as the one under way, and
    // what tells it that something for another window waits behind it.
    std::optional<PendingInsertion> nextInsertion(std::stop_token& othersWaiting);
    void insert(PendingInsertion insertion, std::stop_token othersWaiting);
    // Inserts the texts of `utterances`, all for one application window, as
    // one, and those for it that come while the inserter waits with them.
    void insertTexts(std::vector<PendingInsertion>& utterances, std::stop_token othersWaiting);
    // Moves the texts for the application window of `utterances` waiting at
    // the head of the queue to the end of `utterances`; up to a command,
    // which must come after them.
    void takeWaitingTexts(std::vector<PendingInsertion>& utterances);
    void reportEngineFailure(const std::exception& error);

    std::unique_ptr<VoiceActivityDetector> vad_;
    std::shared_ptr<STTEngine> engine_;
    std::unique_ptr<TextProcessor> processor_;
    std::shared_ptr<TextInserting> inserter_;
    WindowLookup focusWindow_;

    // Frame thread only.
    std::vector<float> speechBuffer_;
    RingBuffer<float> preSpeechBuffer_{preRollSeconds, static_cast<double>(sampleRate)};
    bool isActive_ = false;
    long frameCount_ = 0;
    long lastLogFrame_ = 0;
    std::uint64_t recording_ = 0;

    // Shared between the frame thread and the workers.
    mutable std::mutex mutex_;
    std::condition_variable queueDrained_;
    std::deque<QueuedTranscription> queue_;
    bool isDrainingQueue_ = false;
    bool isPreviewRunning_ = false;
    bool isFinished_ = false;
    std::size_t insertionsToRun_ = 0;
    // What the insertion thread is to insert, oldest first; each job of the
    // thread takes the oldest, so that one that took later texts along
    // leaves the next to the next.
    std::deque<PendingInsertion> insertions_;
    // The application window of the insertion under way, which gives way
    // once something for another waits behind it.
    std::optional<ApplicationWindow> inserting_;
    std::stop_source givingWay_;
    std::mutex finishing_;
    std::atomic<bool> isInsertionStopped_ = false;
    double lastTranscriptionLatencyMs_ = 0;
    int totalTranscriptions_ = 0;

    ApplicationLookup applicationOf_;
    // Only the insertion thread uses it.
    UtteranceSpacing spacing_;

    // Inserts the texts in the order they were transcribed. After everything
    // it uses; gone once finish() has run.
    std::optional<Platform::WorkerPool> insertionWorker_{std::in_place, 1};
    // Last, so that it is destroyed first: its threads finish their jobs while
    // everything they use is still alive, the insertion thread included. One
    // thread drains the queue, the other runs the preview, so a preview never
    // delays a final transcription. Gone once finish() has run.
    std::optional<Platform::WorkerPool> workers_{std::in_place, 2};
};

} // namespace QEL
