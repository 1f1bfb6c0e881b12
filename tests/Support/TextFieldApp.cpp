// qel-test-text-field: a focused text field in a process of its own, so that
// tests can type and paste into another application as a user's would be.
//
// Standard output, one line each: "ready <window id>" once the field has the
// keyboard focus; "text <hex>" with the field's whole text (UTF-8, in hex)
// after every change; "key <Qt key, hex> <text, hex>" for each key pressed in
// the field other than a modifier key. With "--paste-after <ms>" the field
// reads the clipboard that long after each paste key, as a busy application
// does; with "--ignore-paste" it never does. With "--read-again-after <ms>" it
// reads the clipboard's text, then again that long later, its events handled
// meanwhile, and pastes what the second read gave, as terminals that ask
// twice do; with "--stop-between-reads <ms>" it stops (SIGSTOP) for that long
// between the two reads, as a process descheduled in the middle of its read
// is. Each such read is reported as "read <hex>". Commands on standard input,
// one per line:
// - "copy-sample": puts the sample clipboard on the clipboard, then answers
//   "copied"; "copy-text <hex>" puts that text there instead;
// - "select-text <hex>": puts that text on the primary selection, then answers
//   "selected";
// - "clear": empties the field, then answers "cleared";
// - "watch-clipboard": from then on reads the clipboard's text as soon as
//   another application puts something there, as a clipboard manager does,
//   then answers "watching";
// - "paste": pastes into the field now, as its paste key does, then answers
//   "pasted";
// - "clipboard" and "selection": answer "format <type> <hex>" for each MIME
//   type the clipboard or the primary selection offers, then "end".

#include "Support/SampleClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// How the field takes a paste.
struct PasteHandling {
    // How long after a paste key it reads the clipboard; none: never.
    std::optional<std::chrono::milliseconds> after = std::chrono::milliseconds(0);
    // Whether it reads twice: the time between the reads, and whether it is
    // stopped meanwhile.
    std::optional<std::chrono::milliseconds> readAgainAfter;
    bool stoppedBetweenReads = false;
};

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
    handling.readAgainAfter = milliseconds(arguments, "--read-again-after");
    if (const auto stopped = milliseconds(arguments, "--stop-between-reads")) {
        handling.readAgainAfter = stopped;
        handling.stoppedBetweenReads = true;
    }
    return handling;
}

QString readClipboard()
{
    const QString text = QGuiApplication::clipboard()->text();
    say("read " + text.toUtf8().toHex());
    return text;
}

// Stops this process for `time`: a child of its own continues it.
void stopFor(std::chrono::milliseconds time)
{
    const pid_t child = fork();
    if (child == 0) {
        usleep(static_cast<useconds_t>(time.count() * 1000));
        kill(getppid(), SIGCONT);
        _exit(0);
    }
    raise(SIGSTOP);
    waitpid(child, nullptr, 0);
}

// Pastes into the field as `handling` says, then calls `done`.
void paste(QPlainTextEdit& field, const PasteHandling& handling, const std::function<void()>& done)
{
    if (!handling.readAgainAfter) {
        field.paste();
        done();
        return;
    }
    readClipboard();
    if (handling.stoppedBetweenReads) {
        stopFor(*handling.readAgainAfter);
        field.insertPlainText(readClipboard());
        done();
        return;
    }
    QTimer::singleShot(*handling.readAgainAfter, &field, [&field, done] {
        field.insertPlainText(readClipboard());
        done();
    });
}

void answer(QPlainTextEdit& field, const PasteHandling& handling, const QByteArray& command)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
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
        paste(field, handling, [] { say("pasted"); });
    } else if (command == "clipboard" || command == "selection") {
        const QMimeData* data =
            clipboard->mimeData(command == "clipboard" ? QClipboard::Clipboard : QClipboard::Selection);
        for (const QString& type : data ? data->formats() : QStringList())
            say("format " + type.toUtf8() + ' ' + data->data(type).toHex());
        say("end");
    }
}

// Reports the keys pressed in the field, and handles its paste keys.
class KeyReporter : public QObject {
public:
    KeyReporter(QPlainTextEdit& field, PasteHandling handling) : field_(field), handling_(handling) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* press = static_cast<const QKeyEvent*>(event);
            const bool modifierKey = press->key() >= Qt::Key_Shift && press->key() <= Qt::Key_ScrollLock;
            if (!modifierKey)
                say("key " + QByteArray::number(press->key(), 16) + ' ' + press->text().toUtf8().toHex());
            const bool asTextFieldsDo = handling_.after == std::chrono::milliseconds(0) && !handling_.readAgainAfter;
            if (press->matches(QKeySequence::Paste) && !asTextFieldsDo) {
                if (handling_.after)
                    QTimer::singleShot(*handling_.after, &field_, [this] { paste(field_, handling_, [] {}); });
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPlainTextEdit& field_;
    PasteHandling handling_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QPlainTextEdit field;
    field.setWindowTitle("qel-test-text-field");
    field.resize(480, 240);
    const PasteHandling handling = pasteHandling(QApplication::arguments());
    KeyReporter keyReporter(field, handling);
    field.installEventFilter(&keyReporter);
    QObject::connect(&field, &QPlainTextEdit::textChanged,
                     [&] { say("text " + field.toPlainText().toUtf8().toHex()); });

    QTimer focusCheck;
    QObject::connect(&focusCheck, &QTimer::timeout, [&] {
        if (field.hasFocus() && field.isActiveWindow()) {
            focusCheck.stop();
            say("ready " + QByteArray::number(field.winId()));
        }
    });
    focusCheck.start(10);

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
            answer(field, handling, pending.left(end));
    });

    field.show();
    field.activateWindow();
    return application.exec();
}
