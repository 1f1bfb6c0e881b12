#pragma once

#include "Platform/Clipboard/Clipboard.h"

#include <QMimeData>

#include <memory>

namespace Platform {

class LoanState;

// The text a loan puts in a selection. Each request for it is answered with
// the text lent to the application asking (see LoanOffice::textFor()), and
// noted as that application's reading.
class LentText : public QMimeData {
public:
    LentText(Selection selection, std::shared_ptr<LoanState> lender);

    // Every request, for the forms (TARGETS) or for the text, asks for these.
    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString& type, QMetaType as) const override;

private:
    Selection selection_;
    // Whose text the selection shows applications that no loan is for.
    std::shared_ptr<LoanState> lender_;
    mutable bool asked_ = false;
};

} // namespace Platform
