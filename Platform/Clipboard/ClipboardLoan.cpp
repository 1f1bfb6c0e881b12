#include "Platform/Clipboard/ClipboardLoan.h"

#include "Platform/Clipboard/ClipboardMode.h"
#include "Platform/Clipboard/ClipboardReader.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace Platform {

// Marked on the main thread once the first request for a loan's text has
// been answered, once the application it is pasted into has read the text,
// and once the text is lent no more; waited for on another.
class ClipboardRequests {
public:
    explicit ClipboardRequests(std::optional<pid_t> pastedInto) : pastedInto_(pastedInto) {}

    // Whether a read by `reader` is the paste.
    bool isPaste(const std::optional<pid_t>& reader) const { return !pastedInto_ || reader == pastedInto_; }

    void markAnswered() { mark(answered_); }
    void markRead() { mark(read_); }
    void markEnded() { mark(ended_); }

    bool isRead() const
    {
        std::lock_guard lock(mutex_);
        return read_;
    }

    bool waitUntilAnswered(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return answered_; });
    }

    bool waitUntilRead(std::chrono::milliseconds limit, std::stop_token stop)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, stop, limit, [&] { return read_ || ended_; });
    }

private:
    void mark(bool& flag)
    {
        std::lock_guard lock(mutex_);
        flag = true;
        changed_.notify_all();
    }

    const std::optional<pid_t> pastedInto_;
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    bool answered_ = false;
    bool read_ = false;
    bool ended_ = false;
};

namespace {

void giveBackWhenDue(std::uint64_t number);

// The pasted text, which notes when an application has asked for it.
class LentText : public QMimeData {
public:
    LentText(const std::string& text, std::uint64_t number, std::shared_ptr<ClipboardRequests> requests)
        : number_(number), requests_(std::move(requests))
    {
        setText(QString::fromStdString(text));
    }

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
        if (!read_ && requests_->isPaste(currentClipboardReader())) {
            read_ = true;
            // Queued too: the reader has the text once Qt has sent it.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [number = number_, requests = requests_] {
                    requests->markRead();
                    giveBackWhenDue(number);
                },
                Qt::QueuedConnection);
        }
        return QMimeData::retrieveData(type, as);
    }

private:
    std::uint64_t number_;
    std::shared_ptr<ClipboardRequests> requests_;
    mutable bool asked_ = false;
    mutable bool read_ = false;
};

// A selection lent and not yet given back; only the main thread touches it.
struct Outstanding {
    std::uint64_t number;
    Selection selection;
    std::vector<ClipboardItem> saved;
    QPointer<LentText> text;
    std::shared_ptr<ClipboardRequests> requests;
    // Once asked to give back: how, and not before when.
    struct GiveBack {
        ClipboardLoan::WhenEmptyBefore whenEmpty;
        std::chrono::steady_clock::time_point notBefore;
    };
    std::optional<GiveBack> giveBack;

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
        lent->requests->markEnded();
        lent.reset();
        if (textStillThere && (!saved.empty() || whenEmpty == ClipboardLoan::WhenEmptyBefore::clear))
            setClipboardContents(saved, selection);
    }
}

// Restores loan `number` once it has been asked to, its delay has passed and
// the application pasted into has read the text, or no selection holds the
// text any more.
void giveBackWhenDue(std::uint64_t number)
{
    std::optional<Outstanding::GiveBack> due;
    bool awaitingRead = false;
    for (const std::optional<Outstanding>& lent : outstanding) {
        if (!lent || lent->number != number)
            continue;
        if (!lent->giveBack)
            return;
        due = lent->giveBack;
        awaitingRead = awaitingRead || (lent->textStillThere() && !lent->requests->isRead());
    }
    // The read calls again.
    if (!due || awaitingRead)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now < due->notBefore) {
        QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(due->notBefore - now),
                           QCoreApplication::instance(), [number] { giveBackWhenDue(number); });
        return;
    }
    restore(number, due->whenEmpty);
}

// A loan whose text something else has replaced in every selection it lent
// is over: nothing waits for its text to be read.
void endReplacedLoans()
{
    for (const std::optional<Outstanding>& lent : outstanding) {
        if (!lent)
            continue;
        const std::uint64_t number = lent->number;
        const bool replaced = std::none_of(outstanding.begin(), outstanding.end(), [&](const auto& other) {
            return other && other->number == number && other->textStillThere();
        });
        if (replaced) {
            lent->requests->markEnded();
            giveBackWhenDue(number);
        }
    }
}

void watchReplacements(QClipboard& clipboard)
{
    static QPointer<QClipboard> watched;
    if (watched == &clipboard)
        return;
    watched = &clipboard;
    // Queued: a loan replaces the text of the one before it while it takes
    // over its saved contents.
    QObject::connect(&clipboard, &QClipboard::changed, &clipboard, endReplacedLoans, Qt::QueuedConnection);
}

} // namespace

ClipboardLoan::ClipboardLoan(const std::string& text, std::initializer_list<Selection> selections,
                             std::optional<pid_t> pastedInto)
    : requests_(std::make_shared<ClipboardRequests>(pastedInto))
{
    QClipboard& clipboard = systemClipboard();
    watchClipboardReaders();
    watchReplacements(clipboard);
    number_ = ++loansMade;
    for (const Selection selection : selections) {
        if (!hasSelection(selection))
            continue;
        std::optional<Outstanding>& lent = outstandingIn(selection);
        std::vector<ClipboardItem> saved =
            lent && lent->textStillThere() ? std::move(lent->saved) : clipboardContents(selection);
        auto* lentText = new LentText(text, number_, requests_);
        clipboard.setMimeData(lentText, clipboardMode(selection));
        lent = Outstanding{number_, selection, std::move(saved), lentText, requests_, std::nullopt};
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

bool ClipboardLoan::waitUntilRead(std::chrono::milliseconds limit, std::stop_token stop) const
{
    return !onMainThread() && requests_->waitUntilRead(limit, std::move(stop));
}

void ClipboardLoan::giveBack(std::chrono::milliseconds delay, WhenEmptyBefore whenEmpty) const
{
    const auto notBefore = std::chrono::steady_clock::now() + delay;
    for (std::optional<Outstanding>& lent : outstanding)
        if (lent && lent->number == number_)
            lent->giveBack = Outstanding::GiveBack{whenEmpty, notBefore};
    giveBackWhenDue(number_);
}

void ClipboardLoan::giveBackNow() const
{
    restore(number_, WhenEmptyBefore::clear);
}

} // namespace Platform
