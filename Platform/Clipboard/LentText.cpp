#include "Platform/Clipboard/LentText.h"

#include "Platform/Clipboard/ClipboardReader.h"
#include "Platform/Clipboard/LoanOffice.h"

#include <QCoreApplication>

namespace Platform {

LentText::LentText(Selection selection, std::shared_ptr<LoanState> lender)
    : selection_(selection), lender_(std::move(lender))
{
    setText(QString::fromStdString(lender_->text));
}

QStringList LentText::formats() const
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

QVariant LentText::retrieveData(const QString& type, QMetaType as) const
{
    if (type != QLatin1String("text/plain"))
        return QMimeData::retrieveData(type, as);
    const std::optional<pid_t> reader = currentClipboardReader();
    LoanOffice& office = LoanOffice::shared();
    office.noteRequest(selection_, reader, LoanOffice::Request::text);
    return QString::fromStdString(office.textFor(selection_, reader, *lender_));
}

} // namespace Platform
