#pragma once

// The speech engine's per-area loggers and signposters, reached by the area's
// name: Logging::AudioEncoding::signposter(). The loggers write no messages of
// their own; they carry the signposters that time the engine's stages.

#include "Platform/Log/Log.h"
#include "Platform/Log/Signposter.h"
#include "RuntimeCore/Logging/Logging.h"

namespace RadozodEri {

// The engine's log and signpost subsystem.
inline constexpr const char* engineSubsystem = "com.tolvek.radozoderi";

// The logger and signposter of the area `Area`, whose `category` names it;
// each made once, on first use, whichever thread asks first.
template <class Area>
struct LoggingArea {
    static const Platform::Logger& logger()
    {
        static const Platform::Logger instance(engineSubsystem, Area::category);
        return instance;
    }
    static const Platform::Signposter& signposter()
    {
        static const Platform::Signposter instance(logger());
        return instance;
    }
};

} // namespace RadozodEri

// The encoder's intervals: "EncodeAudio".
struct RuntimeCore::Logging::AudioEncoding : RadozodEri::LoggingArea<RuntimeCore::Logging::AudioEncoding> {
    static constexpr const char* category = "AudioEncoding";
};

// The feature extractor's intervals: "ExtractAudioFeatures".
struct RuntimeCore::Logging::FeatureExtractor : RadozodEri::LoggingArea<RuntimeCore::Logging::FeatureExtractor> {
    static constexpr const char* category = "FeatureExtractor";
};

// The transcription task's intervals: "TranscribeAudio" and "Decode".
struct RuntimeCore::Logging::TranscribeTask : RadozodEri::LoggingArea<RuntimeCore::Logging::TranscribeTask> {
    static constexpr const char* category = "TranscribeTask";
};
