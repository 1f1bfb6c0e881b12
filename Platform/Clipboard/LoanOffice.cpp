#include "Platform/Clipboard/LoanOffice.h"

#include "Platform/Clipboard/ClipboardMode.h"
#include "Platform/Clipboard/ClipboardReader.h"
#include "Platform/Clipboard/LoanTimer.h"
#include "Platform/Clipboard/QtSelectionEvents.h"
#include "Platform/Log/Log.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

#include <algorithm>
#include <string>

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
        LoanOffice::shared().noteRequest(selection_, currentClipboardReader(), LoanOffice::Request::other);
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

LoanOffice::LoanOffice(QCoreApplication& application)
    : QObject(&application), holdClock_({.context = *this,
                                         .windowWatch = windowWatch_,
                                         .readWindowEventsSoon = [this] { readWindowEventsSoon(); },
                                         .ran = [this](const std::shared_ptr<LoanState>& loan) { endIfDone(loan); },
                                         .targetGone = [this](const std::shared_ptr<LoanState>& loan) { end(loan); }})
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
    office.noteRequest(selection_, reader, LoanOffice::Request::text);
    return QString::fromStdString(office.textFor(selection_, reader, *lender_));
}

void LoanOffice::lend(const std::shared_ptr<LoanState>& loan, std::initializer_list<Selection> selections)
{
    // Its events tell when the user copies something.
    windowWatch();
    bool changedHands = false;
    for (const Selection selection : selections) {
        if (!hasSelection(selection))
            continue;
        // A selection whose lent text is still there keeps its ownership: the
        // readers of earlier loans stamp their requests with the time of their
        // key, which a new ownership would make too old to answer.
        if (!textStillThere(selection)) {
            try {
                take(selection, loan);
            } catch (const ClipboardUnavailable&) {
                // What this loan took already comes back.
                loans_.push_back(loan);
                end(loan);
                throw;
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

// The user's contents are read, and the selection claimed, as of a moment
// just before the read: the user may have copied while this thread was busy.
// A copy made after that moment, even within its millisecond, outdates the
// claim, and one stamped with an older event's time is seen among the
// server's notices before the claim: either way the lend is made again once
// this thread has taken the copy in, and reads it whole.
void LoanOffice::take(Selection selection, const std::shared_ptr<LoanState>& loan)
{
    const std::optional<ClaimMoment> moment = setClaimMoment(selection);
    std::vector<ClipboardItem> saved = clipboardContents(selection);
    const std::string changing = "Another application took the " + nameOf(selection) + " as the text was put there";
    if (moment && !claimMomentHolds(*moment, selection))
        throw SelectionChanging(changing);
    auto* text = new LentText(selection, loan);
    systemClipboard().setMimeData(text, clipboardMode(selection));
    if (!ownsSelection(selection))
        throw SelectionChanging(changing);
    Lending& lending = lendingOf(selection);
    lending.saved = std::move(saved);
    lending.text = text;
}

// The target's window is watched while a loan to it is out: the loan ends
// when its window is destroyed.
void LoanOffice::watchTarget(const std::shared_ptr<LoanState>& loan)
{
    WindowWatch* watch = windowWatch();
    bool windowThere = false;
    if (watch && loan->target.window) {
        windowThere = watch->watch(*loan->target.window);
        readWindowEventsSoon();
    }
    holdClock_.start(loan, windowThere);
}

void LoanOffice::expectPaste(LoanState& loan)
{
    loan.expectingPaste = true;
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

// The server is asked whether the selections still hold the text: the user's
// copy may not have reached this thread yet, and a text joining one it
// replaced would not be pasted.
bool LoanOffice::mayTakeMoreText(LoanState& loan)
{
    for (const Selection selection : std::vector(loan.selections))
        selectionLost(selection);
    return !loan.isOver() && loan.mayTakeMoreText();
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

std::vector<std::shared_ptr<LoanState>> LoanOffice::readingBy(Selection selection,
                                                              const std::optional<pid_t>& reader) const
{
    std::vector<std::shared_ptr<LoanState>> reading;
    for (const std::shared_ptr<LoanState>& loan : loans_) {
        const bool lentThere =
            std::find(loan->selections.begin(), loan->selections.end(), selection) != loan->selections.end();
        if (lentThere && loan->expectingPaste && loan->isTargetRequest(reader))
            reading.push_back(loan);
    }
    return reading;
}

// Noted at once, so that nothing judges the reading over between the answer
// and the next turn of the event loop. A ping counts only when sent after the
// request's answer: an application may ask what the selection offers, answer
// pings, and only then ask for the text.
void LoanOffice::noteRequest(Selection selection, const std::optional<pid_t>& reader, Request request)
{
    for (const std::shared_ptr<LoanState>& loan : readingBy(selection, reader)) {
        if (request == Request::text)
            loan->hasBeenAsked = true;
        loan->lastRequest = Clock::now();
        loan->answeredAfterRequest = false;
    }
    // Queued, so that it runs once Qt has sent the answer.
    QMetaObject::invokeMethod(
        this,
        [this, selection, reader] {
            for (const std::shared_ptr<LoanState>& loan : readingBy(selection, reader)) {
                holdClock_.pingIfDue(loan);
                laterIfNotOver(*this, loan, ClipboardLoan::quietTime,
                               [this](const std::shared_ptr<LoanState>& alive) { endIfDone(alive); });
            }
        },
        Qt::QueuedConnection);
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
    holdClock_.keyIsOut(loan);
}

void LoanOffice::readWindowEvents()
{
    if (!windowWatch_)
        return;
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
            } else {
                holdClock_.answered(loan, event.window);
            }
        }
    }
}

// Ends the loan once the hold has passed and the target's reading has ended;
// notes the end of its reading as soon as it comes.
void LoanOffice::endIfDone(const std::shared_ptr<LoanState>& loan)
{
    if (loan->isOver() || !loan->keyIsOut || readingUnderWay(*loan))
        return;
    if (loan->hasBeenAsked)
        loan->markRead();
    if (loan->hold.ranFor < ClipboardLoan::holdTime)
        return;
    // A request sent before the last sign has reached Qt, but a busy main
    // thread may not have answered it yet: its answer comes first.
    if (selectionRequestsWaiting()) {
        laterIfNotOver(*this, loan, ClipboardLoan::lookInterval,
                       [this](const std::shared_ptr<LoanState>& alive) { endIfDone(alive); });
        return;
    }
    if (!loan->hasBeenAsked && !loan->selections.empty() && loan->whenOverUnread)
        loan->whenOverUnread(loan->text);
    end(loan);
}

// Whether the target may still be reading: it made a request within the quiet
// time, or, where it can be pinged, has not answered a ping sent after its
// last one. A check comes when either ends.
bool LoanOffice::readingUnderWay(const LoanState& loan) const
{
    if (!loan.lastRequest)
        return false;
    return Clock::now() < *loan.lastRequest + ClipboardLoan::quietTime ||
           (loan.hold.pingWindow && !loan.answeredAfterRequest);
}

void LoanOffice::end(const std::shared_ptr<LoanState>& loan)
{
    const auto found = std::find(loans_.begin(), loans_.end(), loan);
    if (found == loans_.end())
        return;
    loans_.erase(found);
    loan->markOver();
    holdClock_.stop(*loan);
    const bool windowStillWatched = std::any_of(
        loans_.begin(), loans_.end(), [&](const auto& other) { return other->target.window == loan->target.window; });
    if (windowWatch_ && loan->target.window && !windowStillWatched) {
        windowWatch_->unwatch(*loan->target.window);
        readWindowEventsSoon();
    }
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
        try {
            if (textStillThere(selection) && !keepText)
                giveBackClipboardContents(saved, selection);
        } catch (const ClipboardUnavailable& error) {
            Logger("Platform", "Clipboard")
                .error(std::string("The user's contents could not be given back: ") + error.what());
        }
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
// holds that selection any more. Qt may have dropped the lent text already,
// having taken the user's copy in.
void LoanOffice::selectionLost(Selection selection)
{
    Lending& lending = lendingOf(selection);
    if (!lending.saved || textStillThere(selection))
        return;
    lending.saved.reset();
    lending.text = nullptr;
    for (const std::shared_ptr<LoanState>& loan : loans_)
        if (std::erase(loan->selections, selection) > 0)
            loan->replaced = true;
}

// A request on the watch's connection takes in the events that have come
// while it is written or its reply awaited, which the connection's
// descriptor then no longer tells of: an answer to a ping would wait until
// something else came.
void LoanOffice::readWindowEventsSoon()
{
    QMetaObject::invokeMethod(this, &LoanOffice::readWindowEvents, Qt::QueuedConnection);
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
        readWindowEventsSoon();
    }
    return &*windowWatch_;
}

} // namespace Platform
