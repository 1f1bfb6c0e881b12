#include "Hub/HubFacade.h"

#include "Hub/Download/HubFileFixture.h"
#include "Platform/Files/ReadFile.h"

#include <gtest/gtest.h>

using namespace Hub;
using TestSupport::ScopedEnvironment;

// The shortcuts use the process's one shared client, made at its first use
// from the environment; this is the only test of this program that uses it,
// so all of them are asked here, of a hub the environment names.
TEST(HubFacade, ShortcutsAskTheSharedClientAtMain)
{
    TestSupport::HubFileFixture hub;
    const ScopedEnvironment endpoint{"HUB_ENDPOINT", hub.server.endpoint()};
    const ScopedEnvironment documents{"XDG_DOCUMENTS_DIR", hub.folder.path().string()};
    const ScopedEnvironment token{"HUB_TOKEN", "facade-token"};
    const ScopedEnvironment online{"CI_DISABLE_NETWORK_MONITOR", "1"};
    hub.server.respondListing("models", hub.repoId, "main", {"config.json", "weights.bin", "sub/vocab.json"});
    hub.serveFile("config.json", "{}", "ec");
    hub.serveFile("sub/vocab.json", R"({"a": 0})", "ev");

    const std::vector<std::string> json = {"config.json", "sub/vocab.json"};
    EXPECT_EQ(getFilenames(hub.repoId, "*.json"), json);
    EXPECT_EQ(getFilenames(Repo{hub.repoId}, std::vector<std::string>{"*.json", "config.*"}), json);

    const std::vector<FileMetadata> metadata = getFileMetadata(hub.repoId, "*.json");
    ASSERT_EQ(metadata.size(), 2u);
    EXPECT_EQ(metadata[1].etag, "ev");
    EXPECT_EQ(metadata[1].commitHash, hub.commit);
    EXPECT_EQ(metadata[1].size, 8);
    EXPECT_EQ(getFileMetadata(hub.server.endpoint() + "/" + hub.repoId + "/resolve/main/config.json").etag, "ec");

    std::vector<double> fractions;
    const auto folder = snapshot(hub.repoId, "*.json", [&](const Platform::Progress& progress) {
        fractions.push_back(progress.fractionCompleted());
    });
    EXPECT_EQ(folder, hub.folder.path() / "modelhub/models" / hub.repoId);
    EXPECT_EQ(Platform::readFile(folder / "sub/vocab.json"), R"({"a": 0})");
    EXPECT_FALSE(std::filesystem::exists(folder / "weights.bin"));
    EXPECT_EQ(fractions.back(), 1.0);

    for (const auto& request : hub.server.requests()) {
        EXPECT_NE(request.target.find("main"), std::string::npos) << request.target;
        EXPECT_EQ(request.headers.at("authorization"), "Bearer facade-token") << request.target;
    }
}
