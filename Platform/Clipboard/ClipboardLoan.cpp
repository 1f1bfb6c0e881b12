#include "Platform/Clipboard/ClipboardLoan.h"

#include "Platform/Clipboard/ClipboardMode.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <array>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

namespace Platform {

// Marked on the main thread once the first request for a loan's text has
// been answered, and once the text itself has been read; waited for on
// another.
class ClipboardRequests {
public:
    void markAnswered() { mark(answered_); }
    void markRead() { mark(read_); }

    bool waitUntilAnswered(std::chrono::milliseconds limit) { return waitFor(answered_, limit); }
    bool waitUntilRead(std::chrono::milliseconds limit) { return waitFor(read_, limit); }

private:
    void mark(bool& flag)
    {
        std::lock_guard lock(mutex_);
        flag = true;
        changed_.notify_all();
    }

    bool waitFor(const bool& flag, std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return flag; });
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool answered_ = false;
    bool read_ = false;
};

namespace {

// The pasted text, which notes when an application has asked for it.
class LentText : public QMimeData {
public:
    LentText(const std::string& text, std::shared_ptr<ClipboardRequests> requests) : requests_(std::move(requests))
    {
        setText(QString::fromStdString(text));
    }
    bool wasRead() const { return read_; }

    // Every request, for the forms (TARGETS) or for the text, asks for these.
    QStringList formats() const override
    {
        if (!asked_) {
            asked_ = true;
            // Queued, so that it runs once Qt has sent the answer.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [requests = requests_] { requests->markAnswered(); },
                Qt::QueuedConnection);
        }
        return QMimeData::formats();
    }

protected:
    QVariant retrieveData(const QString& type, QMetaType as) const override
    {
        if (!read_) {
            read_ = true;
            // Queued too: the reader has the text once Qt has sent it.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [requests = requests_] { requests->markRead(); }, Qt::QueuedConnection);
        }
        return QMimeData::retrieveData(type, as);
    }

private:
    std::shared_ptr<ClipboardRequests> requests_;
    mutable bool asked_ = false;
    mutable bool read_ = false;
};

// An application slow to read the text gets this long before the user's
// contents come back regardless.
constexpr std::chrono::seconds longestWaitForReading{1};
constexpr std::chrono::milliseconds readingCheckInterval{20};

// A selection lent and not yet given back; only the main thread touches it.
struct Outstanding {
    std::uint64_t number;
    Selection selection;
    std::vector<ClipboardItem> saved;
    QPointer<LentText> text;
    std::chrono::steady_clock::time_point lentAt;

    bool textStillThere() const
    {
        QClipboard& clipboard = systemClipboard();
        const QClipboard::Mode mode = clipboardMode(selection);
        const bool owned = mode == QClipboard::Selection ? clipboard.ownsSelection() : clipboard.ownsClipboard();
        return text && owned && clipboard.mimeData(mode) == text;
    }
};

// By selection: the clipboard, then the primary selection.
std::array<std::optional<Outstanding>, 2> outstanding;
std::uint64_t loansMade = 0;

std::optional<Outstanding>& outstandingIn(Selection selection)
{
    return outstanding[selection == Selection::primary ? 1 : 0];
}

// Puts the saved contents of loan `number` back, in each selection that it
// still holds.
void restore(std::uint64_t number, ClipboardLoan::WhenEmptyBefore whenEmpty)
{
    for (std::optional<Outstanding>& lent : outstanding) {
        if (!lent || lent->number != number)
            continue;
        const bool textStillThere = lent->textStillThere();
        const Selection selection = lent->selection;
        const std::vector<ClipboardItem> saved = std::move(lent->saved);
        lent.reset();
        if (textStillThere && (!saved.empty() || whenEmpty == ClipboardLoan::WhenEmptyBefore::clear))
            setClipboardContents(saved, selection);
    }
}

// Restores loan `number` once its text has been read from either selection,
// or no application has read it in time.
void restoreWhenRead(std::uint64_t number, ClipboardLoan::WhenEmptyBefore whenEmpty)
{
    bool waiting = false;
    bool read = false;
    for (const std::optional<Outstanding>& lent : outstanding) {
        if (!lent || lent->number != number || !lent->textStillThere())
            continue;
        read = read || lent->text->wasRead();
        waiting = waiting || std::chrono::steady_clock::now() < lent->lentAt + longestWaitForReading;
    }
    if (waiting && !read)
        QTimer::singleShot(readingCheckInterval, QCoreApplication::instance(),
                           [number, whenEmpty] { restoreWhenRead(number, whenEmpty); });
    else
        restore(number, whenEmpty);
}

} // namespace

ClipboardLoan::ClipboardLoan(const std::string& text, std::initializer_list<Selection> selections)
    : requests_(std::make_shared<ClipboardRequests>())
{
    QClipboard& clipboard = systemClipboard();
    number_ = ++loansMade;
    for (const Selection selection : selections) {
        if (!hasSelection(selection))
            continue;
        std::optional<Outstanding>& lent = outstandingIn(selection);
        std::vector<ClipboardItem> saved =
            lent && lent->textStillThere() ? std::move(lent->saved) : clipboardContents(selection);
        auto* lentText = new LentText(text, requests_);
        clipboard.setMimeData(lentText, clipboardMode(selection));
        lent = Outstanding{number_, selection, std::move(saved), lentText, std::chrono::steady_clock::now()};
    }
}

namespace {

bool onMainThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace

bool ClipboardLoan::waitForFirstRequest(std::chrono::milliseconds limit) const
{
    return !onMainThread() && requests_->waitUntilAnswered(limit);
}

bool ClipboardLoan::waitUntilRead(std::chrono::milliseconds limit) const
{
    return !onMainThread() && requests_->waitUntilRead(limit);
}

void ClipboardLoan::giveBack(std::chrono::milliseconds delay, WhenEmptyBefore whenEmpty) const
{
    QTimer::singleShot(delay, QCoreApplication::instance(),
                       [number = number_, whenEmpty] { restoreWhenRead(number, whenEmpty); });
}

void ClipboardLoan::giveBackNow() const
{
    restore(number_, WhenEmptyBefore::clear);
}

} // namespace Platform
