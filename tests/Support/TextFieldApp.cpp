// qel-test-text-field: a focused text field in a process of its own, so that
// tests can type and paste into another application as a user's would be.
//
// Standard output, one line each: "ready <window id>" once the field (or the
// button, with "--focus-control") has the keyboard focus; "text <hex>" with
// the field's whole text (UTF-8, in hex) after every change; "key <Qt key,
// hex> <text, hex>" for each key pressed in the field other than a modifier
// key, written as soon as the key comes.
// How it takes its paste key:
// - "--paste-after <ms>": its main thread is busy that long (handles no
//   events, answers no pings), then it pastes, as a busy application does;
// - "--paste-later <ms>": it pastes that long after the key (after any busy
//   time), its events handled and pings answered meanwhile, as an application
//   that defers its paste does (a browser whose page is busy in another
//   process); each key gets its own paste;
// - "--ignore-paste": it never pastes, though its events are handled;
// - "--stop-before-read <ms>": it stops (SIGSTOP) for that long, after any
//   busy time and right before it reads, as a process descheduled then is;
// - "--stop-server-before-read <ms>": the X server (the process
//   $QEL_X_SERVER_PID names) is stopped (SIGSTOP) for that long, after any
//   busy time and right before the field reads, as a server kept from running
//   on a loaded machine is; a helper process of its own continues it, however
//   the field or the test ends;
// - "--read-again-after <ms>": it reads the clipboard's text, then again that
//   long later, its events handled meanwhile, and pastes what the second read
//   gave, as terminals that ask twice do; with "--stop-between-reads <ms>" it
//   stops (SIGSTOP) for that long between the two reads instead;
// - "--paste-primary-first": its first paste pastes the primary selection
//   without reading the clipboard, as a terminal does while text is selected;
//   later ones paste the clipboard.
// The reads of a field that reads twice or pastes the primary selection first
// are reported as "read <hex>", a read of the primary selection as
// "read-primary <hex>". How its window takes the window manager's pings:
// - "--no-ping": its WM_PROTOCOLS does not list _NET_WM_PING, as xterm's;
// - "--ignore-pings": it lists _NET_WM_PING but never answers a ping;
// - "--answer-pings-after <ms>": it answers each ping that long after it came,
//   its events handled meanwhile, as a slow application does.
// Where it handles its events:
// - "--events-on-thread": the whole application runs on a second thread while
//   the process's main thread sleeps until it ends, as a Java program's main
//   thread does while AWT's thread handles the events; with
//   "--first-thread-exits" the main thread ends itself (pthread_exit) instead,
//   which leaves it a zombie while the process runs on;
// - "--spinning-threads <n>": n more threads spin for the process's whole
//   life, all on the first processor it may run on, where they wait for each
//   other, as a program busy beside its events (indexing, compiling) does.
// What has the keyboard focus:
// - "--focus-control": a push button above the field, which does nothing with
//   the paste key, has it at first, so keys pressed then never reach the field.
// Commands on standard input, one per line:
// - "copy-sample": puts the sample clipboard on the clipboard, then answers
//   "copied"; "copy-text <hex>" puts that text there instead;
// - "select-text <hex>": puts that text on the primary selection, then answers
//   "selected";
// - "clear": empties the field, then answers "cleared";
// - "watch-clipboard": from then on reads the clipboard's text as soon as
//   another application puts something there, as a clipboard manager does,
//   then answers "watching";
// - "paste": pastes into the field now, as its paste key does though with no
//   busy or stopped time, then answers "pasted";
// - "clipboard" and "selection": answer "format <type> <hex>" for each MIME
//   type the clipboard or the primary selection offers, then "end";
// - "focus-field": gives the field the keyboard focus, as a user's click into
//   it would, then answers "focused" once it has it;
// - "focus-child": gives the field an X window of its own inside the
//   top-level window and moves the X input focus there, as GTK moves it to a
//   small focus window of its own, then answers "focused-child <window id>".

#include "Platform/Clipboard/QtSelectionEvents.h"
#include "Support/SampleClipboard.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// How the field takes a paste.
struct PasteHandling {
    // How long the thread handling its events is busy after a paste key;
    // none: it never pastes for a key.
    std::optional<std::chrono::milliseconds> after = std::chrono::milliseconds(0);
    // How long after that it pastes, its events handled meanwhile.
    std::optional<std::chrono::milliseconds> later;
    // How long it is stopped after a paste key, right before it reads, and
    // how long the X server is.
    std::optional<std::chrono::milliseconds> stoppedBeforeRead;
    std::optional<std::chrono::milliseconds> serverStoppedBeforeRead;
    // Whether it reads twice: the time between the reads, and whether it is
    // stopped meanwhile.
    std::optional<std::chrono::milliseconds> readAgainAfter;
    bool stoppedBetweenReads = false;
    // Whether its first paste takes the primary selection in place of the
    // clipboard.
    bool primaryFirst = false;
};

// How the field's window takes the window manager's pings.
enum class Pings { answered, ignored, unlisted };

std::optional<std::chrono::milliseconds> milliseconds(const QStringList& arguments, const QString& option)
{
    const qsizetype at = arguments.indexOf(option);
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return std::chrono::milliseconds(arguments[at + 1].toInt());
}

PasteHandling pasteHandling(const QStringList& arguments)
{
    PasteHandling handling;
    if (arguments.contains("--ignore-paste"))
        handling.after.reset();
    else
        handling.after = milliseconds(arguments, "--paste-after").value_or(std::chrono::milliseconds(0));
    handling.later = milliseconds(arguments, "--paste-later");
    handling.stoppedBeforeRead = milliseconds(arguments, "--stop-before-read");
    handling.serverStoppedBeforeRead = milliseconds(arguments, "--stop-server-before-read");
    handling.readAgainAfter = milliseconds(arguments, "--read-again-after");
    if (const auto stopped = milliseconds(arguments, "--stop-between-reads")) {
        handling.readAgainAfter = stopped;
        handling.stoppedBetweenReads = true;
    }
    handling.primaryFirst = arguments.contains("--paste-primary-first");
    return handling;
}

Pings pings(const QStringList& arguments)
{
    if (arguments.contains("--no-ping"))
        return Pings::unlisted;
    return arguments.contains("--ignore-pings") ? Pings::ignored : Pings::answered;
}

QString readClipboard(QClipboard::Mode mode)
{
    const QString text = QGuiApplication::clipboard()->text(mode);
    say((mode == QClipboard::Selection ? "read-primary " : "read ") + text.toUtf8().toHex());
    return text;
}

// Stops this process for `time`: a shell stops it, waits and continues it,
// while this thread waits for the shell to end, so the continuing can never
// come before the stop however late either runs. The shell is spawned, not
// forked off: a fork of this multithreaded process, instrumented under the
// sanitizers, is no safe place to run code in.
void stopFor(std::chrono::milliseconds time)
{
    const std::string process = std::to_string(getpid());
    const std::string seconds = std::to_string(static_cast<double>(time.count()) / 1000);
    const char* const arguments[] = {
        "sh",   "-c", "kill -STOP \"$1\"; sleep \"$2\"; kill -CONT \"$1\"", "sh", process.c_str(), seconds.c_str(),
        nullptr};
    pid_t shell = 0;
    if (posix_spawn(&shell, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(arguments), environ) != 0) {
        std::fputs("qel-test-text-field: cannot start the shell that stops it\n", stderr);
        return;
    }
    while (waitpid(shell, nullptr, 0) < 0 && errno == EINTR)
        ;
}

// Stops the X server for `time`: a helper process of its own stops and
// continues it, orphaned at once so that it outlives the field and the test,
// and tells when the server is stopped.
void stopServerFor(std::chrono::milliseconds time)
{
    const char* named = std::getenv("QEL_X_SERVER_PID");
    const pid_t server = named ? static_cast<pid_t>(std::atoi(named)) : 0;
    if (server <= 0) {
        std::fputs("qel-test-text-field: QEL_X_SERVER_PID names no X server to stop\n", stderr);
        return;
    }
    int stopped[2];
    if (pipe(stopped) != 0)
        return;
    const pid_t child = fork();
    if (child == 0) {
        if (fork() == 0) {
            kill(server, SIGSTOP);
            const char done = 1;
            (void)!write(stopped[1], &done, 1);
            usleep(static_cast<useconds_t>(time.count() * 1000));
            kill(server, SIGCONT);
        }
        _exit(0);
    }
    close(stopped[1]);
    waitpid(child, nullptr, 0);
    char done = 0;
    (void)!read(stopped[0], &done, 1);
    close(stopped[0]);
}

// Whether `data` offers any type: Qt 6.4's text fields crash pasting one that
// offers none, where a clipboard with no owner pastes nothing. Qt keeps the
// types it has asked for, so the paste asks for them no second time.
bool offersSomething(const QMimeData* data)
{
    return data && !data->formats().isEmpty();
}

// Pastes into the field as its handling says.
class Paster {
public:
    Paster(QPlainTextEdit& field, PasteHandling handling)
        : field_(field), handling_(handling), primaryNext_(handling.primaryFirst)
    {
    }

    // Takes a paste key: the thread handling events stays busy, then lets
    // them be handled, then the process stops, each as long as the handling
    // says, then pastes. Qt stamps the read with the time of the last X event
    // it took in: unless the paste waits with its events handled, the key's or
    // one that came in with it.
    void takeKey()
    {
        if (!handling_.after)
            return;
        std::this_thread::sleep_for(*handling_.after);
        if (handling_.later)
            QTimer::singleShot(*handling_.later, &field_, [this] { readAndPaste(); });
        else
            readAndPaste();
    }

    // Pastes now, then calls `done`.
    void paste(const std::function<void()>& done)
    {
        if (primaryNext_) {
            primaryNext_ = false;
            field_.insertPlainText(readClipboard(QClipboard::Selection));
            done();
            return;
        }
        if (!handling_.readAgainAfter) {
            // Reported where the read of the primary selection is, to show
            // what came after it; elsewhere reads are reported in pairs.
            if (handling_.primaryFirst)
                field_.insertPlainText(readClipboard(QClipboard::Clipboard));
            else if (offersSomething(QGuiApplication::clipboard()->mimeData()))
                field_.paste();
            done();
            return;
        }
        readClipboard(QClipboard::Clipboard);
        if (handling_.stoppedBetweenReads) {
            stopFor(*handling_.readAgainAfter);
            field_.insertPlainText(readClipboard(QClipboard::Clipboard));
            done();
            return;
        }
        QTimer::singleShot(*handling_.readAgainAfter, &field_, [this, done] {
            field_.insertPlainText(readClipboard(QClipboard::Clipboard));
            done();
        });
    }

private:
    void readAndPaste()
    {
        if (handling_.stoppedBeforeRead)
            stopFor(*handling_.stoppedBeforeRead);
        if (handling_.serverStoppedBeforeRead)
            stopServerFor(*handling_.serverStoppedBeforeRead);
        paste([] {});
    }

    QPlainTextEdit& field_;
    const PasteHandling handling_;
    bool primaryNext_;
};

// Calls `then` once `widget` has the keyboard focus in the active window.
void whenFocused(QWidget& widget, const std::function<void()>& then)
{
    auto* check = new QTimer(&widget);
    QObject::connect(check, &QTimer::timeout, &widget, [&widget, check, then] {
        if (widget.hasFocus() && widget.isActiveWindow()) {
            check->stop();
            check->deleteLater();
            then();
        }
    });
    check->start(10);
}

void answer(QPlainTextEdit& field, Paster& paster, const QByteArray& command)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A user copies, selects or pastes with a key or a click, whose event
    // brings the program the server's time, as of which Qt takes the selection
    // or asks for it; a command on standard input brings none, and a claim
    // older than the owner's is refused, as is a request older than the
    // owner's claim.
    if (command == "copy-sample" || command.startsWith("copy-text ") || command.startsWith("select-text ") ||
        command == "paste" || command == "clipboard" || command == "selection")
        Platform::catchUpWithServerTime();
    if (command == "copy-sample") {
        auto* data = new QMimeData;
        for (const auto& [type, bytes] : TestSupport::sampleClipboard())
            data->setData(QString::fromStdString(type), QByteArray::fromStdString(bytes));
        clipboard->setMimeData(data);
        say("copied");
    } else if (command.startsWith("copy-text ")) {
        clipboard->setText(QString::fromUtf8(QByteArray::fromHex(command.mid(10))));
        say("copied");
    } else if (command.startsWith("select-text ")) {
        clipboard->setText(QString::fromUtf8(QByteArray::fromHex(command.mid(12))), QClipboard::Selection);
        say("selected");
    } else if (command == "clear") {
        field.clear();
        say("cleared");
    } else if (command == "watch-clipboard") {
        QObject::connect(clipboard, &QClipboard::dataChanged, &field, [clipboard] {
            if (!clipboard->ownsClipboard())
                clipboard->text();
        });
        say("watching");
    } else if (command == "paste") {
        paster.paste([] { say("pasted"); });
    } else if (command == "clipboard" || command == "selection") {
        const QMimeData* data =
            clipboard->mimeData(command == "clipboard" ? QClipboard::Clipboard : QClipboard::Selection);
        for (const QString& type : data ? data->formats() : QStringList())
            say("format " + type.toUtf8() + ' ' + data->data(type).toHex());
        say("end");
    } else if (command == "focus-field") {
        // A click activates the window too, should another have been active.
        field.setFocus(Qt::MouseFocusReason);
        field.activateWindow();
        whenFocused(field, [] { say("focused"); });
    } else if (command == "focus-child") {
        xcb_connection_t* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        // Keys reaching the field's own window still go to Qt's focus widget.
        const auto child = static_cast<xcb_window_t>(field.winId());
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, child, XCB_CURRENT_TIME);
        xcb_flush(connection);
        say("focused-child " + QByteArray::number(child));
    }
}

// Reports the keys pressed in the field, and handles its paste keys.
class KeyReporter : public QObject {
public:
    explicit KeyReporter(Paster& paster) : paster_(paster) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* press = static_cast<const QKeyEvent*>(event);
            const bool modifierKey = press->key() >= Qt::Key_Shift && press->key() <= Qt::Key_ScrollLock;
            if (!modifierKey)
                say("key " + QByteArray::number(press->key(), 16) + ' ' + press->text().toUtf8().toHex());
            if (press->matches(QKeySequence::Paste)) {
                paster_.takeKey();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Paster& paster_;
};

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t interned = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return interned;
}

// Leaves _NET_WM_PING out of the protocols `window` lists, where Qt put it.
void listNoPing(xcb_connection_t* connection, xcb_window_t window)
{
    const xcb_atom_t protocols[] = {atom(connection, "WM_DELETE_WINDOW"), atom(connection, "WM_TAKE_FOCUS")};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, "WM_PROTOCOLS"), XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(std::size(protocols)), protocols);
    xcb_flush(connection);
}

// Takes the pings the process is sent before Qt can answer them: drops them,
// or answers each `late` after it came, as Qt would have.
class PingTaker : public QAbstractNativeEventFilter {
public:
    PingTaker(xcb_connection_t* connection, xcb_atom_t ping, std::optional<std::chrono::milliseconds> late)
        : connection_(connection), ping_(ping), late_(late)
    {
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* ping = reinterpret_cast<const xcb_client_message_event_t*>(event);
        // Answers, its own among them, come back on the root window.
        if (ping->data.data32[0] != ping_ || ping->window == root())
            return false;
        if (late_)
            QTimer::singleShot(*late_, [this, answer = *ping] { send(answer); });
        return true;
    }

private:
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root; }

    void send(xcb_client_message_event_t answer) const
    {
        answer.response_type = XCB_CLIENT_MESSAGE;
        answer.window = root();
        xcb_send_event(connection_, 0, root(), XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&answer));
        xcb_flush(connection_);
    }

    xcb_connection_t* const connection_;
    const xcb_atom_t ping_;
    const std::optional<std::chrono::milliseconds> late_;
};

// Threads that spin for the process's whole life, all on the first processor
// it may run on.
void startSpinning(int threads)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &allowed))
        ++first;
    for (int i = 0; i < threads; ++i)
        std::thread([first] {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(first, &one);
            pthread_setaffinity_np(pthread_self(), sizeof one, &one);
            for (;;)
                asm volatile("" ::: "memory");
        }).detach();
}

} // namespace

// Runs the whole application on the calling thread, until its input ends.
int runField(int& argc, char** argv)
{
    QApplication application(argc, argv);
    xcb_connection_t* connection = application.nativeInterface<QNativeInterface::QX11Application>()->connection();
    const QStringList arguments = QApplication::arguments();
    // One top-level window, the field filling it as when it is the window
    // itself; the button is a plain widget, in no X window of its own.
    QWidget window;
    window.setWindowTitle("qel-test-text-field");
    window.resize(480, 240);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    QPushButton button("Does nothing");
    QPlainTextEdit field;
    const bool focusOnControl = arguments.contains("--focus-control");
    if (focusOnControl)
        layout->addWidget(&button);
    layout->addWidget(&field);
    QWidget& focused = focusOnControl ? static_cast<QWidget&>(button) : field;
    focused.setFocus();

    Paster paster(field, pasteHandling(arguments));
    KeyReporter keyReporter(paster);
    field.installEventFilter(&keyReporter);
    QObject::connect(&field, &QPlainTextEdit::textChanged,
                     [&] { say("text " + field.toPlainText().toUtf8().toHex()); });

    const Pings pinging = pings(arguments);
    const std::optional<std::chrono::milliseconds> lateAnswers = milliseconds(arguments, "--answer-pings-after");
    PingTaker pingTaker(connection, atom(connection, "_NET_WM_PING"), lateAnswers);
    if (pinging == Pings::ignored || lateAnswers)
        application.installNativeEventFilter(&pingTaker);

    whenFocused(focused, [&] { say("ready " + QByteArray::number(window.winId())); });

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            QApplication::quit(); // the test has gone
            return;
        }
        pending.append(buffer, count);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1))
            answer(field, paster, pending.left(end));
    });

    window.show();
    if (pinging == Pings::unlisted)
        listNoPing(connection, static_cast<xcb_window_t>(window.winId()));
    window.activateWindow();
    return application.exec();
}

int main(int argc, char** argv)
{
    const auto given = [&](std::string_view option) { return std::find(argv + 1, argv + argc, option) != argv + argc; };
    if (const char* const* spinning = std::find(argv + 1, argv + argc, std::string_view("--spinning-threads"));
        spinning + 1 < argv + argc)
        startSpinning(std::atoi(spinning[1]));
    if (!given("--events-on-thread"))
        return runField(argc, argv);
    if (given("--first-thread-exits")) {
        // Qt keeps a reference to the count, which must outlive this thread.
        static int count = argc;
        std::thread([argv] { std::exit(runField(count, argv)); }).detach();
        pthread_exit(nullptr);
    }
    int status = 0;
    std::thread events([&] { status = runField(argc, argv); });
    events.join();
    return status;
}
