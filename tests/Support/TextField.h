#pragma once

#include "Support/SampleClipboard.h"
#include "Support/Waiting.h"

#include <xcb/xcb.h>

#include <QProcess>

#include <sys/types.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

// A focused Qt text field in another process (qel-test-text-field), as the
// application a user dictates into. The constructor starts it and waits until
// its field (or its button, see focusOnControl) has the keyboard focus; the
// destructor ends it. Waiting processes the Qt events of the calling thread,
// the main thread.
class ForeignTextField {
public:
    // How long after its paste key the field reads the clipboard: at once, as
    // text fields do, later, its main thread busy meanwhile (handling no
    // events, answering no pings) as a busy application's is, or never
    // (none), as an application that ignores the key.
    using PasteReading = std::optional<std::chrono::milliseconds>;

    // How the field reads the clipboard for a paste: once, or twice this long
    // apart, handling its events meanwhile or stopped (SIGSTOP), pasting what
    // the second read gave.
    struct SecondRead {
        std::chrono::milliseconds after;
        bool stoppedMeanwhile = false;
    };

    // How the field's window takes the window manager's pings (_NET_WM_PING):
    // answers them; lists the protocol but never answers; or does not list it,
    // as xterm does.
    enum class Pings { answered, ignored, none };

    struct Options {
        PasteReading pasteReading = std::chrono::milliseconds(0);
        std::optional<SecondRead> secondRead = std::nullopt;
        // How long the process is stopped (SIGSTOP) after its paste key, after
        // any busy time and right before it reads.
        std::optional<std::chrono::milliseconds> stopBeforeRead = std::nullopt;
        // How long the X server is stopped (SIGSTOP) at the same moment, as one
        // kept from running on a loaded machine is; it is continued however
        // the test ends. Needs the desktop of .ci/desktop.sh.
        std::optional<std::chrono::milliseconds> stopServerBeforeRead = std::nullopt;
        // Whether its first paste takes the primary selection and leaves the
        // clipboard unread, as a terminal does while text is selected; later
        // ones take the clipboard.
        bool pastePrimaryFirst = false;
        Pings pings = Pings::answered;
        // How long after each ping it answers, its events handled meanwhile,
        // as a slow application does; answered at once when none.
        std::optional<std::chrono::milliseconds> answerPingsAfter = std::nullopt;
        // How long after its paste key (after any busy time) the field pastes,
        // its events handled and pings answered meanwhile, as an application
        // that defers its paste does: a browser whose page is busy in another
        // process. Each key gets its own paste.
        std::optional<std::chrono::milliseconds> pasteLater = std::nullopt;
        // Whether its events are handled on a second thread while the main
        // thread sleeps until that one ends, as a Java program's are on AWT's
        // thread.
        bool eventsOnThread = false;
        // With eventsOnThread: whether the main thread ends itself rather than
        // sleeping, as a program whose main function ends with pthread_exit
        // does, which leaves it a zombie while the process runs on.
        bool firstThreadExits = false;
        // How many more threads spin for the process's whole life, all on one
        // processor, where they wait for each other, as a program busy beside
        // its events (indexing, compiling) does.
        int spinningThreads = 0;
        // Whether a push button above the field, which does nothing with the
        // paste key, has the keyboard focus at first: keys pressed then never
        // reach the field, until focusField().
        bool focusOnControl = false;
    };

    // Throws std::runtime_error when the field did not appear focused in time.
    explicit ForeignTextField(const Options& options);
    explicit ForeignTextField(PasteReading pasteReading = std::chrono::milliseconds(0),
                              std::optional<SecondRead> secondRead = std::nullopt);
    ~ForeignTextField();
    ForeignTextField(const ForeignTextField&) = delete;
    ForeignTextField& operator=(const ForeignTextField&) = delete;

    xcb_window_t window() const { return window_; }

    // The field's whole text as last reported.
    std::string text();
    // Empties the field.
    void clear();
    // Whether the field came to hold exactly `expected` within `limit`.
    bool waitForText(const std::string& expected, std::chrono::milliseconds limit = defaultWaitLimit);

    // A key pressed in the field, other than a modifier key.
    struct KeyPress {
        int key; // Qt::Key
        std::string text;
        bool operator==(const KeyPress&) const = default;
    };
    // The keys pressed so far, in order.
    std::vector<KeyPress> keyPresses();
    // What each read of the clipboard gave, in order, for a field that reads
    // twice or pastes the primary selection first; and what each read of the
    // primary selection gave.
    std::vector<std::string> reads();
    std::vector<std::string> primaryReads();
    // The process behind the field.
    pid_t processId() const { return static_cast<pid_t>(process_.processId()); }
    // Stops (SIGSTOP) and continues (SIGCONT) the process, as the scheduler
    // may at any moment.
    void stop();
    void resume();

    // Makes the process own the clipboard with sampleClipboard(), or with
    // `text` alone, as a user copying there would.
    void copySample();
    void copyText(const std::string& text);
    // copyText() and copySample() in two steps, so that the caller can be
    // busy while the user copies: the copy is asked for, then its end
    // awaited.
    void startCopyingText(const std::string& text);
    void startCopyingSample();
    void waitUntilCopied();
    // Whether the X server names the process as the clipboard's owner; asks
    // the server alone, handling no event of the calling thread.
    bool ownsClipboard() const;
    // The clipboard as the process sees it: the types Qt offers, with data.
    ClipboardContents clipboard();
    // Whether the clipboard offers every type of `expected` with its bytes.
    bool clipboardHolds(const ClipboardContents& expected);
    // The clipboard's plain text, none when it has none.
    std::optional<std::string> clipboardText();

    // From now on the process reads every text another application copies,
    // as soon as it is copied, as a clipboard manager does.
    void watchClipboard();
    // Pastes into the field now, as its paste key would.
    void paste();
    // Gives the field the keyboard focus, as a user's click into it would.
    void focusField();
    // Moves the keyboard focus from the field's top-level window to a window
    // of the field's own inside it, as GTK moves it to a small focus window
    // once it has handled the window manager's focus; tells that window.
    xcb_window_t focusChildWindow();

    // Makes the process own the primary selection with `text`, as a user
    // selecting text there would; what the selection holds as plain text.
    void selectText(const std::string& text);
    std::optional<std::string> selectionText();

private:
    // Takes in what the process has written: its text, and the other lines.
    void readOutput();
    // The next line other than a text report; throws when none comes in time.
    std::string nextLine();
    void send(const std::string& command);
    void expectAnswer(const std::string& answer, const std::string& doing);
    ClipboardContents contentsOf(const std::string& selection);

    QProcess process_;
    std::string buffered_;
    std::deque<std::string> lines_;
    std::string text_;
    std::vector<KeyPress> keyPresses_;
    std::vector<std::string> reads_;
    std::vector<std::string> primaryReads_;
    xcb_window_t window_ = 0;
};

} // namespace TestSupport
