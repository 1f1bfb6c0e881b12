#include "Support/TextField.h"

#include "Platform/Desktop/WindowProcess.h"
#include "Platform/Desktop/X11Connection.h"
#include "Support/Waiting.h"

#include <QByteArray>

#include <algorithm>
#include <csignal>
#include <stdexcept>

namespace TestSupport {

namespace {

std::string fromHex(std::string_view hex)
{
    return QByteArray::fromHex(QByteArray(hex.data(), static_cast<qsizetype>(hex.size()))).toStdString();
}

std::optional<std::string> plainText(const ClipboardContents& contents)
{
    for (const auto& [type, data] : contents)
        if (type == "text/plain")
            return data;
    return std::nullopt;
}

} // namespace

ForeignTextField::ForeignTextField(PasteReading pasteReading, std::optional<SecondRead> secondRead)
    : ForeignTextField(Options{.pasteReading = pasteReading, .secondRead = secondRead})
{
}

ForeignTextField::ForeignTextField(const Options& options)
{
    QStringList arguments;
    if (!options.pasteReading)
        arguments << "--ignore-paste";
    else if (options.pasteReading->count() > 0)
        arguments << "--paste-after" << QString::number(options.pasteReading->count());
    if (options.secondRead)
        arguments << (options.secondRead->stoppedMeanwhile ? "--stop-between-reads" : "--read-again-after")
                  << QString::number(options.secondRead->after.count());
    if (options.stopBeforeRead)
        arguments << "--stop-before-read" << QString::number(options.stopBeforeRead->count());
    if (options.stopServerBeforeRead)
        arguments << "--stop-server-before-read" << QString::number(options.stopServerBeforeRead->count());
    if (options.pastePrimaryFirst)
        arguments << "--paste-primary-first";
    if (options.pings == Pings::ignored)
        arguments << "--ignore-pings";
    else if (options.pings == Pings::none)
        arguments << "--no-ping";
    if (options.pasteLater)
        arguments << "--paste-later" << QString::number(options.pasteLater->count());
    if (options.answerPingsAfter)
        arguments << "--answer-pings-after" << QString::number(options.answerPingsAfter->count());
    if (options.eventsOnThread)
        arguments << "--events-on-thread";
    if (options.firstThreadExits)
        arguments << "--first-thread-exits";
    if (options.spinningThreads > 0)
        arguments << "--spinning-threads" << QString::number(options.spinningThreads);
    if (options.focusOnControl)
        arguments << "--focus-control";
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QEL_TEXT_FIELD_PATH, arguments);
    const std::string ready = nextLine();
    if (!ready.starts_with("ready "))
        throw std::runtime_error("the text field process said \"" + ready + "\" instead of being ready");
    window_ = static_cast<xcb_window_t>(std::stoul(ready.substr(6)));
}

ForeignTextField::~ForeignTextField()
{
    resume();                     // a stopped field could not quit
    process_.closeWriteChannel(); // the field quits when its input ends
    if (!process_.waitForFinished(5000))
        process_.kill();
    process_.waitForFinished();
}

void ForeignTextField::stop()
{
    // A process that has ended has no id: 0 would signal the test's own group.
    if (const pid_t process = processId(); process > 0)
        ::kill(process, SIGSTOP);
}

void ForeignTextField::resume()
{
    if (const pid_t process = processId(); process > 0)
        ::kill(process, SIGCONT);
}

void ForeignTextField::readOutput()
{
    buffered_ += process_.readAllStandardOutput().toStdString();
    for (std::size_t end; (end = buffered_.find('\n')) != std::string::npos; buffered_.erase(0, end + 1)) {
        const std::string line = buffered_.substr(0, end);
        if (line.starts_with("text ")) {
            text_ = fromHex(std::string_view(line).substr(5));
        } else if (line.starts_with("read ")) {
            reads_.push_back(fromHex(std::string_view(line).substr(5)));
        } else if (line.starts_with("read-primary ")) {
            primaryReads_.push_back(fromHex(std::string_view(line).substr(13)));
        } else if (line.starts_with("key ")) {
            // "key <Qt key> <text>"
            const std::size_t space = line.find(' ', 4);
            keyPresses_.push_back(
                {std::stoi(line.substr(4, space - 4), nullptr, 16), fromHex(std::string_view(line).substr(space + 1))});
        } else {
            lines_.push_back(line);
        }
    }
}

std::string ForeignTextField::nextLine()
{
    if (!waitUntil([&] {
            readOutput();
            return !lines_.empty();
        }))
        throw std::runtime_error("the text field process did not answer in time");
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return line;
}

void ForeignTextField::send(const std::string& command)
{
    process_.write((command + '\n').c_str());
    process_.waitForBytesWritten();
}

std::string ForeignTextField::text()
{
    readOutput();
    return text_;
}

std::vector<ForeignTextField::KeyPress> ForeignTextField::keyPresses()
{
    readOutput();
    return keyPresses_;
}

std::vector<std::string> ForeignTextField::reads()
{
    readOutput();
    return reads_;
}

std::vector<std::string> ForeignTextField::primaryReads()
{
    readOutput();
    return primaryReads_;
}

bool ForeignTextField::waitForText(const std::string& expected, std::chrono::milliseconds limit)
{
    return waitUntil([&] { return text() == expected; }, limit);
}

void ForeignTextField::expectAnswer(const std::string& expected, const std::string& doing)
{
    if (const std::string answer = nextLine(); answer != expected)
        throw std::runtime_error("the text field process said \"" + answer + "\" instead of " + doing);
}

void ForeignTextField::clear()
{
    send("clear");
    expectAnswer("cleared", "clearing");
}

void ForeignTextField::watchClipboard()
{
    send("watch-clipboard");
    expectAnswer("watching", "watching the clipboard");
}

void ForeignTextField::paste()
{
    send("paste");
    expectAnswer("pasted", "pasting");
}

void ForeignTextField::focusField()
{
    send("focus-field");
    expectAnswer("focused", "focusing the field");
}

xcb_window_t ForeignTextField::focusChildWindow()
{
    send("focus-child");
    const std::string answer = nextLine();
    if (!answer.starts_with("focused-child "))
        throw std::runtime_error("the text field process said \"" + answer + "\" instead of focusing a child window");
    return static_cast<xcb_window_t>(std::stoul(answer.substr(14)));
}

void ForeignTextField::copySample()
{
    startCopyingSample();
    waitUntilCopied();
}

void ForeignTextField::startCopyingSample()
{
    send("copy-sample");
}

void ForeignTextField::copyText(const std::string& text)
{
    startCopyingText(text);
    waitUntilCopied();
}

void ForeignTextField::startCopyingText(const std::string& text)
{
    send("copy-text " + QByteArray::fromStdString(text).toHex().toStdString());
}

void ForeignTextField::waitUntilCopied()
{
    expectAnswer("copied", "copying");
}

void ForeignTextField::selectText(const std::string& text)
{
    send("select-text " + QByteArray::fromStdString(text).toHex().toStdString());
    expectAnswer("selected", "selecting");
}

bool ForeignTextField::ownsClipboard() const
{
    Platform::X11Connection& connection = Platform::X11Connection::shared();
    const auto owner = connection.reply(xcb_get_selection_owner_reply,
                                        xcb_get_selection_owner(connection.raw(), connection.atom("CLIPBOARD")));
    return owner && owner->owner != XCB_WINDOW_NONE && Platform::windowProcess(owner->owner) == processId();
}

ClipboardContents ForeignTextField::clipboard()
{
    return contentsOf("clipboard");
}

ClipboardContents ForeignTextField::contentsOf(const std::string& selection)
{
    send(selection);
    ClipboardContents contents;
    for (std::string line = nextLine(); line != "end"; line = nextLine()) {
        // "format <type> <hex>"
        const std::size_t space = line.find(' ', 7);
        contents.emplace_back(line.substr(7, space - 7), fromHex(std::string_view(line).substr(space + 1)));
    }
    return contents;
}

bool ForeignTextField::clipboardHolds(const ClipboardContents& expected)
{
    const ClipboardContents seen = clipboard();
    return std::all_of(expected.begin(), expected.end(),
                       [&](const auto& item) { return std::find(seen.begin(), seen.end(), item) != seen.end(); });
}

std::optional<std::string> ForeignTextField::clipboardText()
{
    return plainText(clipboard());
}

std::optional<std::string> ForeignTextField::selectionText()
{
    return plainText(contentsOf("selection"));
}

} // namespace TestSupport
