#include "RadozodEri/Utilities/LoggingAreas.h"

#include "RadozodEri/Core/Models/AudioEncoder.h"
#include "RadozodEri/Core/Models/FeatureExtractor.h"
#include "RadozodEri/Core/TranscribeTaskSupport.h"
#include "Support/ModelFolderFixtures.h"
#include "Support/SystemLogCapture.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <thread>

using RuntimeCore::Logging;
using TestSupport::arrayFeature;
using enum Platform::CoreML::MLMultiArrayDataType;

// Concurrent first uses get the one logger and signposter of each area.
TEST(LoggingAreas, EachAreaHasOneLoggerOfItsNameAndOneSignposterOnIt)
{
    const struct {
        const Platform::Logger& (*logger)();
        const Platform::Signposter& (*signposter)();
        const char* category;
    } areas[] = {
        {&Logging::AudioEncoding::logger, &Logging::AudioEncoding::signposter, "AudioEncoding"},
        {&Logging::FeatureExtractor::logger, &Logging::FeatureExtractor::signposter, "FeatureExtractor"},
        {&Logging::TranscribeTask::logger, &Logging::TranscribeTask::signposter, "TranscribeTask"},
    };
    for (const auto& area : areas) {
        std::vector<const Platform::Signposter*> seen(4);
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&, i] { seen[i] = &area.signposter(); });
        for (auto& thread : threads)
            thread.join();
        EXPECT_EQ(std::count(seen.begin(), seen.end(), &area.signposter()), 4) << area.category;
        EXPECT_EQ(area.logger().subsystem(), RadozodEri::engineSubsystem);
        EXPECT_EQ(area.logger().category(), area.category);
    }
}

// Each stage opens and closes its intervals under its own area.
TEST(LoggingAreas, TheStagesTimeTheirIntervalsUnderTheirArea)
{
    if (!Logging::TranscribeTask::signposter().isEnabled())
        GTEST_SKIP() << "debug lines are masked in this process";
    const TestSupport::TestModelKinds testKinds;
    TestSupport::TemporaryFolder folder;
    RadozodEri::FeatureExtractor extractor;
    extractor.loadModel(
        TestSupport::writeModelFolder(
            folder.path(), "MelSpectrogram",
            TestSupport::shapeOnlyManifest({arrayFeature("audio", float32, {160})},
                                           {arrayFeature("melspectrogram_features", float16, {1, 80, 1, 20})})),
        Platform::CoreML::MLComputeUnits::cpuOnly, false);
    RadozodEri::AudioEncoder encoder;
    encoder.loadModel(
        TestSupport::writeModelFolder(
            folder.path(), "AudioEncoder",
            TestSupport::shapeOnlyManifest({arrayFeature("melspectrogram_features", float32, {1, 80, 1, 20})},
                                           {arrayFeature("encoder_output_embeds", float16, {1, 384, 1, 10})})),
        Platform::CoreML::MLComputeUnits::cpuOnly, false);

    TestSupport::SystemLogCapture log;
    extractor.logMelSpectrogram(Platform::CoreML::MLFeatureValue(Platform::CoreML::MLMultiArray({160}, float32)));
    encoder.encodeFeatures(Platform::CoreML::MLMultiArray({1, 80, 1, 20}, float32));
    {
        const RadozodEri::TranscribeTaskSupport::SignpostScope decoding("Decode");
    }
    const std::string lines = log.text();
    for (const char* expected : {
             "[com.tolvek.radozoderi:FeatureExtractor] Signpost begin ExtractAudioFeatures",
             "[com.tolvek.radozoderi:FeatureExtractor] Signpost end ExtractAudioFeatures",
             "[com.tolvek.radozoderi:AudioEncoding] Signpost begin EncodeAudio",
             "[com.tolvek.radozoderi:AudioEncoding] Signpost end EncodeAudio",
             "[com.tolvek.radozoderi:TranscribeTask] Signpost begin Decode",
             "[com.tolvek.radozoderi:TranscribeTask] Signpost end Decode",
         })
        EXPECT_NE(lines.find(expected), std::string::npos) << expected << " in\n" << lines;
}
