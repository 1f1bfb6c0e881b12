#include "Platform/Clipboard/LoanOffice.h"

#include "Platform/Clipboard/ClipboardMode.h"
#include "Platform/Clipboard/ClipboardReader.h"
#include "Platform/Clipboard/LentText.h"
#include "Platform/Clipboard/LoanTimer.h"
#include "Platform/Clipboard/QtSelectionEvents.h"
#include "Platform/Clipboard/SelectionReader.h"
#include "Platform/Desktop/WindowProcess.h"
#include "Platform/Log/Log.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <string>

namespace Platform {

namespace {

void logGivingBackFailed(const ClipboardUnavailable& error)
{
    Logger("Platform", "Clipboard").error(std::string("The user's contents could not be given back: ") + error.what());
}

} // namespace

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

LoanOffice::~LoanOffice()
{
    quitting_.request_stop();
}

LendPlan LoanOffice::plan(std::initializer_list<Selection> selections)
{
    // Its notices tell of every client taking a selection from now on, which
    // the loan made on the plan must not miss.
    windowWatch();
    LendPlan plan;
    for (const Selection selection : selections) {
        if (!hasSelection(selection))
            continue;
        const Lending& lending = lendingOf(selection);
        // A selection whose lent text is still there keeps its ownership: the
        // readers of earlier loans stamp their requests with the time of their
        // key, which a new ownership would make too old to answer.
        if (textStillThere(selection)) {
            plan.steps_.push_back({selection, LendPlan::Step::Kind::keep});
            continue;
        }
        if (lending.saved && lending.copy && !lending.checking && holders_.holderOf(selection) == lending.copy) {
            plan.steps_.push_back({selection, LendPlan::Step::Kind::takeBack});
            continue;
        }
        // The user may have copied while this thread was busy: the selection
        // is read, and taken, as of a moment just before now.
        LendPlan::Step step{selection, LendPlan::Step::Kind::save, serverTime().value_or(XCB_CURRENT_TIME)};
        const std::optional<std::uint32_t> owner = selectionOwner(selection);
        if (owner == XCB_WINDOW_NONE)
            step.contents.emplace();
        else if (!owner || isQtsWindow(*owner))
            step.contents = clipboardContents(selection);
        plan.steps_.push_back(std::move(step));
    }
    return plan;
}

void LoanOffice::lend(const std::shared_ptr<LoanState>& loan, LendPlan plan)
{
    // What another client took since the plan was made shows among the
    // watch's notices.
    catchUpWithWindowEvents();
    bool changedHands = false;
    try {
        for (LendPlan::Step& step : plan.steps_) {
            const Selection selection = step.selection;
            const std::string changing =
                "Another application took the " + nameOf(selection) + " as the text was put there";
            Lending& lending = lendingOf(selection);
            switch (step.kind) {
            case LendPlan::Step::Kind::keep:
                if (!textStillThere(selection))
                    throw SelectionChanging(changing);
                break;
            case LendPlan::Step::Kind::takeBack:
                if (lending.checking || !lending.copy || holders_.holderOf(selection) != lending.copy ||
                    !takeBack(selection, loan))
                    throw SelectionChanging(changing);
                changedHands = true;
                break;
            case LendPlan::Step::Kind::save: {
                if (lending.saved) {
                    // Another client took the selection from a loan out before
                    // the plan: what it holds tells whose copy it is, unless
                    // it is known to keep a lent text already.
                    const auto plainText =
                        std::find_if(step.contents->begin(), step.contents->end(),
                                     [](const ClipboardItem& item) { return item.type == "text/plain"; });
                    const std::optional<std::string> text =
                        plainText != step.contents->end() ? std::optional(plainText->data) : std::nullopt;
                    const std::optional<Holder> holder = holders_.holderOf(selection);
                    if (holder && (holder == lending.copy || keepsALentText(selection, *holder, text))) {
                        lending.copy = holder;
                        if (!takeBack(selection, loan))
                            throw SelectionChanging(changing);
                        changedHands = true;
                        break;
                    }
                    userCopied(selection);
                }
                take(selection, loan, step.moment, std::move(*step.contents));
                changedHands = true;
                break;
            }
            }
            loan->selections.push_back(selection);
            if (const std::optional<pid_t>& process = loan->target.process;
                process &&
                std::find(lending.pastedInto.begin(), lending.pastedInto.end(), *process) == lending.pastedInto.end())
                lending.pastedInto.push_back(*process);
        }
    } catch (const ClipboardUnavailable&) {
        // What this loan took already comes back.
        loans_.push_back(loan);
        end(loan);
        throw;
    }
    // Applications ask for the forms only when a selection changes hands.
    if (!changedHands)
        loan->markAnswered();
    loans_.push_back(loan);
}

void LoanOffice::take(Selection selection, const std::shared_ptr<LoanState>& loan, std::uint32_t moment,
                      std::vector<ClipboardItem> saved)
{
    const std::string changing = "Another application took the " + nameOf(selection) + " as the text was put there";
    if (moment != XCB_CURRENT_TIME) {
        // A copy made since the moment, even one stamped with an older
        // event's time, is read in its turn when the loan is planned again.
        if (holders_.takenByAnotherSince(selection, moment))
            throw SelectionChanging(changing);
        // Qt's time is brought up to just before the moment, so that a claim
        // fails where a client has taken the selection since; where the
        // events handled since have moved it on, the notices told of any.
        setQtTime(moment - 1);
    }
    auto* text = new LentText(selection, loan);
    systemClipboard().setMimeData(text, clipboardMode(selection));
    if (!ownsSelection(selection))
        throw SelectionChanging(changing);
    Lending& lending = lendingOf(selection);
    lending.saved = std::move(saved);
    lending.text = text;
}

bool LoanOffice::takeBack(Selection selection, const std::shared_ptr<LoanState>& lender)
{
    Lending& lending = lendingOf(selection);
    // The copy may be newer than the last event this thread has handled.
    catchUpWithServerTime();
    auto* text = new LentText(selection, lender);
    systemClipboard().setMimeData(text, clipboardMode(selection));
    if (!ownsSelection(selection))
        return false;
    lending.text = text;
    lending.copy.reset();
    return true;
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
// replaced would not be pasted, nor would one joining a copy that another
// client keeps.
bool LoanOffice::mayTakeMoreText(LoanState& loan)
{
    for (const Selection selection : std::vector(loan.selections))
        selectionLost(selection);
    return !loan.isOver() && loan.mayTakeMoreText() &&
           std::all_of(loan.selections.begin(), loan.selections.end(),
                       [this](Selection selection) { return textStillThere(selection); });
}

// Applications no loan is for, a clipboard manager say, get the newest text
// lent, which they may keep a copy of.
std::string LoanOffice::textFor(Selection selection, const std::optional<pid_t>& reader, const LoanState& lender)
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
    std::string text = newest != loans_.rend() ? (*newest)->text : lender.text;
    if (Lending& lending = lendingOf(selection);
        lending.saved && std::find(lending.texts.begin(), lending.texts.end(), text) == lending.texts.end())
        lending.texts.push_back(text);
    return text;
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
            if (const std::optional<Selection> selection = holders_.note(event))
                selectionTaken(*selection, {event.window, event.ownerTime});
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

void LoanOffice::catchUpWithWindowEvents()
{
    if (!windowWatch_)
        return;
    windowWatch_->sync();
    readWindowEvents();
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
    // Reads of a copy that another client keeps go unseen.
    const bool copyKept = std::any_of(loan->selections.begin(), loan->selections.end(),
                                      [this](Selection selection) { return lendingOf(selection).copy.has_value(); });
    if (!loan->hasBeenAsked && !loan->selections.empty() && !copyKept && loan->whenOverUnread)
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
        // Whose copy a new holder keeps is not known yet: the check's end
        // comes back here.
        if (!lending.saved || isLent(selection) || lending.checking)
            continue;
        if (now < giveBackNotBefore_) {
            later = true;
            continue;
        }
        const bool keepText = lending.saved->empty() && lending.whenEmpty == ClipboardLoan::WhenEmptyBefore::keepText;
        if (!keepText && lending.copy && !textStillThere(selection)) {
            giveBackOverCopySoon(selection);
            continue;
        }
        try {
            if (!keepText && textStillThere(selection))
                giveBackClipboardContents(*lending.saved, selection);
        } catch (const ClipboardUnavailable& error) {
            logGivingBackFailed(error);
        }
        lending = {};
    }
    if (later)
        QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(giveBackNotBefore_ - now), this,
                           &LoanOffice::giveBackIfDue);
}

// The user may have copied since the copy was taken, which a keeping client
// copies in turn: the server's notices so far are taken in first, and the
// user's copy, if any, stays.
void LoanOffice::giveBackOverCopySoon(Selection selection)
{
    if (windowWatch_)
        windowWatch_->sync();
    QMetaObject::invokeMethod(
        this,
        [this, selection] {
            readWindowEvents();
            Lending& lending = lendingOf(selection);
            // A new holder's check ends in another giving back.
            if (!lending.saved || isLent(selection) || lending.checking)
                return;
            // The keeping client itself may have taken the selection anew
            // since, as some do whenever their copy is read, its notice not
            // here yet: its window tells.
            const std::optional<Holder> holder = holders_.holderOf(selection);
            try {
                if (lending.copy && holder && holder->owner == lending.copy->owner)
                    setClipboardContents(*lending.saved, selection);
            } catch (const ClipboardUnavailable& error) {
                logGivingBackFailed(error);
            }
            lending = {};
        },
        Qt::QueuedConnection);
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

std::shared_ptr<LoanState> LoanOffice::newestLoanIn(Selection selection) const
{
    const auto newest = std::find_if(loans_.rbegin(), loans_.rend(), [&](const auto& loan) {
        return std::find(loan->selections.begin(), loan->selections.end(), selection) != loan->selections.end();
    });
    return newest != loans_.rend() ? *newest : nullptr;
}

// An application pasted into may copy what it was pasted, and a clipboard
// manager take that copy at once, before this thread has looked: the first
// taking tells that the copy is the user's, and a later taking of it, by a
// client that keeps what is copied, is the user's copy too. A client keeping a
// lent text that takes the selection anew keeps its copy: some do whenever
// their copy is read, as a check reads it, and reading it each time would
// never end.
void LoanOffice::selectionTaken(Selection selection, const Holder& taking)
{
    Lending& lending = lendingOf(selection);
    if (lending.saved && !textStillThere(selection)) {
        if (isPastedIntosWindow(selection, taking.owner)) {
            userCopied(selection);
            return;
        }
        if (lending.checking) {
            // A taking by this process, a loan's that came just before the
            // check began, is not another client's copy.
            lending.takenByAnotherWhileChecking |=
                taking.owner != lending.checking->owner && !isQtsWindow(taking.owner);
        } else if (lending.copy && taking.owner == lending.copy->owner) {
            lending.copy = taking;
            return;
        }
    }
    selectionLost(selection);
}

// Qt may have dropped the lent text already, having taken the new holder in.
// The read of its text runs on a thread of its own: a slow holder holds up
// neither this thread nor a paste, and what needs to know waits for it.
void LoanOffice::selectionLost(Selection selection)
{
    Lending& lending = lendingOf(selection);
    if (!lending.saved || lending.checking || textStillThere(selection))
        return;
    const std::optional<Holder> holder = holders_.holderOf(selection);
    if (!holder || isPastedIntosWindow(selection, holder->owner)) {
        userCopied(selection);
        return;
    }
    if (holder == lending.copy)
        return;
    // A client keeping a copy of a lent text has gone, and its copy with it:
    // the saved contents come back all the same, as they would over its copy.
    if (lending.copy && holder->owner == XCB_WINDOW_NONE) {
        lending.copy = holder;
        return;
    }
    lending.checking = holder;
    lending.takenByAnotherWhileChecking = false;
    if (!checks_)
        checks_.emplace(1);
    checks_->submit([this, selection, holder = *holder, stop = quitting_.get_token()] {
        std::optional<std::string> text;
        try {
            text = readSelectionText(selection, stop);
        } catch (const std::exception& error) {
            // Then its copy is the user's, as one without a text is.
            Logger("Platform", "Clipboard")
                .error("What a new owner of the " + nameOf(selection) + " holds could not be read: " + error.what());
        }
        if (stop.stop_requested())
            return;
        QMetaObject::invokeMethod(
            this, [this, selection, holder, text] { checked(selection, holder, text); }, Qt::QueuedConnection);
    });
}

// The clients that took the selection while its holder's text was read are
// judged after it, in their order.
void LoanOffice::checked(Selection selection, const Holder& holder, const std::optional<std::string>& text)
{
    Lending& lending = lendingOf(selection);
    // Until the check ends, takings the server tells of wait for it; those
    // told meanwhile, an application pasted into copying among them, are
    // judged here first.
    catchUpWithWindowEvents();
    if (lending.checking != holder) {
        giveBackIfDue(); // the user copied meanwhile, and the check is moot
        return;
    }
    lending.checking.reset();
    if (lending.saved && !textStillThere(selection)) {
        // A holder that no notice had told of when its check began, as one
        // that took the selection a moment before, is known by the notice of
        // its window's taking that came meanwhile.
        const std::optional<Holder> now = holders_.holderOf(selection);
        Holder judged = holder;
        if (holder.since == XCB_CURRENT_TIME && now && now->owner == holder.owner &&
            !lending.takenByAnotherWhileChecking)
            judged = *now;
        if (!keepsALentText(selection, judged, text)) {
            userCopied(selection);
        } else {
            lending.copy = judged;
            if (now != judged && (!now || now->owner != judged.owner || lending.takenByAnotherWhileChecking)) {
                selectionLost(selection); // taken by another meanwhile
            } else {
                lending.copy = now; // or by itself anew (see selectionTaken())
                // A copy of a text that has grown since is taken back, so
                // that its application pastes all of it.
                if (const std::shared_ptr<LoanState> newest = newestLoanIn(selection); newest && text != newest->text)
                    takeBack(selection, newest);
            }
        }
    }
    giveBackIfDue();
}

bool LoanOffice::isPastedIntosWindow(Selection selection, std::uint32_t owner) const
{
    const std::vector<pid_t>& pastedInto = lendingOf(selection).pastedInto;
    if (owner == XCB_WINDOW_NONE || pastedInto.empty() || isQtsWindow(owner))
        return false;
    const std::optional<pid_t> process = windowProcess(owner);
    return process && std::find(pastedInto.begin(), pastedInto.end(), *process) != pastedInto.end();
}

bool LoanOffice::keepsALentText(Selection selection, const Holder& holder, const std::optional<std::string>& text) const
{
    const std::vector<std::string>& texts = lendingOf(selection).texts;
    return text && holder.since != XCB_CURRENT_TIME && std::find(texts.begin(), texts.end(), *text) != texts.end() &&
           !isPastedIntosWindow(selection, holder.owner);
}

// Qt may have dropped the lent text already, having taken the user's copy in.
void LoanOffice::userCopied(Selection selection)
{
    lendingOf(selection) = {};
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
