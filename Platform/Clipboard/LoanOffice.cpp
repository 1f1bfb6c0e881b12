#include "Platform/Clipboard/LoanOffice.h"

#include "Platform/Clipboard/ClipboardMode.h"
#include "Platform/Clipboard/ClipboardReader.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QTimer>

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
    // Queued: a new loan replaces the lent text of the one before.
    connect(&systemClipboard(), &QClipboard::changed, this, &LoanOffice::selectionChanged, Qt::QueuedConnection);
}

QVariant LentText::retrieveData(const QString& type, QMetaType as) const
{
    if (type != QLatin1String("text/plain"))
        return QMimeData::retrieveData(type, as);
    const std::optional<pid_t> reader = currentClipboardReader();
    LoanOffice& office = LoanOffice::shared();
    // Queued, so that it counts from when the reader has its answer.
    QMetaObject::invokeMethod(
        &office, [&office, selection = selection_, reader] { office.noteRequest(selection, reader); },
        Qt::QueuedConnection);
    return QString::fromStdString(office.textFor(selection_, reader, *lender_));
}

void LoanOffice::lend(const std::shared_ptr<LoanState>& loan, std::initializer_list<Selection> selections)
{
    QClipboard& clipboard = systemClipboard();
    for (const Selection selection : selections) {
        if (!hasSelection(selection))
            continue;
        Lending& lending = lendingOf(selection);
        if (!textStillThere(selection))
            lending.saved = clipboardContents(selection);
        auto* text = new LentText(selection, loan);
        clipboard.setMimeData(text, clipboardMode(selection));
        lending.text = text;
        loan->selections.push_back(selection);
    }
    loans_.push_back(loan);
}

void LoanOffice::watchTarget(LoanState& loan)
{
    WindowWatch* watch = windowWatch();
    if (!watch || !loan.target.window)
        return;
    if (watch->watch(*loan.target.window))
        loan.pingWindow = watch->pingableWindow(*loan.target.window);
    // Waiting for the replies may have taken events in.
    QMetaObject::invokeMethod(this, &LoanOffice::readWindowEvents, Qt::QueuedConnection);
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

void LoanOffice::noteRequest(Selection selection, const std::optional<pid_t>& reader)
{
    const auto now = Clock::now();
    for (const std::shared_ptr<LoanState>& loan : std::vector(loans_)) {
        const bool lentThere =
            std::find(loan->selections.begin(), loan->selections.end(), selection) != loan->selections.end();
        if (!lentThere || !loan->expectingPaste || !loan->isTargetRequest(reader))
            continue;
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
    pingIfDue(loan);
    endIfRead(loan);
}

// A ping answered after the target's last request and after the paste key
// shows that it has handled the key: events come to it in order.
void LoanOffice::pingIfDue(const std::shared_ptr<LoanState>& loan)
{
    WindowWatch* watch = windowWatch();
    if (!watch || !loan->pingWindow || !loan->keyIsOut || !loan->hasBeenAsked || loan->pingSentAt)
        return;
    watch->ping(*loan->pingWindow);
    loan->pingSentAt = Clock::now();
}

void LoanOffice::readWindowEvents()
{
    if (!windowWatch_)
        return;
    const auto now = Clock::now();
    for (const WindowWatch::Event& event : windowWatch_->readEvents()) {
        for (const std::shared_ptr<LoanState>& loan : std::vector(loans_)) {
            if (event.kind == WindowWatch::Event::Kind::destroyed) {
                if (loan->target.window == event.window)
                    end(loan);
            } else if (loan->pingSentAt && loan->pingWindow == event.window) {
                if (*std::exchange(loan->pingSentAt, std::nullopt) >= loan->lastRequest) {
                    loan->answeredAt = now;
                    checkLater(loan, now + ClipboardLoan::quietTime);
                } else {
                    // It asked again after this ping went out: it must answer
                    // one sent after that.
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
                               endIfRead(alive);
                       });
}

// The target has read the text once it has asked for it after the key, made
// no request for the quiet time since, and, when it can be pinged, answered a
// ping sent after its last request no less than the quiet time ago: it would
// have asked again by then.
void LoanOffice::endIfRead(const std::shared_ptr<LoanState>& loan)
{
    if (loan->isOver() || !loan->keyIsOut || !loan->hasBeenAsked)
        return;
    Clock::time_point due = loan->lastRequest + ClipboardLoan::quietTime;
    if (loan->pingWindow && windowWatch_) {
        // The answer checks again.
        if (!loan->answeredAt)
            return;
        due = std::max(due, *loan->answeredAt + ClipboardLoan::quietTime);
    }
    if (Clock::now() < due)
        checkLater(loan, due);
    else
        end(loan);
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

// Once no loan is out, no paste key can read a lent text any more: what the
// selections held before comes back.
void LoanOffice::giveBackIfDue()
{
    if (!loans_.empty())
        return;
    const auto now = Clock::now();
    if (now < giveBackNotBefore_) {
        QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(giveBackNotBefore_ - now), this,
                           &LoanOffice::giveBackIfDue);
        return;
    }
    for (const Selection selection : {Selection::clipboard, Selection::primary}) {
        Lending& lending = lendingOf(selection);
        if (!lending.saved)
            continue;
        const std::vector<ClipboardItem> saved = *std::exchange(lending.saved, std::nullopt);
        const bool keepText = saved.empty() && lending.whenEmpty == ClipboardLoan::WhenEmptyBefore::keepText;
        if (textStillThere(selection) && !keepText)
            setClipboardContents(saved, selection);
        lending.text = nullptr;
    }
}

bool LoanOffice::textStillThere(Selection selection)
{
    const Lending& lending = lendingOf(selection);
    QClipboard& clipboard = systemClipboard();
    const QClipboard::Mode mode = clipboardMode(selection);
    const bool owned = mode == QClipboard::Selection ? clipboard.ownsSelection() : clipboard.ownsClipboard();
    return lending.text && owned && clipboard.mimeData(mode) == lending.text;
}

// Something else copied in a selection is the user's: it stays, and a loan
// that holds no selection any more is over.
void LoanOffice::selectionChanged(QClipboard::Mode mode)
{
    const Selection selection = mode == QClipboard::Selection ? Selection::primary : Selection::clipboard;
    if (mode == QClipboard::FindBuffer || textStillThere(selection))
        return;
    Lending& lending = lendingOf(selection);
    lending.saved.reset();
    lending.text = nullptr;
    for (const std::shared_ptr<LoanState>& loan : std::vector(loans_)) {
        std::erase(loan->selections, selection);
        if (loan->selections.empty())
            end(loan);
    }
}

WindowWatch* LoanOffice::windowWatch()
{
    if (!windowWatch_) {
        try {
            windowWatch_.emplace();
        } catch (const X11Unavailable&) {
            return nullptr;
        }
        windowEvents_ = std::make_unique<QSocketNotifier>(windowWatch_->fileDescriptor(), QSocketNotifier::Read);
        connect(windowEvents_.get(), &QSocketNotifier::activated, this, &LoanOffice::readWindowEvents);
    }
    return &*windowWatch_;
}

} // namespace Platform
