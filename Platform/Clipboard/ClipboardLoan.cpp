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
// been answered; waited for on another.
class FirstClipboardRequest {
public:
    void markAnswered()
    {
        std::lock_guard lock(mutex_);
        answered_ = true;
        changed_.notify_all();
    }

    bool waitUntilAnswered(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return answered_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool answered_ = false;
};

namespace {

// The pasted text, which notes when an application has asked for it.
class LentText : public QMimeData {
public:
    LentText(const std::string& text, std::shared_ptr<FirstClipboardRequest> firstRequest)
        : firstRequest_(std::move(firstRequest))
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
                QCoreApplication::instance(), [request = firstRequest_] { request->markAnswered(); },
                Qt::QueuedConnection);
        }
        return QMimeData::formats();
    }

protected:
    QVariant retrieveData(const QString& type, QMetaType as) const override
    {
        read_ = true;
        return QMimeData::retrieveData(type, as);
    }

private:
    std::shared_ptr<FirstClipboardRequest> firstRequest_;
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
    : firstRequest_(std::make_shared<FirstClipboardRequest>())
{
    QClipboard& clipboard = systemClipboard();
    number_ = ++loansMade;
    for (const Selection selection : selections) {
        if (!hasSelection(selection))
            continue;
        std::optional<Outstanding>& lent = outstandingIn(selection);
        std::vector<ClipboardItem> saved =
            lent && lent->textStillThere() ? std::move(lent->saved) : clipboardContents(selection);
        auto* lentText = new LentText(text, firstRequest_);
        clipboard.setMimeData(lentText, clipboardMode(selection));
        lent = Outstanding{number_, selection, std::move(saved), lentText, std::chrono::steady_clock::now()};
    }
}

bool ClipboardLoan::waitForFirstRequest(std::chrono::milliseconds limit) const
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread())
        return false;
    return firstRequest_->waitUntilAnswered(limit);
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
