#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Clipboard/ClipboardMode.h"
#include "Platform/Clipboard/QtSelectionEvents.h"
#include "Platform/Clipboard/SelectionForms.h"
#include "Platform/Desktop/WindowProcess.h"
#include "Platform/Desktop/X11Connection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>

#include <unistd.h>

#include <chrono>

namespace Platform {

namespace {

// Qt gives up on a form the owner leaves unanswered after five seconds.
constexpr std::chrono::seconds unansweredForm{4};

// Who owns the selection as the X server tells; unknown without X, or where
// the server cannot tell a window's process.
enum class Owner { thisProcess, anotherClient, none, unknown };

Owner serverOwner(Selection selection)
{
    const std::optional<std::uint32_t> owner = selectionOwner(selection);
    if (!owner)
        return Owner::unknown;
    if (*owner == XCB_WINDOW_NONE)
        return Owner::none;
    const std::optional<pid_t> process = windowProcess(*owner);
    if (!process)
        return Owner::unknown;
    return *process == getpid() ? Owner::thisProcess : Owner::anotherClient;
}

void put(const std::vector<ClipboardItem>& items, Selection selection)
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

// How a claim that put `items` on the selection went, as the server tells:
// taken, outdated by another client's newer copy, or refused, which leaves
// this process the owner it was.
enum class Claim { taken, outdated, refused };

Claim claimOf(const std::vector<ClipboardItem>& items, Selection selection)
{
    const Owner owner = serverOwner(selection);
    if (owner == Owner::unknown || (items.empty() ? owner != Owner::thisProcess : owner == Owner::thisProcess))
        return Claim::taken;
    return owner == Owner::anotherClient ? Claim::outdated : Claim::refused;
}

std::string refusal(Selection selection)
{
    return "The X server refused this application the " + nameOf(selection);
}

} // namespace

std::string nameOf(Selection selection)
{
    return selection == Selection::primary ? "primary selection" : "clipboard";
}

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

std::optional<std::uint32_t> selectionOwner(Selection selection)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    try {
        X11Connection& connection = X11Connection::shared();
        const auto owner = connection.reply(
            xcb_get_selection_owner_reply,
            xcb_get_selection_owner(connection.raw(),
                                    connection.atom(selection == Selection::primary ? "PRIMARY" : "CLIPBOARD")));
        if (!owner)
            return std::nullopt;
        return owner->owner;
    } catch (const X11Unavailable&) {
        return std::nullopt;
    }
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
    // Where the server cannot tell, Qt's word stands.
    const Owner owner = serverOwner(selection);
    return owner == Owner::thisProcess || owner == Owner::unknown;
}

std::vector<ClipboardItem> clipboardContents(Selection selection)
{
    const QMimeData* data = systemClipboard().mimeData(clipboardMode(selection));
    std::vector<ClipboardItem> items;
    if (!data)
        return items;
    for (const QString& type : data->formats()) {
        if (!isCopiedType(type.toStdString()))
            continue;
        const auto askedAt = std::chrono::steady_clock::now();
        const QByteArray bytes = data->data(type);
        if (!bytes.isEmpty())
            items.push_back({type.toStdString(), bytes.toStdString()});
        else if (std::chrono::steady_clock::now() - askedAt >= unansweredForm)
            // An owner that left one form unanswered is hung, or ignores such
            // requests: each further form would hold this thread up as long.
            break;
    }
    return items;
}

void setClipboardContents(const std::vector<ClipboardItem>& items, Selection selection)
{
    catchUpWithServerTime();
    put(items, selection);
    if (claimOf(items, selection) == Claim::refused)
        throw ClipboardUnavailable(refusal(selection));
}

bool giveBackClipboardContents(const std::vector<ClipboardItem>& items, Selection selection)
{
    // As of Qt's own time, which a copy another client made since outdates:
    // that copy is the user's and stays.
    put(items, selection);
    Claim claim = claimOf(items, selection);
    if (claim == Claim::refused) {
        // For Qt's time alone.
        catchUpWithServerTime();
        put(items, selection);
        claim = claimOf(items, selection);
    }
    if (claim == Claim::refused)
        throw ClipboardUnavailable(refusal(selection));
    return claim == Claim::taken;
}

void setClipboardText(const std::string& text)
{
    systemClipboard().setText(QString::fromStdString(text));
}

} // namespace Platform
