// Paste into GUI Emacs from Debian, whose Control+V scrolls: it must receive
// exactly the dictated text, and the user's clipboard and primary selection
// must come back afterwards.

#include "App/Insertion/PasteInserter.h"

#include "InsertionTest.h"
#include "Platform/Desktop/FrontmostApplication.h"
#include "Support/Screenshot.h"
#include "Support/TestWindow.h"
#include "Support/Waiting.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

using namespace QEL;

namespace {

const std::string dictatedIntoEmacs = "Grüße aus Köln, café naïve façade, Ωmega 東京 🎉 done";

// `emacs -Q` with a home of its own, focused on an empty buffer that it
// writes to a file ten times a second. The temporary folder's path needs no
// quoting in a Lisp string.
class Emacs {
public:
    Emacs()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", QString::fromStdString(folder_.path().string()));
        environment.insert("LANG", "C.UTF-8");
        environment.insert("LC_ALL", "C.UTF-8");
        // The desktop has no settings service and no accessibility bus.
        environment.insert("GSETTINGS_BACKEND", "memory");
        environment.insert("NO_AT_BRIDGE", "1");
        const std::string setUp = "(progn (switch-to-buffer (get-buffer-create \"dictation\"))"
                                  " (run-with-timer 0 0.1 (lambda () (let ((coding-system-for-write 'utf-8-unix))"
                                  " (with-current-buffer \"dictation\" (write-region nil nil \"" +
                                  received().string() + "\" nil 'silent))))))";
        emacs_.setProcessEnvironment(environment);
        emacs_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        emacs_.start("emacs", {"-Q", "--eval", QString::fromStdString(setUp)});
        if (!emacs_.waitForStarted())
            throw std::runtime_error("emacs did not start: " + emacs_.errorString().toStdString());
        const std::optional<xcb_window_t> window = TestSupport::waitForWindow("Emacs");
        if (!window)
            throw std::runtime_error("Emacs's window did not appear");
        TestSupport::activateWindow(*window);
        const bool ready = TestSupport::waitUntil([&] {
            const auto frontmost = Platform::frontmostApplication();
            return frontmost && frontmost->displayName == "Emacs" && std::filesystem::exists(received());
        });
        if (!ready)
            throw std::runtime_error("Emacs did not come up focused on its buffer");
    }

    ~Emacs()
    {
        emacs_.kill();
        emacs_.waitForFinished();
    }

    Emacs(const Emacs&) = delete;
    Emacs& operator=(const Emacs&) = delete;

    // What the buffer held when last written.
    std::string buffer() const { return TestSupport::fileContents(received()); }

private:
    std::filesystem::path received() const { return folder_ / "received"; }

    TestSupport::TemporaryFolder folder_;
    QProcess emacs_;
};

using EmacsPaste = Testing::InsertionTest;

} // namespace

TEST_F(EmacsPaste, EmacsReceivesTheExactTextAndTheUsersSelectionsComeBack)
{
    field->copySample();
    field->selectText("selected by the user");
    const Emacs emacs;
    PasteInserter inserter;
    TestSupport::runOnWorkerThread([&] { inserter.insert(dictatedIntoEmacs); });

    EXPECT_TRUE(TestSupport::waitUntil([&] { return emacs.buffer() == dictatedIntoEmacs; }))
        << "buffer: " << emacs.buffer();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return field->clipboardHolds(TestSupport::sampleClipboard()); }));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return field->selectionText() == "selected by the user"; }));
    TestSupport::saveScreenshot("pasted");
}
