// A recording of several utterances, each ended by a pause longer than the
// silence that ends an utterance, dictated through the pipeline into a text
// field of another process: the field receives exactly the recording's text
// as the history keeps it, by paste and by key strokes alike.

#include "App/Audio/StreamingPipeline.h"
#include "App/Insertion/KeystrokeInserter.h"
#include "App/Insertion/PasteInserter.h"
#include "App/Processing/UtteranceSpacing.h"
#include "App/VAD/EnergyVAD.h"

#include "App/Doubles/PipelineFakes.h"
#include "InsertionTest.h"
#include "Support/Screenshot.h"
#include "Support/Waiting.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace QEL;

namespace {

constexpr std::size_t frameSize = 1600; // 100 ms

class DictatedUtterances : public Testing::InsertionTest, public testing::WithParamInterface<bool /* by keys */> {
protected:
    std::shared_ptr<TextInserting> inserter() const
    {
        if (GetParam())
            return std::make_shared<KeystrokeInserter>();
        return std::make_shared<PasteInserter>();
    }
};

} // namespace

TEST_P(DictatedUtterances, ARecordingArrivesExactlyAsItsTextInTheHistory)
{
    auto engine = std::make_shared<ScriptedEngine>();
    for (const char* text : {"send the report to Dana.", "also remind her, Grüße aus Köln 🎉", "thanks!"})
        engine->script({text});
    StreamingPipeline pipeline(std::make_unique<EnergyVAD>(0.015f, 400), engine,
                               std::make_unique<TextProcessor>(std::nullopt, std::nullopt, SmartFormatter{},
                                                               [] { return AppContext(AppContext::general); }),
                               inserter());
    std::mutex historyAccess;
    std::string history;
    pipeline.onTranscript = [&](const ProcessedResult& result) {
        const std::lock_guard lock(historyAccess);
        history = joinedUtterances(history, result.text);
    };

    // This thread delivers the frames and, waiting, answers the clipboard's
    // requests of a paste.
    pipeline.start();
    for (int utterance = 0; utterance < 3; ++utterance) {
        for (int frame = 0; frame < 8; ++frame)
            pipeline.processAudioBuffer(std::vector<float>(frameSize, 0.1f));
        for (int frame = 0; frame < 6; ++frame) // 600 ms, beyond the 400 ms that end an utterance
            pipeline.processAudioBuffer(std::vector<float>(frameSize, 0.0f));
    }
    pipeline.stop();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !pipeline.isTranscribing(); }));

    const std::string expected = "Send the report to Dana. Also remind her, Grüße aus Köln 🎉 Thanks!";
    {
        const std::lock_guard lock(historyAccess);
        EXPECT_EQ(history, expected);
    }
    EXPECT_TRUE(field->waitForText(expected)) << field->text();
    TestSupport::saveScreenshot(GetParam() ? "typed" : "pasted", field->window());
    pipeline.finish();
}

INSTANTIATE_TEST_SUITE_P(InsertionModes, DictatedUtterances, testing::Bool(),
                         [](const auto& info) { return info.param ? "Keystrokes" : "Paste"; });
