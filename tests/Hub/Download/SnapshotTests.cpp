#include "Hub/Api/HubApi.h"
#include "Hub/Download/HubFileFixture.h"
#include "Platform/Files/ReadFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

using namespace Hub;
using TestSupport::sha256Hex;
using TestSupport::writeFile;

namespace {

class SnapshotTest : public TestSupport::HubFileFixture, public testing::Test {
protected:
    std::filesystem::path offlineSnapshot() const
    {
        return client(true).snapshot(Repo{repoId}, "main", std::vector<std::string>{"*.json"});
    }

    std::string offlineFailure() const
    {
        try {
            offlineSnapshot();
        } catch (const EnvironmentError& error) {
            return error.what();
        }
        return "no error";
    }
};

} // namespace

TEST_F(SnapshotTest, OfflineChecksEveryCachedFileWithoutAsking)
{
    EXPECT_EQ(offlineFailure(), "Offline mode error: Repository not available locally");
    std::filesystem::create_directories(metadataFolder());
    EXPECT_EQ(offlineFailure(), "Offline mode error: No files available locally for this repository");

    // Files that match no pattern are checked too; a 40-digit tag is not a hash.
    writeFile(repoFolder() / "weights.bin", "modified");
    HubApi::writeDownloadMetadata(commit, std::string(40, 'a'), metadataFolder() / "weights.bin.metadata");
    writeFile(repoFolder() / "sub/config.json", "{}");
    EXPECT_EQ(offlineFailure(), "Offline mode error: Metadata not available for config.json");
    HubApi::writeDownloadMetadata(commit, sha256Hex("{ }"), metadataFolder() / "sub/config.json.metadata");
    EXPECT_EQ(offlineFailure(), "File integrity check failed: Hash mismatch for config.json");
    HubApi::writeDownloadMetadata(commit, sha256Hex("{}"), metadataFolder() / "sub/config.json.metadata");
    EXPECT_EQ(offlineSnapshot(), repoFolder());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(SnapshotTest, OnlineWeighsEveryFileTheSame)
{
    server.respondListing("models", repoId, "main", {"a.bin", "b.bin", "c.bin"});
    serveFile("a.bin", "aaaa", "ea");
    serveFile("b.bin", "bbbb", sha256Hex("bbbb"), {.honourRange = true});
    serveFile("c.bin", "cccc", "ec");
    // Half of b.bin arrived earlier, so its first report is halfway.
    writeFile(metadataFolder() / ("b.bin." + sha256Hex("bbbb") + ".incomplete"), "bb");
    std::vector<double> fractions;
    const auto folder =
        client().snapshot(Repo{repoId}, "main", std::vector<std::string>{}, [&](const Platform::Progress& progress) {
            EXPECT_EQ(progress.totalUnitCount(), 3);
            fractions.push_back(progress.fractionCompleted());
        });
    EXPECT_EQ(folder, repoFolder());
    EXPECT_THAT(fractions, testing::ElementsAre(0.0, 0.5, testing::DoubleEq(2.0 / 3), 1.0));
    EXPECT_EQ(Platform::readFile(repoFolder() / "b.bin"), "bbbb");
}

TEST_F(SnapshotTest, PatternsMatchingNothingReportOnceAndFetchNothing)
{
    server.respondListing("models", repoId, "main", {"a.bin"});
    std::vector<std::int64_t> totals;
    const auto folder =
        client().snapshot(repoId, "main", std::string("*.json"),
                          [&](const Platform::Progress& progress) { totals.push_back(progress.totalUnitCount()); });
    EXPECT_EQ(folder, repoFolder());
    EXPECT_THAT(totals, testing::ElementsAre(0));
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(SnapshotTest, ASpeedHandlerSeesNoSpeedBeforeOneIsReported)
{
    server.respondListing("models", repoId, "main", {"a.bin"});
    serveFile("a.bin", "aaaa", "ea");
    std::vector<std::optional<double>> speeds;
    client().snapshot(Repo{repoId}, "main", std::string("a.bin"),
                      [&](const Platform::Progress&, std::optional<double> speed) { speeds.push_back(speed); });
    EXPECT_THAT(speeds, testing::ElementsAre(std::nullopt, std::nullopt));
}

TEST_F(SnapshotTest, CancellingEndsWithTheCancellationError)
{
    server.respondListing("models", repoId, "main", {"a.bin", "b.bin"});
    serveFile("a.bin", std::string(100 * 1024, 'a'), "ea", {.drip = std::chrono::milliseconds(20)});
    serveFile("b.bin", "bbbb", "eb");
    std::stop_source stop;
    std::atomic<bool> underWay{false};
    std::jthread canceller([&](std::stop_token own) {
        while (!underWay && !own.stop_requested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stop.request_stop();
    });
    EXPECT_THROW(client().snapshot(
                     Repo{repoId}, "main", std::vector<std::string>{},
                     [&](const Platform::Progress&) { underWay = true; }, stop.get_token()),
                 Platform::TransferCancelled);
    EXPECT_FALSE(std::filesystem::exists(repoFolder() / "b.bin"));
}

TEST_F(SnapshotTest, AStopEndsTheListingAndTheMetadataRequestsToo)
{
    // Each stalls for far longer than the wait below: the listing sends a
    // blank now and then for ever, the file's metadata answers after a minute.
    const std::string listing = std::string("/api/models/") + repoId + "/revision/main";
    const std::vector<std::pair<std::string, std::function<void()>>> stalls = {
        {"GET",
         [&] { server.respond(listing, {.body = "{", .drip = std::chrono::milliseconds(200), .endlessTail = " "}); }},
        {"HEAD",
         [&] {
             server.respondListing("models", repoId, "main", {"a.bin"});
             serveFile("a.bin", "aaaa", "ea", {.delay = std::chrono::minutes(1)});
         }},
    };
    for (const auto& [method, stall] : stalls) {
        stall();
        std::stop_source stop;
        auto snapshot = std::async(std::launch::async, [&] {
            client().snapshot(Repo{repoId}, "main", std::vector<std::string>{}, HubApi::ProgressHandler{},
                              stop.get_token());
        });
        const auto asked = [&] {
            for (const auto& request : server.requests())
                if (request.method == method)
                    return true;
            return false;
        };
        while (!asked())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stop.request_stop();
        ASSERT_EQ(snapshot.wait_for(std::chrono::seconds(10)), std::future_status::ready) << method;
        EXPECT_THROW(snapshot.get(), Platform::TransferCancelled) << method;
    }
}

// A file larger than one batch reports after the batch, with the speed the
// batch came at; the file's share counts whole percents only, so 99.7 % of
// it shows as 99 % until the file is complete.
TEST_F(SnapshotTest, ALargeFileReportsEachBatchWithItsSpeedInWholePercents)
{
    server.respondListing("models", repoId, "main", {"weights.bin"});
    // One batch and 32 KiB more, more than the network's largest piece, so
    // that the first batch holds between 99.7 % and all but the last piece.
    serveFile("weights.bin", std::string(10'485'760 + 32'768, 'w'), "ew");
    std::vector<std::pair<double, std::optional<double>>> reports;
    client().snapshot(Repo{repoId}, "main", std::string("weights.bin"),
                      [&](const Platform::Progress& progress, std::optional<double> speed) {
                          reports.emplace_back(progress.fractionCompleted(), speed);
                      });
    EXPECT_THAT(reports,
                testing::Contains(testing::Pair(testing::DoubleEq(0.99), testing::Optional(testing::Gt(0.0)))));
    EXPECT_EQ(reports.back().first, 1.0);
    EXPECT_EQ(std::filesystem::file_size(repoFolder() / "weights.bin"), 10'485'760u + 32'768u);
}
