// Typing and voice commands for a user with two keyboard layouts, whichever
// of them is active: the text arrives as dictated, shortcuts act as shortcuts,
// and the user's layout stays the active one.

#include "App/Insertion/DesktopCommandEffects.h"
#include "App/Insertion/KeystrokeInserter.h"
#include "App/Processing/CommandDetector.h"
#include "InsertionTest.h"
#include "Support/KeyboardLayouts.h"
#include "Support/Screenshot.h"
#include "Support/Waiting.h"

#include <QByteArray>
#include <QProcess>

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <vector>

using namespace QEL;
using TwoKeyboardLayouts = Testing::InsertionTest;
using TestSupport::KeyboardLayouts;

// Where the state of a key event holds its layout (XKB group).
constexpr unsigned groupBits = 0x6000;

namespace {

// A Tk text widget in a process of its own (wish), focused, which reports
// its text and every key pressed with Control.
class TkTextField {
public:
    explicit TkTextField(const std::filesystem::path& folder)
    {
        const auto script = folder / "field.tcl";
        std::ofstream(script) << R"(
            fconfigure stdout -encoding utf-8 -buffering line
            text .t -undo 1 -width 40 -height 3 -font {DejaVuSans 14}
            pack .t
            set shown ""
            proc report {} {
                global shown
                set now [.t get 1.0 end-1c]
                if {$now ne $shown} {
                    set shown $now
                    puts "text [binary encode hex [encoding convertto utf-8 $now]]"
                }
                after 20 report
            }
            bind .t <FocusIn> { puts ready }
            bind all <Control-KeyPress> { puts "control %K %s" }
            fileevent stdin readable { if {[gets stdin line] < 0} exit }
            focus -force .t
            report
        )";
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start("wish", {QString::fromStdString(script.string())});
        if (!TestSupport::waitUntil([&] { return read(), ready_; }))
            throw std::runtime_error("the Tk field did not take the focus");
    }

    ~TkTextField()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished();
    }

    bool waitForText(const std::string& expected)
    {
        return TestSupport::waitUntil([&] { return read(), text_ == expected; });
    }
    const std::string& text() const { return text_; }
    // A key pressed with Control: its symbol by name ("v"), and the state of
    // the keyboard's modifiers and layout (XKB group) it came with.
    struct ControlKey {
        std::string keysym;
        unsigned state;
    };
    // The keys pressed with Control so far.
    std::vector<ControlKey> controlKeys() { return read(), controlKeys_; }

private:
    void read()
    {
        while (process_.canReadLine() || process_.waitForReadyRead(0)) {
            if (!process_.canReadLine())
                continue;
            const QByteArray line = process_.readLine().trimmed();
            if (line == "ready")
                ready_ = true;
            else if (line.startsWith("text "))
                text_ = QByteArray::fromHex(line.mid(5)).toStdString();
            else if (const QList<QByteArray> words = line.split(' '); words.size() == 3 && words[0] == "control")
                controlKeys_.push_back({words[1].toStdString(), words[2].toUInt()});
        }
    }

    QProcess process_;
    bool ready_ = false;
    std::string text_;
    std::vector<ControlKey> controlKeys_;
};

} // namespace

TEST_F(TwoKeyboardLayouts, TypedTextArrivesAsDictatedInEitherLayoutWhichStaysActive)
{
    const std::string text = "Grüße aus Köln, café naïve façade, Ωmega 東京 🎉 done";
    KeystrokeInserter inserter;
    // With "ru,us" the letters are typed in the second layout.
    for (const std::string layouts : {"us,ru", "us,gr", "ru,us"}) {
        KeyboardLayouts keyboard(layouts);
        for (const int group : {0, 1}) {
            SCOPED_TRACE(layouts + ", layout " + std::to_string(group) + " active");
            KeyboardLayouts::activate(group);
            field->clear();
            TestSupport::runOnWorkerThread([&] { inserter.insert(text); });
            EXPECT_TRUE(field->waitForText(text)) << field->text();
            EXPECT_EQ(KeyboardLayouts::active(), group);
            TestSupport::saveScreenshot(layouts + " layout " + std::to_string(group), field->window());
        }
    }
}

TEST_F(TwoKeyboardLayouts, VoiceCommandShortcutsReachAnApplicationInTheSecondLayout)
{
    field->copyText("pasted");
    KeystrokeInserter typist(0);
    const CommandDetector commands(std::make_shared<DesktopCommandEffects>([] {}));
    for (const std::string layouts : {"us,ru", "us,gr"}) {
        SCOPED_TRACE(layouts);
        KeyboardLayouts keyboard(layouts);
        KeyboardLayouts::activate(1);
        TkTextField tk(folder.path());
        TestSupport::runOnWorkerThread([&] { typist.insert("typed, "); });
        EXPECT_TRUE(tk.waitForText("typed, ")) << tk.text();
        TestSupport::runOnWorkerThread([&] { commands.execute(VoiceCommand::pasteThat); });
        EXPECT_TRUE(tk.waitForText("typed, pasted")) << tk.text();
        TestSupport::saveScreenshot(layouts + " pasted");
        TestSupport::runOnWorkerThread([&] { commands.execute(VoiceCommand::undo); });
        EXPECT_TRUE(tk.waitForText("typed, ")) << tk.text();
        // Tk itself falls back to the first layout's letters for Control
        // shortcuts; applications that do not need the events to come in
        // the first layout.
        const auto shortcuts = tk.controlKeys();
        ASSERT_EQ(shortcuts.size(), 2u);
        for (int i : {0, 1}) {
            EXPECT_EQ(shortcuts[i].keysym, i == 0 ? "v" : "z");
            EXPECT_EQ(shortcuts[i].state & groupBits, 0u) << "read in the first layout";
        }
        EXPECT_EQ(KeyboardLayouts::active(), 1);
    }
}
