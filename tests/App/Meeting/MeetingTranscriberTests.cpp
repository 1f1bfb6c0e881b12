#include "App/Meeting/MeetingTranscriber.h"

#include <gtest/gtest.h>

using namespace QEL;

TEST(MeetingTranscriber, PublishesEachChangeOnceAndSpeakersByTheirNames)
{
    MeetingTranscriber meeting;
    std::vector<std::string> heard;
    QObject::connect(&meeting, &MeetingTranscriber::isActiveChanged,
                     [&](bool active) { heard.push_back(active ? "active" : "inactive"); });
    QObject::connect(&meeting, &MeetingTranscriber::entriesChanged,
                     [&](const auto& entries) { heard.push_back(std::to_string(entries.size()) + " entries"); });
    QObject::connect(&meeting, &MeetingTranscriber::durationChanged,
                     [&](double seconds) { heard.push_back(std::to_string(seconds) + " s"); });
    int changes = 0;
    QObject::connect(&meeting, &MeetingTranscriber::changed, [&] { ++changes; });

    const MeetingTranscriber::TranscriptEntry said{1, 2.5, Speaker::other, "Hello", 0.75f};
    meeting.setIsActive(true);
    meeting.setIsActive(true);
    meeting.setEntries({said});
    meeting.setEntries({said});
    meeting.setDuration(1.5);
    EXPECT_EQ(heard, (std::vector<std::string>{"active", "1 entries", "1.500000 s"}));
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(meeting.entries().front().text, "Hello");
    EXPECT_FALSE(meeting.startTime || meeting.timer || meeting.micPipeline);
    EXPECT_EQ(meeting.entryCounter, 0);

    for (const auto& [speaker, name] :
         {std::pair{Speaker::you, "You"}, std::pair{Speaker::other, "Other"}, std::pair{Speaker::system, "System"}}) {
        EXPECT_EQ(speakerNames.name(speaker), name);
        EXPECT_EQ(speakerNames.value(name), speaker);
    }
    EXPECT_EQ(speakerNames.value("you"), std::nullopt);
}
