#include "Platform/Clipboard/ClipboardLoan.h"

#include "Platform/Clipboard/LoanOffice.h"
#include "Platform/Desktop/FrontmostApplication.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace Platform {

namespace {

bool onMainThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

// What a plan of `selections` comes to once read, on this thread.
LendPlan readPlan(std::initializer_list<Selection> selections)
{
    LendPlan plan = ClipboardLoan::plan(selections);
    plan.readElsewhere();
    return plan;
}

} // namespace

LendPlan ClipboardLoan::plan(std::initializer_list<Selection> selections)
{
    systemClipboard();
    return LoanOffice::shared().plan(selections);
}

ClipboardLoan::ClipboardLoan(const std::string& text, LendPlan plan, PasteTarget target)
    : state_(std::make_shared<LoanState>(text, target))
{
    systemClipboard();
    LoanOffice& office = LoanOffice::shared();
    office.lend(state_, std::move(plan));
    office.watchTarget(state_);
}

ClipboardLoan::ClipboardLoan(const std::string& text, std::initializer_list<Selection> selections, PasteTarget target)
    : ClipboardLoan(text, readPlan(selections), target)
{
}

std::optional<ClipboardLoan> ClipboardLoan::notOverFor(const PasteTarget& target)
{
    const LoanOffice* office = LoanOffice::existing();
    if (!office)
        return std::nullopt;
    if (std::optional<std::shared_ptr<LoanState>> loan = office->notOverFor(target))
        return ClipboardLoan(std::move(*loan));
    return std::nullopt;
}

bool ClipboardLoan::append(const std::string& text, const PasteTarget& target) const
{
    const std::optional<std::uint32_t>& keyWentTo = state_->target.window;
    const bool sameApplicationWindow =
        keyWentTo == target.window ||
        (keyWentTo && target.window && Platform::sameApplicationWindow(*keyWentTo, *target.window));
    if (!sameApplicationWindow || !LoanOffice::shared().mayTakeMoreText(*state_))
        return false;
    state_->text += text;
    return true;
}

bool ClipboardLoan::waitForFirstRequest(std::chrono::milliseconds limit) const
{
    return !onMainThread() && state_->waitUntilAnswered(limit);
}

bool ClipboardLoan::waitUntilRunning(std::chrono::milliseconds limit, std::stop_token stop) const
{
    return !onMainThread() && state_->waitUntilRunning(limit, std::move(stop));
}

void ClipboardLoan::expectPaste() const
{
    LoanOffice::shared().expectPaste(*state_);
}

void ClipboardLoan::giveBack(std::chrono::milliseconds delay, WhenEmptyBefore whenEmpty) const
{
    LoanOffice::shared().keyIsOut(state_, delay, whenEmpty);
}

void ClipboardLoan::giveBackNow() const
{
    LoanOffice::shared().end(state_);
}

void ClipboardLoan::whenOverUnread(std::function<void(const std::string& text)> report) const
{
    state_->whenOverUnread = std::move(report);
}

void ClipboardLoan::whenNotReadWithin(std::chrono::milliseconds limit, std::function<void(Reading)> report) const
{
    QTimer::singleShot(limit, &LoanOffice::shared(), [loan = std::weak_ptr(state_), report = std::move(report)] {
        const std::shared_ptr<LoanState> alive = loan.lock();
        if (alive && !alive->isOver() && !alive->selections.empty())
            report(alive->reading());
    });
}

bool ClipboardLoan::waitUntilOver(std::chrono::milliseconds limit, std::stop_token stop) const
{
    return !onMainThread() && state_->waitUntilOver(limit, std::move(stop));
}

bool ClipboardLoan::waitUntilRead(std::chrono::milliseconds limit, std::stop_token stop) const
{
    return !onMainThread() && state_->waitUntilRead(limit, std::move(stop));
}

} // namespace Platform
