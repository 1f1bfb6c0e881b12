// Typing into LibreOffice Writer, which takes in a changed key table slowly:
// characters typed on borrowed key codes arrive whole, run after run.

#include "App/Insertion/KeystrokeInserter.h"
#include "Support/DesktopTest.h"
#include "Support/Keyboard.h"
#include "Support/Screenshot.h"
#include "Support/TestEnvironment.h"
#include "Support/Waiting.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace QEL;

namespace {

// A Writer document in a LibreOffice of its own (a fresh profile in a
// temporary folder), focused; its text is read back through the clipboard.
class WriterDocument {
public:
    WriterDocument()
    {
        // The first start of a profile would show the tip of the day over the document.
        TestSupport::writeFile(folder_ / "profile/user/registrymodifications.xcu",
                               R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema">
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse"><value>false</value></prop></item>
</oor:items>
)");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("SAL_USE_VCLPLUGIN", "gen");
        soffice_.setProcessEnvironment(environment);
        soffice_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        soffice_.start("soffice",
                       {QString::fromStdString("-env:UserInstallation=file://" + (folder_ / "profile").string()),
                        "--norestore", "--nologo", "--writer"});
        if (!TestSupport::waitForWindow("libreoffice-writer"))
            throw std::runtime_error("LibreOffice Writer did not open a window");
    }

    // Types `probe` until it arrives: the document takes key presses once it
    // is ready, and the first character of a script makes it look for a font.
    void waitUntilReady(KeystrokeInserter& inserter, const std::string& probe)
    {
        if (!TestSupport::waitUntil([&] {
                TestSupport::runOnWorkerThread([&] { inserter.insert(probe); });
                return text().ends_with(probe);
            }))
            throw std::runtime_error("LibreOffice Writer's document took no key presses");
        clear();
    }

    ~WriterDocument()
    {
        soffice_.terminate();
        if (!soffice_.waitForFinished(10000))
            soffice_.kill();
        soffice_.waitForFinished();
    }

    // The whole text, copied with Control+A and Control+C.
    std::string text()
    {
        TestSupport::pressKeys({XK_Control_L, XK_a});
        TestSupport::pressKeys({XK_Control_L, XK_c});
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));
        return QGuiApplication::clipboard()->text().toStdString();
    }

    bool waitForText(const std::string& expected)
    {
        return TestSupport::waitUntil([&] { return (last_ = text()) == expected; }, std::chrono::seconds(20));
    }
    const std::string& lastText() const { return last_; }

    void clear()
    {
        TestSupport::pressKeys({XK_Control_L, XK_a});
        TestSupport::pressKeys({XK_BackSpace});
    }

private:
    TestSupport::TemporaryFolder folder_;
    QProcess soffice_;
    std::string last_;
};

} // namespace

using KeystrokesIntoWriter = TestSupport::DesktopTest;

TEST_F(KeystrokesIntoWriter, CJKTextsOnBorrowedKeyCodesArriveWholeInEveryRun)
{
    // More different characters each than the keyboard has spare key codes.
    const std::string texts[] = {
        "東京都の日本語入力で漢字仮名交じり文を速く正確に書く練習",
        "春夏秋冬朝昼晩雨雪風雲空海山川森林花鳥月星光影音声",
        "北京上海広州深圳香港台北首爾釜山大阪名古屋横浜神戸札幌",
    };
    WriterDocument writer;
    KeystrokeInserter inserter;
    writer.waitUntilReady(inserter, "字");
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        writer.clear();
        TestSupport::runOnWorkerThread([&] { inserter.insert(texts[run]); });
        EXPECT_TRUE(writer.waitForText(texts[run])) << writer.lastText();
        TestSupport::saveScreenshot("run " + std::to_string(run + 1));
    }
}
