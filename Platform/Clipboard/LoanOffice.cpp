#include "Platform/Clipboard/LoanOffice.h"

#include "Platform/Clipboard/ClipboardMode.h"
#include "Platform/Clipboard/ClipboardReader.h"
#include "Platform/Desktop/ProcessActivity.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>

namespace Platform {

// The text a loan puts in a selection. Each request for it is answered with
// the text lent to the application asking.
class LentText : public QMimeData {
public:
    LentText(Selection selection, std::shared_ptr<LoanState> lender) : selection_(selection), lender_(std::move(lender))
    {
        setText(QString::fromStdString(lender_->text));
    }

    // Every request, for the forms (TARGETS) or for the text, asks for these.
    QStringList formats() const override
    {
        // Queued, so that it counts from when the reader has its answer.
        QMetaObject::invokeMethod(
            &LoanOffice::shared(),
            [selection = selection_, reader = currentClipboardReader()] {
                LoanOffice::shared().noteRequest(selection, reader, LoanOffice::Request::other);
            },
            Qt::QueuedConnection);
        if (!asked_) {
            asked_ = true;
            // Queued, so that it runs once Qt has sent the answer.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [lender = lender_] { lender->markAnswered(); }, Qt::QueuedConnection);
        }
        return QMimeData::formats();
    }

protected:
    QVariant retrieveData(const QString& type, QMetaType as) const override;

private:
    Selection selection_;
    // Whose text the selection shows applications that no loan is for.
    std::shared_ptr<LoanState> lender_;
    mutable bool asked_ = false;
};

LoanOffice& LoanOffice::shared()
{
    if (!office_)
        office_ = new LoanOffice(*QCoreApplication::instance());
    return *office_;
}

LoanOffice::LoanOffice(QCoreApplication& application) : QObject(&application)
{
    watchClipboardReaders();
    // Queued, so that a loan taking a selection has recorded its text first.
    connect(
        &systemClipboard(), &QClipboard::changed, this,
        [this](QClipboard::Mode mode) {
            if (mode != QClipboard::FindBuffer)
                selectionLost(mode == QClipboard::Selection ? Selection::primary : Selection::clipboard);
        },
        Qt::QueuedConnection);
}

QVariant LentText::retrieveData(const QString& type, QMetaType as) const
{
    if (type != QLatin1String("text/plain"))
        return QMimeData::retrieveData(type, as);
    const std::optional<pid_t> reader = currentClipboardReader();
    LoanOffice& office = LoanOffice::shared();
    // Queued, so that it counts from when the reader has its answer.
    QMetaObject::invokeMethod(
        &office,
        [&office, selection = selection_, reader] { office.noteRequest(selection, reader, LoanOffice::Request::text); },
        Qt::QueuedConnection);
    return QString::fromStdString(office.textFor(selection_, reader, *lender_));
}

void LoanOffice::lend(const std::shared_ptr<LoanState>& loan, std::initializer_list<Selection> selections)
{
    // Its events tell when the user copies something.
    windowWatch();
    QClipboard& clipboard = systemClipboard();
    bool changedHands = false;
    for (const Selection selection : selections) {
        if (!hasSelection(selection))
            continue;
        Lending& lending = lendingOf(selection);
        // A selection whose lent text is still there keeps its ownership: the
        // readers of earlier loans stamp their requests with the time of their
        // key, which a new ownership would make too old to answer.
        if (!textStillThere(selection)) {
            lending.saved = clipboardContents(selection);
            lending.text = new LentText(selection, loan);
            clipboard.setMimeData(lending.text, clipboardMode(selection));
            if (!ownsSelection(selection)) {
                // Qt takes a selection as of the last event it has handled,
                // which the server refuses when another client (the user
                // copying) took it later: the events waiting for Qt bring its
                // time up to date.
                takeInWaitingRequests();
                lending.text = new LentText(selection, loan);
                clipboard.setMimeData(lending.text, clipboardMode(selection));
            }
            changedHands = true;
        }
        loan->selections.push_back(selection);
    }
    // Applications ask for the forms only when a selection changes hands.
    if (!changedHands)
        loan->markAnswered();
    loans_.push_back(loan);
}

void LoanOffice::watchTarget(const std::shared_ptr<LoanState>& loan)
{
    WindowWatch* watch = windowWatch();
    if (!watch || !loan->target.window) {
        loan->markRunning();
        return;
    }
    if (watch->watch(*loan->target.window))
        loan->pingWindow = watch->pingableWindow(*loan->target.window);
    if (loan->pingWindow)
        pingIfDue(loan);
    else
        loan->markRunning();
    // Waiting for the replies may have taken events in.
    QMetaObject::invokeMethod(this, &LoanOffice::readWindowEvents, Qt::QueuedConnection);
}

void LoanOffice::expectPaste(LoanState& loan)
{
    loan.expectingPaste = true;
    if (loan.target.process)
        if (const std::optional<ProcessActivity> activity = processActivity(*loan.target.process))
            loan.waitsBeforeKey = activity->waits;
}

std::optional<std::shared_ptr<LoanState>> LoanOffice::notOverFor(const PasteTarget& target) const
{
    for (auto loan = loans_.rbegin(); loan != loans_.rend(); ++loan) {
        const PasteTarget& lentTo = (*loan)->target;
        if (target.process ? lentTo.process == target.process : !lentTo.process && lentTo.window == target.window)
            return *loan;
    }
    return std::nullopt;
}

std::string LoanOffice::textFor(Selection selection, const std::optional<pid_t>& reader, const LoanState& lender) const
{
    const auto lentIn = [&](const auto& loan) {
        return std::find(loan->selections.begin(), loan->selections.end(), selection) != loan->selections.end();
    };
    const auto lentTo = std::find_if(loans_.rbegin(), loans_.rend(), [&](const auto& loan) {
        return lentIn(loan) && loan->target.process && loan->target.process == reader;
    });
    if (lentTo != loans_.rend())
        return (*lentTo)->text;
    const auto newest = std::find_if(loans_.rbegin(), loans_.rend(), lentIn);
    return newest != loans_.rend() ? (*newest)->text : lender.text;
}

// Any request of the target's after its key shows it at its paste: an
// application may ask what the selection offers, answer pings, and only then
// ask for the text, so a round of pings counts only once begun after it.
void LoanOffice::noteRequest(Selection selection, const std::optional<pid_t>& reader, Request request)
{
    const auto now = Clock::now();
    for (const std::shared_ptr<LoanState>& loan : std::vector(loans_)) {
        const bool lentThere =
            std::find(loan->selections.begin(), loan->selections.end(), selection) != loan->selections.end();
        if (!lentThere || !loan->expectingPaste || !loan->isTargetRequest(reader))
            continue;
        if (request == Request::text)
            loan->hasBeenAsked = true;
        loan->lastRequest = now;
        loan->answeredAt.reset();
        pingIfDue(loan);
        checkLater(loan, now + ClipboardLoan::quietTime);
    }
}

void LoanOffice::keyIsOut(const std::shared_ptr<LoanState>& loan, std::chrono::milliseconds delay,
                          ClipboardLoan::WhenEmptyBefore whenEmpty)
{
    giveBackNotBefore_ = std::max(giveBackNotBefore_, Clock::now() + delay);
    for (const Selection selection : loan->selections)
        lendingOf(selection).whenEmpty = whenEmpty;
    if (loan->isOver()) {
        giveBackIfDue();
        return;
    }
    loan->keyIsOut = true;
    loan->keyOutAt = Clock::now();
    pingIfDue(loan);
    endIfHandled(loan);
}

// Events come to an application in order: a round of pings answered shows
// that it has handled what came before it, the selection's new owner at the
// loan, the paste key and its requests after it.
void LoanOffice::pingIfDue(const std::shared_ptr<LoanState>& loan)
{
    WindowWatch* watch = windowWatch();
    if (!watch || !loan->pingWindow || loan->pingIsOut)
        return;
    watch->ping(*loan->pingWindow);
    loan->pingIsOut = true;
    if (!loan->roundStartedAt) {
        loan->roundStartedAt = Clock::now();
        loan->pingsAnswered = 0;
    }
}

void LoanOffice::readWindowEvents()
{
    if (!windowWatch_)
        return;
    const auto now = Clock::now();
    for (const WindowWatch::Event& event : windowWatch_->readEvents()) {
        if (event.kind == WindowWatch::Event::Kind::selectionTaken) {
            // Qt keeps believing it owns a selection that a client has taken
            // with a time stamp not later than its own.
            selectionLost(Selection::clipboard);
            selectionLost(Selection::primary);
            continue;
        }
        for (const std::shared_ptr<LoanState>& loan : std::vector(loans_)) {
            if (event.kind == WindowWatch::Event::Kind::destroyed) {
                if (loan->target.window == event.window)
                    end(loan);
            } else if (loan->pingIsOut && loan->pingWindow == event.window) {
                loan->pingIsOut = false;
                if (++loan->pingsAnswered < loan->pingsPerRound()) {
                    pingIfDue(loan);
                    continue;
                }
                const Clock::time_point startedAt = *std::exchange(loan->roundStartedAt, std::nullopt);
                loan->markRunning();
                if (!loan->keyIsOut)
                    continue;
                if (startedAt >= loan->keyOutAt && startedAt >= loan->lastRequest) {
                    loan->answeredAt = now;
                    checkLater(loan, now + ClipboardLoan::quietTime);
                } else {
                    // It has asked again, or its key has gone out, since this
                    // round began: it must answer one begun after that.
                    pingIfDue(loan);
                }
            }
        }
    }
}

void LoanOffice::checkLater(const std::shared_ptr<LoanState>& loan, Clock::time_point when)
{
    QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()), this,
                       [this, weakLoan = std::weak_ptr(loan)] {
                           if (const std::shared_ptr<LoanState> alive = weakLoan.lock())
                               endIfHandled(alive);
                       });
}

// Ends the loan once its target has handled the key, having read the text or
// not: a request in flight when the sign came has arrived a quiet time later.
void LoanOffice::endIfHandled(const std::shared_ptr<LoanState>& loan)
{
    if (loan->isOver() || !loan->keyIsOut)
        return;
    std::optional<Clock::time_point> due = handledBy(loan);
    if (due && Clock::now() >= *due) {
        takeInWaitingRequests();
        if (loan->isOver())
            return;
        due = handledBy(loan);
    }
    if (!due)
        return;
    if (Clock::now() < *due) {
        checkLater(loan, *due);
        return;
    }
    if (!loan->hasBeenAsked && !loan->selections.empty() && loan->whenHandledUnread)
        loan->whenHandledUnread(loan->text);
    end(loan);
}

// Handles every event that has come on Qt's connection. A request the target
// sent before its answer reaches Qt's connection before the answer reaches the
// watch's, but a busy main thread may not have taken it in yet.
void LoanOffice::takeInWaitingRequests()
{
    if (const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        X11Connection::sync(x11->connection());
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// When the target counts as having handled its key and made its last request,
// if nothing changes meanwhile; none while that cannot be told yet, and a
// check comes when it can: at the ping's answer, or a quiet time later.
std::optional<LoanOffice::Clock::time_point> LoanOffice::handledBy(const std::shared_ptr<LoanState>& loan)
{
    std::optional<Clock::time_point> due;
    if (loan->pingWindow && windowWatch_) {
        if (loan->answeredAt)
            due = *loan->answeredAt + ClipboardLoan::quietTime;
    } else if (loan->hasBeenAsked) {
        due = loan->lastRequest;
    } else if (loan->target.process) {
        if (hasRunPastKey(*loan))
            due = *loan->seenWaitingAt + ClipboardLoan::quietTime;
        else
            checkLater(loan, Clock::now() + ClipboardLoan::quietTime);
    } else {
        due = loan->keyOutAt + ClipboardLoan::handlingTimeWithoutSigns;
    }
    if (due)
        due = std::max(*due, loan->lastRequest + ClipboardLoan::quietTime);
    return due;
}

// Whether the target may still handle its key, with its text still lent. Its
// process is asked at once where its window cannot be pinged: a text that
// joined after it had handled the key would not be pasted.
bool LoanOffice::keyMayStillBeHandled(LoanState& loan)
{
    // The user's copy may not have been taken in yet: a text joining one it
    // replaced would not be pasted.
    for (const Selection selection : std::vector(loan.selections))
        selectionLost(selection);
    if (!loan.keyMayStillBeHandled())
        return false;
    return (loan.pingWindow && windowWatch_) || !loan.target.process || !hasRunPastKey(loan);
}

// Whether the target's process, whose window cannot be pinged, has gone to
// wait for events since its key and is waiting now: it has taken in what was
// waiting for it, the key included. A process gone has nothing to handle.
bool LoanOffice::hasRunPastKey(LoanState& loan)
{
    const std::optional<ProcessActivity> activity = processActivity(*loan.target.process);
    const bool ranPast =
        !activity || (activity->waiting && (!loan.waitsBeforeKey || activity->waits > *loan.waitsBeforeKey));
    if (!ranPast)
        loan.seenWaitingAt.reset();
    else if (!loan.seenWaitingAt)
        loan.seenWaitingAt = Clock::now();
    return ranPast;
}

void LoanOffice::end(const std::shared_ptr<LoanState>& loan)
{
    const auto found = std::find(loans_.begin(), loans_.end(), loan);
    if (found == loans_.end())
        return;
    loans_.erase(found);
    loan->markOver();
    const bool windowStillWatched = std::any_of(
        loans_.begin(), loans_.end(), [&](const auto& other) { return other->target.window == loan->target.window; });
    if (windowWatch_ && loan->target.window && !windowStillWatched)
        windowWatch_->unwatch(*loan->target.window);
    giveBackIfDue();
}

// Once no loan out holds a selection, no paste key can read a lent text there
// any more: what it held before comes back.
void LoanOffice::giveBackIfDue()
{
    const auto now = Clock::now();
    bool later = false;
    for (const Selection selection : {Selection::clipboard, Selection::primary}) {
        Lending& lending = lendingOf(selection);
        if (!lending.saved || isLent(selection))
            continue;
        if (now < giveBackNotBefore_) {
            later = true;
            continue;
        }
        const std::vector<ClipboardItem> saved = *std::exchange(lending.saved, std::nullopt);
        const bool keepText = saved.empty() && lending.whenEmpty == ClipboardLoan::WhenEmptyBefore::keepText;
        if (textStillThere(selection) && !keepText)
            setClipboardContents(saved, selection);
        lending.text = nullptr;
    }
    if (later)
        QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(giveBackNotBefore_ - now), this,
                           &LoanOffice::giveBackIfDue);
}

bool LoanOffice::isLent(Selection selection) const
{
    return std::any_of(loans_.begin(), loans_.end(), [&](const auto& loan) {
        return std::find(loan->selections.begin(), loan->selections.end(), selection) != loan->selections.end();
    });
}

bool LoanOffice::textStillThere(Selection selection)
{
    const Lending& lending = lendingOf(selection);
    return lending.text && systemClipboard().mimeData(clipboardMode(selection)) == lending.text &&
           ownsSelection(selection);
}

// Something else copied in a selection is the user's: it stays, and no loan
// holds that selection any more. A loan that holds none stays out until its
// key has been handled, which pastes the user's copy.
void LoanOffice::selectionLost(Selection selection)
{
    Lending& lending = lendingOf(selection);
    if (!lending.text || textStillThere(selection))
        return;
    lending.saved.reset();
    lending.text = nullptr;
    for (const std::shared_ptr<LoanState>& loan : loans_)
        std::erase(loan->selections, selection);
}

WindowWatch* LoanOffice::windowWatch()
{
    if (!windowWatch_) {
        try {
            windowWatch_.emplace();
        } catch (const X11Unavailable&) {
            return nullptr;
        }
        try {
            windowWatch_->watchSelections();
        } catch (const X11Unavailable&) {
            // Then Qt alone tells of the user's copies.
        }
        windowEvents_ = std::make_unique<QSocketNotifier>(windowWatch_->fileDescriptor(), QSocketNotifier::Read);
        connect(windowEvents_.get(), &QSocketNotifier::activated, this, &LoanOffice::readWindowEvents);
    }
    return &*windowWatch_;
}

} // namespace Platform
