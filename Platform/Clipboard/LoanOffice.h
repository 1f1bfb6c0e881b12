#pragma once

#include "Platform/Clipboard/HoldClock.h"
#include "Platform/Clipboard/LoanState.h"
#include "Platform/Desktop/WindowWatch.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <array>
#include <initializer_list>
#include <memory>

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

    void lend(const std::shared_ptr<LoanState>& loan, std::initializer_list<Selection> selections);
    void watchTarget(const std::shared_ptr<LoanState>& loan);
    void expectPaste(LoanState& loan);

    std::optional<std::shared_ptr<LoanState>> notOverFor(const PasteTarget& target) const;
    bool mayTakeMoreText(LoanState& loan);
    std::string textFor(Selection selection, const std::optional<pid_t>& reader, const LoanState& lender) const;
    // A request for the text, or for anything else the selection offers (its
    // forms, say), which an application may ask for before the text; noted
    // while it is being answered.
    enum class Request { text, other };
    void noteRequest(Selection selection, const std::optional<pid_t>& reader, Request request);
    void keyIsOut(const std::shared_ptr<LoanState>& loan, std::chrono::milliseconds delay,
                  ClipboardLoan::WhenEmptyBefore whenEmpty);
    void end(const std::shared_ptr<LoanState>& loan);

private:
    struct Lending {
        // The contents the selection held before the first loan that is still
        // out; none while no loan is out.
        std::optional<std::vector<ClipboardItem>> saved;
        QPointer<LentText> text;
        ClipboardLoan::WhenEmptyBefore whenEmpty = ClipboardLoan::WhenEmptyBefore::clear;
    };

    using Clock = LoanState::Clock;

    explicit LoanOffice(QCoreApplication& application);

    Lending& lendingOf(Selection selection) { return lendings_[selection == Selection::primary ? 1 : 0]; }
    bool textStillThere(Selection selection);
    // Saves what `selection` holds and puts the loan's text there. Throws
    // SelectionChanging when another client takes it meanwhile, or took it
    // before without this thread having taken that in.
    void take(Selection selection, const std::shared_ptr<LoanState>& loan);
    bool isLent(Selection selection) const;
    void selectionLost(Selection selection);
    // The loans out whose reading a request of `reader` in `selection` is.
    std::vector<std::shared_ptr<LoanState>> readingBy(Selection selection, const std::optional<pid_t>& reader) const;
    WindowWatch* windowWatch();
    void readWindowEvents();
    // After any call on the watch.
    void readWindowEventsSoon();
    void endIfDone(const std::shared_ptr<LoanState>& loan);
    bool readingUnderWay(const LoanState& loan) const;
    void giveBackIfDue();

    std::array<Lending, 2> lendings_;
    std::vector<std::shared_ptr<LoanState>> loans_;
    Clock::time_point giveBackNotBefore_;
    std::optional<WindowWatch> windowWatch_;
    // After the watch, so that it goes first.
    std::unique_ptr<QSocketNotifier> windowEvents_;
    HoldClock holdClock_;
    static inline QPointer<LoanOffice> office_;
};

} // namespace Platform
