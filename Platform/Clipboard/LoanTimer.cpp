#include "Platform/Clipboard/LoanTimer.h"

#include <QTimer>

namespace Platform {

void laterIfNotOver(QObject& context, const std::shared_ptr<LoanState>& loan, LoanState::Clock::duration after,
                    std::function<void(const std::shared_ptr<LoanState>&)> step)
{
    // Precise: a coarse timer may fire early.
    QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(after), Qt::PreciseTimer, &context,
                       [step = std::move(step), weakLoan = std::weak_ptr(loan)] {
                           if (const std::shared_ptr<LoanState> alive = weakLoan.lock(); alive && !alive->isOver())
                               step(alive);
                       });
}

} // namespace Platform
