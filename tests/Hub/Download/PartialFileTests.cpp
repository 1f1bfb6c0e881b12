#include "Hub/Download/PartialFile.h"
#include "Platform/Files/ReadFile.h"
#include "Support/TestEnvironment.h"

#include "HubFileFixture.h"

#include <gtest/gtest.h>

using Hub::PartialFile;
using TestSupport::sha256Hex;

TEST(PartialFileTest, HashesWhatItHeldAndWhatIsWrittenAsOneContent)
{
    TestSupport::TemporaryFolder folder;
    const auto path = folder / "f.incomplete";
    TestSupport::writeFile(path, "held ");
    // A small batch, so gathering outgrows it and the bytes move.
    PartialFile file(path, true, 4);
    EXPECT_EQ(file.size(), 5);
    std::string written = "held ";
    for (int batch = 0; batch < 50; ++batch) {
        const std::string bytes(20'000 + batch, static_cast<char>('a' + batch % 26));
        file.gather(bytes);
        file.gather("|");
        file.writeBatch();
        written += bytes + "|";
    }
    EXPECT_EQ(file.size(), static_cast<std::int64_t>(written.size()));
    EXPECT_EQ(file.pending(), 0u);
    file.close();
    EXPECT_EQ(Platform::readFile(path), written);
    EXPECT_EQ(file.finishHash(), sha256Hex(written));
}

TEST(PartialFileTest, LeavesDiscardedAndTruncatedBytesOutOfTheDigest)
{
    TestSupport::TemporaryFolder folder;
    const auto path = folder / "f.incomplete";
    TestSupport::writeFile(path, "stale");
    PartialFile hashed(path, true, 1024);
    hashed.gather("lost");
    hashed.discardBatch();
    hashed.gather("kept");
    hashed.writeBatch();
    EXPECT_EQ(hashed.size(), 9);
    hashed.truncate();
    hashed.gather("fresh");
    hashed.writeBatch();
    hashed.gather("never written");
    hashed.close();
    EXPECT_EQ(Platform::readFile(path), "fresh");
    EXPECT_EQ(hashed.finishHash(), sha256Hex("fresh"));

    PartialFile plain(path, false, 1024);
    EXPECT_EQ(plain.size(), 5);
    EXPECT_EQ(plain.finishHash(), std::nullopt);
    EXPECT_THROW(PartialFile(folder / "absent", false, 1024), std::system_error);
}

TEST(PartialFileTest, AWriteThatFailsFailsEveryLaterStep)
{
    // Every write to this device fails for want of space.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    PartialFile file("/dev/full", false, 1024);
    file.gather("lost");
    file.writeBatch(); // handed over: the write fails on the writing thread
    EXPECT_THROW(file.flush(), std::system_error);
    file.gather("more");
    EXPECT_THROW(file.writeBatch(), std::system_error);
    EXPECT_THROW(file.close(), std::system_error);
}
