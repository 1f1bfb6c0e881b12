#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Clipboard/ClipboardMode.h"
#include "Platform/Desktop/WindowProcess.h"
#include "Platform/Desktop/X11Connection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>

#include <unistd.h>

namespace Platform {

namespace {

// Qt offers every image on the clipboard under this type too, made from the
// image's own types, which are saved anyway.
const QLatin1String derivedImageType("application/x-qt-image");

} // namespace

QClipboard::Mode clipboardMode(Selection selection)
{
    return selection == Selection::primary ? QClipboard::Selection : QClipboard::Clipboard;
}

QClipboard& systemClipboard()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application)
        throw ClipboardUnavailable("The clipboard cannot be used: the application has no graphical session");
    if (QThread::currentThread() != application->thread())
        throw ClipboardUnavailable("The clipboard can only be used on the main thread");
    return *QGuiApplication::clipboard();
}

bool hasSelection(Selection selection)
{
    return selection == Selection::clipboard || systemClipboard().supportsSelection();
}

bool ownsSelection(Selection selection)
{
    QClipboard& clipboard = systemClipboard();
    if (!(selection == Selection::primary ? clipboard.ownsSelection() : clipboard.ownsClipboard()))
        return false;
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    try {
        X11Connection& connection = X11Connection::shared();
        const auto owner = connection.reply(
            xcb_get_selection_owner_reply,
            xcb_get_selection_owner(connection.raw(),
                                    connection.atom(selection == Selection::primary ? "PRIMARY" : "CLIPBOARD")));
        if (!owner)
            return true;
        if (owner->owner == XCB_WINDOW_NONE)
            return false;
        // Where the server cannot tell a window's process, Qt's word stands.
        const std::optional<pid_t> process = windowProcess(owner->owner);
        return !process || *process == getpid();
    } catch (const X11Unavailable&) {
        return true;
    }
}

std::vector<ClipboardItem> clipboardContents(Selection selection)
{
    const QMimeData* data = systemClipboard().mimeData(clipboardMode(selection));
    std::vector<ClipboardItem> items;
    if (!data)
        return items;
    for (const QString& type : data->formats()) {
        if (!type.contains('/') || type == derivedImageType)
            continue;
        const QByteArray bytes = data->data(type);
        if (!bytes.isEmpty())
            items.push_back({type.toStdString(), bytes.toStdString()});
    }
    return items;
}

void setClipboardContents(const std::vector<ClipboardItem>& items, Selection selection)
{
    QClipboard& clipboard = systemClipboard();
    if (items.empty()) {
        clipboard.clear(clipboardMode(selection));
        return;
    }
    auto* data = new QMimeData;
    for (const ClipboardItem& item : items)
        data->setData(QString::fromStdString(item.type), QByteArray::fromStdString(item.data));
    clipboard.setMimeData(data, clipboardMode(selection));
}

void setClipboardText(const std::string& text)
{
    systemClipboard().setText(QString::fromStdString(text));
}

} // namespace Platform
