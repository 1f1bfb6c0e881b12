#pragma once

// The data model of meeting transcription: who said what, and when, over a
// meeting. Nothing creates one yet; the history's "meeting" entries are for it.

#include "Platform/EnumNames.h"
#include "Platform/Time/Date.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QTimer;

namespace QEL {

class StreamingPipeline;

enum class Speaker { you, other, system };

inline constexpr Platform::EnumNames speakerNames{std::array{
    std::pair{Speaker::you, std::string_view("You")},
    std::pair{Speaker::other, std::string_view("Other")},
    std::pair{Speaker::system, std::string_view("System")},
}};

class MeetingTranscriber : public QObject {
    Q_OBJECT

public:
    // One thing said, identified by `id`.
    struct TranscriptEntry {
        int id = 0;
        double timestamp = 0; // seconds
        Speaker speaker = Speaker::you;
        std::string text;
        float confidence = 0;

        bool operator==(const TranscriptEntry&) const = default;
    };

    MeetingTranscriber();
    ~MeetingTranscriber() override;

    // Published fields. A change emits the field's signal with the new value,
    // then changed(); setting a field to the value it holds emits nothing.
    bool isActive() const { return isActive_; }
    void setIsActive(bool isActive);
    const std::vector<TranscriptEntry>& entries() const { return entries_; }
    void setEntries(std::vector<TranscriptEntry> entries);
    double duration() const { return duration_; } // seconds
    void setDuration(double duration);

    std::optional<Platform::Date> startTime;
    std::unique_ptr<QTimer> timer;
    std::shared_ptr<StreamingPipeline> micPipeline;
    int entryCounter = 0;

signals:
    void changed();
    void isActiveChanged(bool isActive);
    void entriesChanged(const std::vector<TranscriptEntry>& entries);
    void durationChanged(double duration);

private:
    bool isActive_ = false;
    std::vector<TranscriptEntry> entries_;
    double duration_ = 0;
};

} // namespace QEL
