#include "App/Meeting/MeetingTranscriber.h"

#include "App/Audio/StreamingPipeline.h"
#include "App/Utils/Published.h"

#include <QTimer>

namespace QEL {

MeetingTranscriber::MeetingTranscriber() = default;

// Here, where the timer and the pipeline are complete types.
MeetingTranscriber::~MeetingTranscriber() = default;

void MeetingTranscriber::setIsActive(bool isActive)
{
    publish(*this, isActive_, isActive, &MeetingTranscriber::isActiveChanged);
}

void MeetingTranscriber::setEntries(std::vector<TranscriptEntry> entries)
{
    publish(*this, entries_, std::move(entries), &MeetingTranscriber::entriesChanged);
}

void MeetingTranscriber::setDuration(double duration)
{
    publish(*this, duration_, duration, &MeetingTranscriber::durationChanged);
}

} // namespace QEL
