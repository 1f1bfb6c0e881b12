#include "Platform/EventLoop/SingleInstance.h"

#include "Support/CoreApplication.h"
#include "Support/DesktopTest.h"
#include "Support/TestEnvironment.h"
#include "Support/Waiting.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

class SingleInstanceOnTheBusTest : public TestSupport::DesktopTest {
protected:
    static void SetUpTestSuite() { TestSupport::ensureCoreApplication(); }
};

} // namespace

TEST(SingleInstance, WithoutASessionBusALockInTheRuntimeFolderKeepsThePlaceUntilItsHolderEnds)
{
    TestSupport::TemporaryFolder runtime;
    TestSupport::ScopedEnvironment noBus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (runtime / "no-bus").string());
    TestSupport::ScopedEnvironment folder("XDG_RUNTIME_DIR", runtime.path().string());
    TestSupport::ensureCoreApplication();

    auto first = std::make_unique<Platform::SingleInstance>("com.tolvek.qel.tests.lock");
    EXPECT_TRUE(first->isPrimary());
    EXPECT_TRUE(std::filesystem::is_regular_file(runtime / "com.tolvek.qel.tests.lock.lock"));
    {
        const Platform::SingleInstance second("com.tolvek.qel.tests.lock");
        EXPECT_FALSE(second.isPrimary());
        EXPECT_FALSE(second.activatePrimary());
    }
    first.reset();
    EXPECT_TRUE(Platform::SingleInstance("com.tolvek.qel.tests.lock").isPrimary());
}

TEST_F(SingleInstanceOnTheBusTest, ALauncherActivatesTheInstanceThatHoldsTheName)
{
    Platform::SingleInstance instance("com.tolvek.qel.tests.launcher");
    ASSERT_TRUE(instance.isPrimary());
    int activations = 0;
    instance.onActivation([&] { ++activations; });

    // As a desktop launcher asks a running application to show itself.
    QProcess launcher;
    launcher.start("gdbus",
                   {"call", "--session", "--dest", "com.tolvek.qel.tests.launcher", "--object-path",
                    "/com/tolvek/qel/tests/launcher", "--method", "org.freedesktop.Application.Activate", "{}"});
    ASSERT_TRUE(TestSupport::waitUntil([&] { return launcher.state() == QProcess::NotRunning; }));
    EXPECT_EQ(launcher.exitCode(), 0) << launcher.readAllStandardError().toStdString();
    EXPECT_EQ(activations, 1);
}
