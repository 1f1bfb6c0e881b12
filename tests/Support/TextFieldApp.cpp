// qel-test-text-field: a focused text field in a process of its own, so that
// tests can type and paste into another application as a user's would be.
//
// Standard output, one line each: "ready <window id>" once the field has the
// keyboard focus; "text <hex>" with the field's whole text (UTF-8, in hex)
// after every change; "key <Qt key, hex> <text, hex>" for each key pressed in
// the field other than a modifier key. With "--paste-after <ms>" the field
// reads the clipboard that long after each paste key, as a busy application
// does; with "--ignore-paste" it never does. Commands on standard input, one
// per line:
// - "copy-sample": puts the sample clipboard on the clipboard, then answers
//   "copied"; "copy-text <hex>" puts that text there instead;
// - "select-text <hex>": puts that text on the primary selection, then answers
//   "selected";
// - "clear": empties the field, then answers "cleared";
// - "watch-clipboard": from then on reads the clipboard's text as soon as
//   another application puts something there, as a clipboard manager does,
//   then answers "watching";
// - "paste": pastes into the field now, then answers "pasted";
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
#include <cstdio>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void answer(QPlainTextEdit& field, const QByteArray& command)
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
        field.paste();
        say("pasted");
    } else if (command == "clipboard" || command == "selection") {
        const QMimeData* data =
            clipboard->mimeData(command == "clipboard" ? QClipboard::Clipboard : QClipboard::Selection);
        for (const QString& type : data ? data->formats() : QStringList())
            say("format " + type.toUtf8() + ' ' + data->data(type).toHex());
        say("end");
    }
}

// How long after a paste key the field reads the clipboard; none: never.
using PasteReading = std::optional<std::chrono::milliseconds>;

PasteReading pasteReading(const QStringList& arguments)
{
    if (arguments.contains("--ignore-paste"))
        return std::nullopt;
    const qsizetype after = arguments.indexOf("--paste-after");
    if (after >= 0 && after + 1 < arguments.size())
        return std::chrono::milliseconds(arguments[after + 1].toInt());
    return std::chrono::milliseconds(0);
}

// Reports the keys pressed in the field, and handles its paste keys.
class KeyReporter : public QObject {
public:
    KeyReporter(QPlainTextEdit& field, PasteReading reading) : field_(field), reading_(reading) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* press = static_cast<const QKeyEvent*>(event);
            const bool modifierKey = press->key() >= Qt::Key_Shift && press->key() <= Qt::Key_ScrollLock;
            if (!modifierKey)
                say("key " + QByteArray::number(press->key(), 16) + ' ' + press->text().toUtf8().toHex());
            if (press->matches(QKeySequence::Paste) && reading_ != std::chrono::milliseconds(0)) {
                if (reading_)
                    QTimer::singleShot(*reading_, &field_, [this] { field_.paste(); });
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPlainTextEdit& field_;
    PasteReading reading_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QPlainTextEdit field;
    field.setWindowTitle("qel-test-text-field");
    field.resize(480, 240);
    KeyReporter keyReporter(field, pasteReading(QApplication::arguments()));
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
            answer(field, pending.left(end));
    });

    field.show();
    field.activateWindow();
    return application.exec();
}
