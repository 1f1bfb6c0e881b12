#include "App/Models/TranscriptHistoryStore.h"
#include "App/State/AppState.h"
#include "Platform/Clipboard/SelectionReader.h"
#include "Platform/EventLoop/MainThread.h"

#include "App/Doubles/DebugLogFile.h"
#include "App/Doubles/ModelCacheFixture.h"
#include "App/Doubles/ScriptedQelCoreLibrary.h"
#include "Support/CopyingClient.h"
#include "Support/DesktopTest.h"
#include "Support/SoundServer.h"
#include "Support/TerminalEmulator.h"
#include "Support/TextField.h"
#include "Support/Waiting.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

using QEL::AppState;
using testing::Contains;
using testing::HasSubstr;
using TestSupport::waitUntil;

namespace {

// Recordings on the real chain: the engine adapter over a scripted library,
// the desktop's inserters typing into a text field of this test, and the
// microphone of a sound server of the test's own, which stays quiet; the
// test speaks by handing frames to the pipeline itself, as the microphone
// would, on the main thread.
class AppStateRecordingTest : public TestSupport::DesktopTest, protected PrivateModelCache {
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        putInCache("ggml-small.en.bin", modelBytes());
        defaults.set(std::string("keystroke"), "insertionMode");
        library.transcriptText = "hello world";
        field.resize(480, 40);
        field.show();
        field.activateWindow();
        ASSERT_TRUE(waitUntil([&] { return field.hasFocus() && QApplication::activeWindow() == &field; }));
        load();
    }

    void TearDown() override
    {
        // What the state's threads queued for the main thread holds on to the
        // engine; it goes while the scripted library is still there.
        state.reset();
        QCoreApplication::processEvents();
        DesktopTest::TearDown();
    }

    void load()
    {
        bool done = false;
        state->loadEngine([&] { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }

    // 100 ms frames: speech, then the quiet that ends it.
    void speak(int speechFrames = 5, int quietFrames = 5) const
    {
        const std::vector<float> speech(1600, 0.1f);
        const std::vector<float> quiet(1600, 0.0f);
        for (int frame = 0; frame < speechFrames; ++frame)
            state->streamingPipeline()->processAudioBuffer(speech);
        for (int frame = 0; frame < quietFrames; ++frame)
            state->streamingPipeline()->processAudioBuffer(quiet);
    }

    // Until `count` transcriptions have ended and the state has taken in their
    // reports, which the pipeline queued before it went idle.
    bool waitForTranscriptions(std::int64_t count) const
    {
        if (!waitUntil(
                [&] { return state->transcriptionCount() >= count && !state->streamingPipeline()->isTranscribing(); }))
            return false;
        bool reached = false;
        Platform::runOnMainThread([&] { reached = true; });
        return waitUntil([&] { return reached; });
    }

    void setAnswer(const std::string& text)
    {
        std::lock_guard lock(library.mutex);
        library.transcriptText = text;
    }

    TestSupport::PrivateSoundServer sound{{{"mic"}}};
    TestSupport::ScopedEnvironment pulse{"PULSE_SERVER", sound.address()};
    TestSupport::ScopedEnvironment modelBase{"QEL_MODEL_BASE_URL", "http://127.0.0.1:9/"};
    QEL::Testing::DebugLogFile debugLog;
    Platform::UserDefaults defaults{dataHome / "QEL.json"};
    QEL::TranscriptHistoryStore history{dataHome / "Transcripts"};
    ScriptedQelCore library;
    QLineEdit field;
    std::shared_ptr<AppState> state = AppState::create(defaults, history, ScriptedQelCore::library());
};

// Lets key presses and pastes already sent arrive.
void settle()
{
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
}

// Holds the scripted engine's transcriptions until opened, as a slow engine
// would; then they answer with `answers` in turn, where given.
class EngineGate {
public:
    explicit EngineGate(ScriptedQelCore& library, std::deque<std::string> answers = {})
        : library_(library), answers_(std::move(answers))
    {
        library.duringTranscribe = [this] {
            std::unique_lock lock(mutex_);
            opened_.wait(lock, [this] { return isOpen_; });
            if (answers_.empty())
                return;
            std::lock_guard answering(library_.mutex);
            library_.transcriptText = answers_.front();
            answers_.pop_front();
        };
    }
    ~EngineGate()
    {
        open();
        library_.duringTranscribe = nullptr;
    }

    void open()
    {
        {
            std::lock_guard lock(mutex_);
            isOpen_ = true;
        }
        opened_.notify_all();
    }

private:
    ScriptedQelCore& library_;
    std::deque<std::string> answers_;
    std::mutex mutex_;
    std::condition_variable opened_;
    bool isOpen_ = false;
};

} // namespace

TEST_F(AppStateRecordingTest, ARecordingGathersItsTextsAndStoppingSavesThemOnce)
{
    state->toggleRecording();
    ASSERT_TRUE(state->isRecording());
    EXPECT_EQ(state->statusMessage(), "Listening...");

    float loudest = 0;
    QObject::connect(state.get(), &AppState::audioLevelChanged,
                     [&](float level) { loudest = std::max(loudest, level); });
    speak();
    ASSERT_TRUE(waitForTranscriptions(1));
    setAnswer("more words");
    speak();
    ASSERT_TRUE(waitForTranscriptions(2));
    EXPECT_EQ(state->currentTranscript(), "More words");
    EXPECT_EQ(state->sessionTranscript(), "Hello world More words");
    EXPECT_THAT(state->statusMessage(), testing::MatchesRegex("Ready — [0-9]+ms"));
    EXPECT_GT(loudest, 0);
    EXPECT_FALSE(state->isSpeechDetected());
    EXPECT_TRUE(waitUntil([&] { return field.text() == "Hello world More words"; })) << field.text().toStdString();

    state->toggleRecording();
    EXPECT_FALSE(state->isRecording());
    EXPECT_EQ(state->statusMessage(), "Ready — press ⌥⇧Space");
    ASSERT_TRUE(waitUntil([&] { return state->transcriptHistory().size() == 1; }));
    EXPECT_EQ(state->transcriptHistory()[0].text, "Hello world More words");
    EXPECT_EQ(history.loadAll(), state->transcriptHistory());
    EXPECT_THAT(debugLog.messages(), Contains("Saved transcript to history: Hello world More words..."));

    // Stopping again, as a spoken "stop dictation" may after a stop, saves nothing more.
    state->stopRecording();
    waitUntil([] { return false; }, AppState::lastWordsTimeLimit / 10);
    EXPECT_EQ(history.loadAll().size(), 1u);
    EXPECT_EQ(state->transcriptHistory().size(), 1u);
    EXPECT_EQ(state->sessionTranscript(), "Hello world More words");
}

TEST_F(AppStateRecordingTest, ARecordingWithoutWordsSavesNothing)
{
    state->startRecording();
    speak(0, 5);
    state->stopRecording();
    EXPECT_EQ(state->statusMessage(), "Ready — press ⌥⇧Space");
    // A later recording's entry comes first, so an earlier one would show.
    state->startRecording();
    speak();
    ASSERT_TRUE(waitForTranscriptions(1));
    state->stopRecording();
    ASSERT_TRUE(waitUntil([&] { return !state->transcriptHistory().empty(); }));
    EXPECT_EQ(history.loadAll().size(), 1u);
}

TEST_F(AppStateRecordingTest, StoppingWaitsForTheLastWordsBeforeSaving)
{
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    library.duringTranscribe = [&] {
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return release; });
    };
    state->startRecording();
    // Speech still going on when the recording stops is transcribed after the stop.
    speak(5, 0);
    state->stopRecording();
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_TRUE(state->transcriptHistory().empty()) << "saved before the last words were in";
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();

    ASSERT_TRUE(waitUntil([&] { return state->transcriptHistory().size() == 1; }));
    EXPECT_EQ(state->transcriptHistory()[0].text, "Hello world");
}

TEST_F(AppStateRecordingTest, AReloadWhileRecordingSavesTheRecordingFirstAndAFailedOneLeavesItGoing)
{
    state->startRecording();
    speak();
    ASSERT_TRUE(waitForTranscriptions(1));
    const QEL::StreamingPipeline* recordingChain = state->streamingPipeline();

    library.engineNewFails = true;
    load();
    EXPECT_TRUE(state->isRecording());
    EXPECT_EQ(state->streamingPipeline(), recordingChain);
    EXPECT_THAT(*state->errorMessage(), HasSubstr("Failed to load model: "));

    library.engineNewFails = false;
    load();
    EXPECT_FALSE(state->isRecording());
    EXPECT_NE(state->streamingPipeline(), recordingChain);
    ASSERT_TRUE(waitUntil([&] { return state->transcriptHistory().size() == 1; }));
    EXPECT_EQ(state->transcriptHistory()[0].text, "Hello world");

    // The new chain records.
    state->startRecording();
    EXPECT_TRUE(state->isRecording());
}

TEST_F(AppStateRecordingTest, AStoredSilenceThresholdBeyondTheSettingsIsUsedAtTheirLongest)
{
    // Shown as 1500 ms by the settings; 600 s would hold every text back until the stop.
    defaults.set(std::int64_t{600000}, "silenceThresholdMs");
    load();
    state->startRecording();
    speak(5, 15);
    EXPECT_TRUE(waitForTranscriptions(1));
    EXPECT_TRUE(state->isRecording());
}

TEST_F(AppStateRecordingTest, AReloadWithUtterancesQueuedLeavesTheMainThreadFreeAndTheirTextsArrive)
{
    // Pasting needs the main thread, which the old chain must not hold.
    defaults.set(std::string("paste"), "insertionMode");
    load();
    EngineGate gate(library);
    state->startRecording();
    speak();
    speak();
    state->stopRecording();
    // The wait for the last words gives up; the recording had no text yet.
    waitUntil([] { return false; }, AppState::lastWordsTimeLimit + std::chrono::milliseconds(500));
    EXPECT_TRUE(state->transcriptHistory().empty());

    load();
    gate.open();
    EXPECT_TRUE(waitUntil([&] { return field.text() == "Hello world Hello world"; })) << field.text().toStdString();
    ASSERT_TRUE(waitUntil([&] {
        return state->transcriptHistory().size() == 1 &&
               state->transcriptHistory()[0].text == "Hello world Hello world";
    }));
    EXPECT_EQ(history.loadAll(), state->transcriptHistory());
    EXPECT_EQ(history.loadAll()[0].text, "Hello world Hello world");
}

// A recording is stopped in mid-utterance and the next one starts while the
// engine has still to transcribe its words and the field to read them.
TEST_F(AppStateRecordingTest, EachRecordingKeepsItsOwnUtterancesHoweverLateTheyArrive)
{
    defaults.set(std::string("paste"), "insertionMode");
    load();
    TestSupport::ForeignTextField slow(std::chrono::milliseconds(3000));
    EngineGate gate(library, {"alpha", "bravo", "charlie"});
    state->startRecording();
    speak();
    speak(5, 0);
    state->stopRecording();
    state->startRecording();
    speak();
    state->stopRecording();
    gate.open();

    ASSERT_TRUE(waitUntil([&] { return history.loadAll().size() == 2 && !state->streamingPipeline()->isInserting(); }));
    std::vector<std::string> entries;
    for (const QEL::SavedTranscript& entry : history.loadAll())
        entries.push_back(entry.text);
    EXPECT_THAT(entries, testing::UnorderedElementsAre("Alpha Bravo", "Charlie"));
    EXPECT_EQ(state->transcriptHistory(), history.loadAll());
    // A new recording starts afresh.
    EXPECT_TRUE(slow.waitForText("Alpha BravoCharlie")) << slow.text();
}

TEST_F(AppStateRecordingTest, QuittingTranscribesWhatWasCapturedSavesItAndTypesNoMore)
{
    auto gate = std::make_unique<EngineGate>(library);
    state->startRecording();
    speak();
    setAnswer("more words");
    speak();
    speak(5, 0); // still speaking at the quit
    state->stopRecording();
    QTimer::singleShot(300, [&] { gate->open(); });
    state->finishSavingSession();

    ASSERT_EQ(history.loadAll().size(), 1u);
    EXPECT_EQ(history.loadAll()[0].text, "More words More words More words");
    EXPECT_EQ(state->transcriptHistory(), history.loadAll());
    settle();
    EXPECT_EQ(field.text(), "");
    EXPECT_THAT(debugLog.messages(), Contains("Not inserting the text: the application is quitting, so it went "
                                              "nowhere (the history has it): 'More words'"));
}

TEST_F(AppStateRecordingTest, QuittingDropsWhatIsNotTranscribedInTimeAndSaysHowMuch)
{
    EngineGate gate(library);
    state->startRecording();
    speak(); // held in the engine past the time limit
    speak();
    state->stopRecording();
    // The engine comes back after the time limit, while the main thread waits for it.
    std::jthread slowEngine([&] {
        std::this_thread::sleep_for(AppState::quitTimeLimit + std::chrono::milliseconds(500));
        gate.open();
    });
    state->finishSavingSession();

    // The transcription under way ends; the one still queued is dropped.
    ASSERT_EQ(history.loadAll().size(), 1u);
    EXPECT_EQ(history.loadAll()[0].text, "Hello world");
    EXPECT_THAT(debugLog.messages(),
                Contains(testing::MatchesRegex("Quitting without transcribing [0-9]+\\.[0-9] s of recorded audio")));
    EXPECT_FALSE(state->streamingPipeline()->isTranscribing());
}

// Quitting while a paste waits for an application to finish reading the
// recording's first text, dictated or a voice command's mark: it has stopped
// in the middle of its read.
class QuittingWhileAPasteWaits : public AppStateRecordingTest,
                                 public testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(QuittingWhileAPasteWaits, EveryUtteranceIsKept)
{
    const auto [firstAnswer, savedText] = GetParam();
    defaults.set(std::string("paste"), "insertionMode");
    load();
    TestSupport::ForeignTextField stopped(std::chrono::milliseconds(0),
                                          TestSupport::ForeignTextField::SecondRead{std::chrono::seconds(5), true});
    setAnswer(firstAnswer);
    state->startRecording();
    speak();
    // The next paste waits for the read to end, and the one after it in the
    // queue.
    ASSERT_TRUE(waitUntil([&] { return !stopped.reads().empty(); }));
    setAnswer("more words");
    speak();
    ASSERT_TRUE(waitForTranscriptions(2));
    settle(); // its paste is waiting
    speak();
    state->stopRecording();
    state->finishSavingSession();

    ASSERT_EQ(history.loadAll().size(), 1u);
    EXPECT_EQ(history.loadAll()[0].text, savedText);
    EXPECT_THAT(debugLog.messages(), Contains("Not pasting the text: the application is quitting, so it went "
                                              "nowhere (the history has it): ' More words'"));
    EXPECT_THAT(debugLog.messages(), Contains("Not inserting the text: the application is quitting, so it went "
                                              "nowhere (the history has it): 'More words'"));
}

INSTANTIATE_TEST_SUITE_P(FirstTexts, QuittingWhileAPasteWaits,
                         testing::Values(std::pair{"hello world", "Hello world More words More words"},
                                         std::pair{"comma", "comma More words More words"}),
                         [](const auto& info) { return info.index == 0 ? "Dictated" : "VoiceCommandsMark"; });

// Quitting right after an utterance's text has come, while its paste waits for
// the main thread, which is ending the program: the wait ends at once rather
// than at its time limit, and the history keeps the utterance.
class QuittingRightAfterATranscription : public AppStateRecordingTest,
                                         public testing::WithParamInterface<std::chrono::milliseconds> {};

TEST_P(QuittingRightAfterATranscription, EndsThePastesWaitsAtOnceAndKeepsTheUtterance)
{
    defaults.set(std::string("paste"), "insertionMode");
    load();
    TestSupport::ForeignTextField reading;
    state->startRecording();
    speak();
    ASSERT_TRUE(waitUntil([&] { return state->transcriptionCount() >= 1; }));
    waitUntil([] { return false; }, GetParam());
    state->stopRecording();
    state->finishSavingSession();

    ASSERT_EQ(history.loadAll().size(), 1u);
    EXPECT_EQ(history.loadAll()[0].text, "Hello world");
    EXPECT_THAT(debugLog.messages(), testing::Not(Contains(HasSubstr("did not take up the clipboard work"))));
}

INSTANTIATE_TEST_SUITE_P(Delays, QuittingRightAfterATranscription,
                         testing::Values(std::chrono::milliseconds(0), std::chrono::milliseconds(50),
                                         std::chrono::milliseconds(100)),
                         [](const auto& info) { return "After" + std::to_string(info.param.count()) + "ms"; });

// The user's clipboard is held by a program that answers each of its eight
// forms three seconds late, as an office program rendering a large selection
// may. The paste keeps what it sent within the read's limit and gives the rest
// up, so that its key goes out within eight seconds; and the audio the main
// thread takes in meanwhile, as from the microphone, is transcribed as soon as
// its speech has ended.
TEST_F(AppStateRecordingTest, ASlowClipboardOwnerHoldsUpNeitherThePasteNorTheTranscription)
{
    using Clock = std::chrono::steady_clock;
    defaults.set(std::string("paste"), "insertionMode");
    load();
    TestSupport::CopyingClient slow;
    ASSERT_TRUE(slow.copyInForms("the user's", 8, std::chrono::seconds(3)));
    TestSupport::ForeignTextField pastedInto;
    // Frames 100 ms apart on the main thread's event loop, as the microphone
    // hands them over; tells when the last speech frame came.
    const auto speakAsTheMicrophoneDoes = [&] {
        std::atomic<Clock::rep> speechEnded = 0;
        std::atomic<bool> done = false;
        std::jthread microphone([&] {
            for (int frame = 0; frame < 10; ++frame) {
                const float level = frame < 5 ? 0.1f : 0.0f;
                Platform::runOnMainThread([&state = state, level] {
                    state->streamingPipeline()->processAudioBuffer(std::vector<float>(1600, level));
                });
                if (frame == 4)
                    speechEnded = Clock::now().time_since_epoch().count();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            done = true;
        });
        waitUntil([&] { return done.load(); });
        return Clock::time_point(Clock::duration(speechEnded.load()));
    };
    state->startRecording();
    speakAsTheMicrophoneDoes();
    ASSERT_TRUE(waitForTranscriptions(1));
    const Clock::time_point firstTranscribed = Clock::now();

    const Clock::time_point speechEnded = speakAsTheMicrophoneDoes();
    ASSERT_TRUE(waitUntil([&] { return state->transcriptionCount() >= 2; }, std::chrono::seconds(30)));
    EXPECT_LE(Clock::now() - speechEnded, std::chrono::seconds(3)) << "the transcription waited";
    EXPECT_TRUE(waitUntil([&] { return !pastedInto.keyPresses().empty(); }, std::chrono::seconds(30)));
    EXPECT_LE(Clock::now() - firstTranscribed, std::chrono::seconds(8)) << "the paste key waited";
    state->stopRecording();
    EXPECT_TRUE(pastedInto.waitForText("Hello world Hello world", std::chrono::seconds(30))) << pastedInto.text();
    EXPECT_THAT(debugLog.messages(),
                Contains("The application holding the clipboard did not send these forms within 5 s, so they will "
                         "not come back after the paste: application/x-qel-form-2, application/x-qel-form-3, "
                         "application/x-qel-form-4, application/x-qel-form-5, application/x-qel-form-6, "
                         "application/x-qel-form-7, application/x-qel-form-8"));
}

// The user's clipboard is held by a program that lists millions of targets,
// sends a form without end, offers 100,000 types, or lists forty forms and
// sends none: the paste reads it within a read's limits and goes ahead, and
// the utterance is kept.
struct HostileOwner {
    const char* name;
    std::function<bool(TestSupport::CopyingClient&)> copy;
    TestSupport::CopyingClient::Answers answers = TestSupport::CopyingClient::Answers::everyRequest;
    // What the debug log says of it, where that is certain.
    std::string logged = {};
};

const HostileOwner hostileOwners[] = {
    {"MillionsOfTargets", [](TestSupport::CopyingClient& owner) { return owner.copyListing("listed", 4'000'000); }},
    {"AFormWithoutEnd", [](TestSupport::CopyingClient& owner) { return owner.copyEndless("endless"); }},
    {"AHundredThousandTypes",
     [](TestSupport::CopyingClient& owner) {
         return owner.copyInForms("typed", 100'000, std::chrono::milliseconds(0));
     }},
    {"FortyFormsNeverSent",
     [](TestSupport::CopyingClient& owner) { return owner.copyInForms("hung", 40, std::chrono::milliseconds(0)); },
     TestSupport::CopyingClient::Answers::formListAlone,
     "The application holding the clipboard did not send these forms within 5 s, so they will not come back after "
     "the paste: text/plain, application/x-qel-form-2, application/x-qel-form-3, application/x-qel-form-4, "
     "application/x-qel-form-5, application/x-qel-form-6, application/x-qel-form-7, application/x-qel-form-8, "
     "application/x-qel-form-9, application/x-qel-form-10, application/x-qel-form-11, application/x-qel-form-12, "
     "application/x-qel-form-13, application/x-qel-form-14, application/x-qel-form-15, application/x-qel-form-16, "
     "application/x-qel-form-17, application/x-qel-form-18, application/x-qel-form-19, application/x-qel-form-20, "
     "application/x-qel-form-21, application/x-qel-form-22, application/x-qel-form-23, application/x-qel-form-24, "
     "and 16 more"},
};

void PrintTo(const HostileOwner& owner, std::ostream* out)
{
    *out << owner.name;
}

class AHostileClipboardOwner : public AppStateRecordingTest, public testing::WithParamInterface<HostileOwner> {};

TEST_P(AHostileClipboardOwner, HoldsUpThePasteNoLongerThanAReadsLimit)
{
    using Clock = std::chrono::steady_clock;
    defaults.set(std::string("paste"), "insertionMode");
    load();
    TestSupport::CopyingClient owner(GetParam().answers);
    ASSERT_TRUE(GetParam().copy(owner));
    TestSupport::ForeignTextField pastedInto;
    state->startRecording();
    speak();
    ASSERT_TRUE(waitForTranscriptions(1));
    const Clock::time_point transcribed = Clock::now();
    EXPECT_TRUE(pastedInto.waitForText("Hello world", std::chrono::seconds(30))) << pastedInto.text();
    EXPECT_LT(Clock::now() - transcribed, Platform::selectionReadLimit + std::chrono::seconds(3));
    state->stopRecording();
    ASSERT_TRUE(waitUntil([&] { return history.loadAll().size() == 1; }));
    EXPECT_EQ(history.loadAll()[0].text, "Hello world");
    if (!GetParam().logged.empty())
        EXPECT_THAT(debugLog.messages(), Contains(GetParam().logged));
}

INSTANTIATE_TEST_SUITE_P(Owners, AHostileClipboardOwner, testing::ValuesIn(hostileOwners),
                         [](const auto& info) { return std::string(info.param.name); });

// The user's clipboard is held by a hung program that tells its forms but
// sends none: quitting while a paste reads them ends the read at once rather
// than at its limit, and the history keeps the utterance.
TEST_F(AppStateRecordingTest, QuittingWhileAPasteReadsAHungOwnersClipboardEndsAtOnce)
{
    using Clock = std::chrono::steady_clock;
    defaults.set(std::string("paste"), "insertionMode");
    load();
    TestSupport::CopyingClient hung(TestSupport::CopyingClient::Answers::formListAlone);
    hung.startCopying("never sent");
    ASSERT_TRUE(hung.waitUntilCopied());
    TestSupport::ForeignTextField pastedInto;
    state->startRecording();
    speak();
    ASSERT_TRUE(waitForTranscriptions(1));
    settle(); // the paste waits for the forms
    state->stopRecording();
    const Clock::time_point quitting = Clock::now();
    state->finishSavingSession();
    EXPECT_LT(Clock::now() - quitting, std::chrono::seconds(2));

    ASSERT_EQ(history.loadAll().size(), 1u);
    EXPECT_EQ(history.loadAll()[0].text, "Hello world");
    EXPECT_EQ(pastedInto.text(), "");
    EXPECT_THAT(debugLog.messages(), Contains("Not pasting the text: the application is quitting, so it went "
                                              "nowhere (the history has it): 'Hello world'"));
}

TEST_F(AppStateRecordingTest, WhenTheMicrophoneGoesAwayTheRecordingStopsSavedAndSaysWhy)
{
    state->startRecording();
    speak();
    ASSERT_TRUE(waitForTranscriptions(1));

    sound.signal(SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return !state->isRecording(); }));
    ASSERT_TRUE(state->errorMessage().has_value());
    EXPECT_FALSE(state->errorMessage()->empty());
    ASSERT_TRUE(waitUntil([&] { return state->transcriptHistory().size() == 1; }));
    EXPECT_EQ(history.loadAll().size(), 1u);
}

TEST_F(AppStateRecordingTest, AnErrorGoesWithItsCauseAndStaysWhileItHolds)
{
    // A toggle while the model still loads.
    const auto starting = AppState::create(defaults, history, ScriptedQelCore::library());
    bool loaded = false;
    starting->loadEngine([&] { loaded = true; });
    starting->toggleRecording();
    EXPECT_EQ(starting->errorMessage(), "Model still loading, please wait...");
    ASSERT_TRUE(waitUntil([&] { return loaded; }));
    EXPECT_TRUE(starting->isModelLoaded());
    EXPECT_EQ(starting->errorMessage(), std::nullopt);

    // The sound server goes away mid-recording, and stays away for a while.
    state->startRecording();
    sound.signal(SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return !state->isRecording(); }));
    ASSERT_TRUE(state->errorMessage());
    state->startRecording();
    ASSERT_TRUE(state->errorMessage());
    EXPECT_THAT(*state->errorMessage(), testing::StartsWith("Failed to start recording: "));
    sound.restart();
    state->startRecording();
    EXPECT_TRUE(state->isRecording());
    EXPECT_EQ(state->errorMessage(), std::nullopt);

    // A failed reload leaves the recording going, and its error shown through the next one.
    state->stopRecording();
    library.engineNewFails = true;
    load();
    state->startRecording();
    EXPECT_TRUE(state->isRecording());
    ASSERT_TRUE(state->errorMessage());
    EXPECT_THAT(*state->errorMessage(), HasSubstr("Failed to load model: "));
}

TEST_F(AppStateRecordingTest, AFailedTranscriptionShowsItsErrorAndTheRecordingGoesOn)
{
    state->startRecording();
    {
        std::lock_guard lock(library.mutex);
        library.transcriptText.reset();
        library.lastError = "decoder broke";
    }
    speak();
    ASSERT_TRUE(waitUntil([&] { return state->errorMessage().has_value(); }));
    EXPECT_EQ(*state->errorMessage(), "Transcription failed: qel_engine_transcribe failed: decoder broke");
    EXPECT_TRUE(state->isRecording());

    // The error stays through later successful transcriptions.
    setAnswer("hello world");
    speak();
    ASSERT_TRUE(waitForTranscriptions(1));
    EXPECT_EQ(*state->errorMessage(), "Transcription failed: qel_engine_transcribe failed: decoder broke");
}

TEST_F(AppStateRecordingTest, SayingStopDictationStopsTheRecording)
{
    state->startRecording();
    setAnswer("stop dictation");
    speak();
    ASSERT_TRUE(waitUntil([&] { return !state->isRecording(); }));
    EXPECT_TRUE(field.text().isEmpty());
}

TEST_F(AppStateRecordingTest, WithoutASoundServerRecordingIsRefusedWithTheReason)
{
    TestSupport::ScopedEnvironment noServer{"PULSE_SERVER", "unix:" + (dataHome / "no-server").string()};
    state->startRecording();
    EXPECT_FALSE(state->isRecording());
    ASSERT_TRUE(state->errorMessage().has_value());
    EXPECT_EQ(*state->errorMessage(), "Failed to start recording: No audio input device found");
}

TEST_F(AppStateRecordingTest, DictationIntoXtermIsPastedThereWithATerminalsFormatting)
{
    defaults.set(std::string("paste"), "insertionMode");
    load();
    setAnswer("Grüße aus Köln, café naïve façade, Ωmega 東京 🎉 done.");
    const TestSupport::TerminalEmulator xterm(TestSupport::TerminalEmulator::Program::xterm);
    state->startRecording();
    speak();
    ASSERT_TRUE(waitForTranscriptions(1));
    // Known as a terminal though its name says nothing of it: lower case,
    // no full stop, and Shift+Insert with the primary selection lent.
    EXPECT_TRUE(xterm.waitForReceived("grüße aus köln, café naïve façade, ωmega 東京 🎉 done")) << xterm.received();
    EXPECT_EQ(state->currentTranscript(), "grüße aus köln, café naïve façade, ωmega 東京 🎉 done");
}
