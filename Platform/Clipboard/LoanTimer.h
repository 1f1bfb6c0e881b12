#pragma once

#include "Platform/Clipboard/LoanState.h"

#include <functional>
#include <memory>

class QObject;

namespace Platform {

// Calls `step` with the loan `after` from now, on the thread of `context`
// while it lasts, if the loan is not over by then.
void laterIfNotOver(QObject& context, const std::shared_ptr<LoanState>& loan, LoanState::Clock::duration after,
                    std::function<void(const std::shared_ptr<LoanState>&)> step);

} // namespace Platform
