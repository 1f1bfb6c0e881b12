#pragma once

#include "Platform/Clipboard/HoldClock.h"
#include "Platform/Clipboard/LendPlan.h"
#include "Platform/Clipboard/LoanState.h"
#include "Platform/Clipboard/SelectionHolders.h"
#include "Platform/Concurrency/WorkerPool.h"
#include "Platform/Desktop/WindowWatch.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace Platform {

class LentText;

// The main thread's record of what is lent: in each selection, what it held
// before and the lent text it holds now, and the loans not over yet, oldest
// first.
class LoanOffice : public QObject {
public:
    // Made with the first loan; it goes with the application.
    static LoanOffice& shared();
    // None before the first loan.
    static LoanOffice* existing() { return office_; }

    // A check under way stops: the application is quitting.
    ~LoanOffice() override;

    LendPlan plan(std::initializer_list<Selection> selections);
    void lend(const std::shared_ptr<LoanState>& loan, LendPlan plan);
    void watchTarget(const std::shared_ptr<LoanState>& loan);
    void expectPaste(LoanState& loan);

    std::optional<std::shared_ptr<LoanState>> notOverFor(const PasteTarget& target) const;
    bool mayTakeMoreText(LoanState& loan);
    std::string textFor(Selection selection, const std::optional<pid_t>& reader, const LoanState& lender);
    // A request for the text, or for anything else the selection offers (its
    // forms, say), which an application may ask for before the text; noted
    // while it is being answered.
    enum class Request { text, other };
    void noteRequest(Selection selection, const std::optional<pid_t>& reader, Request request);
    void keyIsOut(const std::shared_ptr<LoanState>& loan, std::chrono::milliseconds delay,
                  ClipboardLoan::WhenEmptyBefore whenEmpty);
    void end(const std::shared_ptr<LoanState>& loan);

private:
    using Holder = SelectionHolders::Holder;

    struct Lending {
        // The contents the selection held before the first loan that is still
        // out; none while no loan is out.
        std::optional<std::vector<ClipboardItem>> saved;
        QPointer<LentText> text;
        ClipboardLoan::WhenEmptyBefore whenEmpty = ClipboardLoan::WhenEmptyBefore::clear;
        // The texts lent there that applications no loan is for have read
        // since it was saved, and the client that keeps a copy of one there in
        // place of the lent text, as a clipboard manager does (none once it
        // has gone: nobody holds the selection then).
        std::vector<std::string> texts;
        std::optional<Holder> copy;
        // The processes of the applications that texts lent there since it was
        // saved were pasted into: a copy they make is the user's.
        std::vector<pid_t> pastedInto;
        // The new holder whose text is being read, to tell a copy of a lent
        // text from the user's copy, and whether another client has taken the
        // selection since the read began.
        std::optional<Holder> checking;
        bool takenByAnotherWhileChecking = false;
    };

    using Clock = LoanState::Clock;

    explicit LoanOffice(QCoreApplication& application);

    static std::size_t indexOf(Selection selection) { return selection == Selection::primary ? 1 : 0; }
    Lending& lendingOf(Selection selection) { return lendings_[indexOf(selection)]; }
    const Lending& lendingOf(Selection selection) const { return lendings_[indexOf(selection)]; }
    bool textStillThere(Selection selection);
    // Puts the loan's text in `selection` as of a moment just before
    // `moment`, and keeps `saved`, what it held then. Throws SelectionChanging
    // when another client has taken it since `moment`.
    void take(Selection selection, const std::shared_ptr<LoanState>& loan, std::uint32_t moment,
              std::vector<ClipboardItem> saved);
    // Puts a lent text in `selection` again in place of a copy of a lent
    // text, `lender`'s for applications no loan is for; tells whether it did.
    bool takeBack(Selection selection, const std::shared_ptr<LoanState>& lender);
    bool isLent(Selection selection) const;
    // The newest loan whose text `selection` holds; none when none does.
    std::shared_ptr<LoanState> newestLoanIn(Selection selection) const;
    // `taking` took `selection`, as the server's notices tell, in the order
    // clients took it.
    void selectionTaken(Selection selection, const Holder& taking);
    // A new holder of a selection whose lent text is not there: its text is
    // read, off this thread, to tell a copy of a lent text from the user's.
    void selectionLost(Selection selection);
    void checked(Selection selection, const Holder& holder, const std::optional<std::string>& text);
    // Whether `owner` is a window of an application that a text lent in
    // `selection` was pasted into.
    bool isPastedIntosWindow(Selection selection, std::uint32_t owner) const;
    // Whether `holder`, with `text` in `selection`, keeps a copy of a text
    // lent there that an application no loan is for has read: a client other
    // than the applications pasted into, whose claim's time the server told.
    bool keepsALentText(Selection selection, const Holder& holder, const std::optional<std::string>& text) const;
    // Someone else copied in `selection`: the user's copy stays, and no loan
    // holds that selection any more.
    void userCopied(Selection selection);
    // The loans out whose reading a request of `reader` in `selection` is.
    std::vector<std::shared_ptr<LoanState>> readingBy(Selection selection, const std::optional<pid_t>& reader) const;
    WindowWatch* windowWatch();
    void readWindowEvents();
    // Takes in every notice the server has sent the watch so far.
    void catchUpWithWindowEvents();
    // After any call on the watch.
    void readWindowEventsSoon();
    void endIfDone(const std::shared_ptr<LoanState>& loan);
    bool readingUnderWay(const LoanState& loan) const;
    void giveBackIfDue();
    // Gives the saved contents of `selection` back over a copy of a lent
    // text, on the next turn of the event loop.
    void giveBackOverCopySoon(Selection selection);

    std::array<Lending, 2> lendings_;
    SelectionHolders holders_;
    std::vector<std::shared_ptr<LoanState>> loans_;
    Clock::time_point giveBackNotBefore_;
    std::optional<WindowWatch> windowWatch_;
    // After the watch, so that it goes first.
    std::unique_ptr<QSocketNotifier> windowEvents_;
    HoldClock holdClock_;
    // Reads new holders' texts; last, so that it ends first, once the reads
    // under way have been told to stop.
    std::stop_source quitting_;
    std::optional<WorkerPool> checks_;
    static inline QPointer<LoanOffice> office_;
};

} // namespace Platform
