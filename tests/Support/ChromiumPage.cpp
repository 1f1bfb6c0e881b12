#include "Support/ChromiumPage.h"

#include "Platform/Desktop/FrontmostApplication.h"
#include "Platform/Desktop/WindowProcess.h"
#include "Platform/Desktop/X11Connection.h"
#include "Support/Keyboard.h"
#include "Support/TestWindow.h"

#include <QByteArray>

#include <X11/keysym.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace TestSupport {

namespace {

// The browser itself rather than Debian's wrapper script, which adds flags of
// its own (extensions, GPU rasterization); it runs in the process started, as
// the wrapper's exec would.
constexpr const char* chromiumPath = "/usr/lib/chromium/chromium";

// The page says in its title whether its text area takes keys, and what it
// holds: "focused:<value>" or "unfocused:<value>", the value
// percent-encoded, since a title keeps neither line breaks nor runs of spaces.
// Chromium's window shows that title followed by " - Chromium".
constexpr std::string_view focusedReport = "focused:";
constexpr std::string_view unfocusedReport = "unfocused:";

struct Report {
    bool focused = false;
    std::string text;
};

std::string pageSource(std::chrono::milliseconds busyOnControlKey)
{
    std::string page = R"(<!DOCTYPE html>
<html lang="en">
<meta charset="utf-8">
<title>unfocused:</title>
<textarea autofocus rows="12" cols="80"></textarea>
<script>
const field = document.querySelector("textarea");
// Chromium drops the keys that come before the page's first frame has reached
// the browser, which a frame drawn in the page does not tell, the more so on a
// loaded machine: the area counts as focused once a key has reached the page.
let keyed = false;
function report() {
    const focused = keyed && document.hasFocus() && document.activeElement === field;
    document.title = (focused ? "focused:" : "unfocused:") + encodeURIComponent(field.value);
}
field.addEventListener("input", report);
for (const event of ["focus", "blur"]) {
    field.addEventListener(event, report);
    window.addEventListener(event, report);
}
window.addEventListener("keydown", () => { keyed = true; report(); }, {capture: true});
report();
)";
    if (busyOnControlKey.count() > 0)
        page += "const busy = " + std::to_string(busyOnControlKey.count()) + ";\n" +
                R"(document.addEventListener("keydown", event => {
    if (event.key === "Control")
        for (const end = performance.now() + busy; performance.now() < end;) {}
});
)";
    return page + "</script>\n";
}

std::string windowTitle(xcb_window_t window)
{
    Platform::X11Connection& connection = Platform::X11Connection::shared();
    constexpr std::uint32_t maximumLength = 16384; // in 32-bit units: 64 KiB
    const auto title = connection.reply(xcb_get_property_reply,
                                        xcb_get_property(connection.raw(), 0, window, connection.atom("_NET_WM_NAME"),
                                                         connection.atom("UTF8_STRING"), 0, maximumLength));
    if (!title)
        return {};
    return {static_cast<const char*>(xcb_get_property_value(title.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(title.get()))};
}

// What the page reported last, none when the window does not show its title.
std::optional<Report> reportIn(std::string_view title)
{
    const bool focused = title.starts_with(focusedReport);
    if (!focused && !title.starts_with(unfocusedReport))
        return std::nullopt;
    title.remove_prefix(focused ? focusedReport.size() : unfocusedReport.size());
    title = title.substr(0, title.find(' '));
    const QByteArray value(title.data(), static_cast<qsizetype>(title.size()));
    return Report{focused, QByteArray::fromPercentEncoding(value).toStdString()};
}

// The window manager's client window that `browser` made and that shows the
// page.
std::optional<xcb_window_t> pageWindow(pid_t browser)
{
    Platform::X11Connection& connection = Platform::X11Connection::shared();
    const auto clients = connection.reply(
        xcb_get_property_reply, xcb_get_property(connection.raw(), 0, connection.root(),
                                                 connection.atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 1024));
    if (!clients)
        return std::nullopt;
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(clients.get()));
    const std::vector<xcb_window_t> list(windows,
                                         windows + xcb_get_property_value_length(clients.get()) / sizeof(xcb_window_t));
    for (xcb_window_t window : list)
        if (Platform::windowProcess(window) == browser && reportIn(windowTitle(window)))
            return window;
    return std::nullopt;
}

// The processes whose command line holds `text`.
std::vector<pid_t> processesNaming(const std::string& text)
{
    std::vector<pid_t> processes;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") == std::string::npos &&
            fileContents(entry.path() / "cmdline").find(text) != std::string::npos)
            processes.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return processes;
}

} // namespace

ChromiumPage::ChromiumPage() : ChromiumPage(Options{}) {}

ChromiumPage::ChromiumPage(const Options& options)
{
    try {
        start(options);
    } catch (...) {
        stop();
        throw;
    }
}

ChromiumPage::~ChromiumPage()
{
    stop();
}

void ChromiumPage::start(const Options& options)
{
    const std::filesystem::path page = folder_ / "page.html";
    writeFile(page, pageSource(options.busyOnControlKey));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The crash handler keeps its reports there rather than in the user's
    // settings.
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString((folder_ / "config").string()));
    browser_.setProcessEnvironment(environment);
    browser_.setProcessChannelMode(QProcess::ForwardedChannels);
    const QStringList arguments{
        // Chromium runs as root only without its sandbox; --test-type drops
        // the warning bar that says so.
        "--no-sandbox",
        "--test-type",
        "--user-data-dir=" + QString::fromStdString((folder_ / "profile").string()),
        // No first-run dialogs, bubbles or offers to be the default browser,
        // no search engine choice, no bar offering a translation: nothing
        // that takes the focus from the page or covers it.
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-search-engine-choice-screen",
        "--disable-features=Translate",
        "--disable-default-apps",
        // No keyring, whose unlock prompt would take the focus.
        "--password-store=basic",
        // No network traffic and no work of its own besides the page's.
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        // Xvfb has no GPU.
        "--disable-gpu",
        // The desktop has no system bus, and Chromium says so at length.
        "--log-level=3",
        QString::fromStdString("file://" + page.string()),
    };
    browser_.start(chromiumPath, arguments);
    if (!browser_.waitForStarted())
        throw std::runtime_error("Chromium did not start: " + browser_.errorString().toStdString());

    std::optional<xcb_window_t> window;
    if (!waitUntil([&] { return (window = pageWindow(processId())).has_value(); }))
        throw std::runtime_error("Chromium's window did not show the page");
    window_ = *window;
    // The window manager activates a new window; this is for one that holds
    // back.
    activateWindow(window_);
    // Shift, which types nothing, now and then until a key has reached the
    // page.
    std::chrono::steady_clock::time_point lastShift;
    const bool focused = waitUntil([&] {
        if (Platform::focusWindow() != window_)
            return false;
        const std::optional<Report> report = reportIn(windowTitle(window_));
        if (report && report->focused)
            return true;
        if (std::chrono::steady_clock::now() - lastShift >= std::chrono::milliseconds(250)) {
            pressKeys({XK_Shift_L});
            lastShift = std::chrono::steady_clock::now();
        }
        return false;
    });
    if (!focused)
        throw std::runtime_error("Chromium's page did not come up with its text area focused");
}

void ChromiumPage::stop()
{
    browser_.kill();
    browser_.waitForFinished();
    // The zygotes, renderers and helpers outlive the browser for a moment,
    // and its crash handlers, in sessions of their own, for good. Each names
    // the folder on its command line.
    waitUntil(
        [&] {
            const std::vector<pid_t> left = processesNaming(folder_.path().string());
            for (pid_t process : left)
                ::kill(process, SIGKILL);
            return left.empty();
        },
        std::chrono::seconds(10));
}

std::string ChromiumPage::text() const
{
    const std::optional<Report> report = reportIn(windowTitle(window_));
    return report ? report->text : std::string();
}

bool ChromiumPage::waitForText(const std::string& expected, std::chrono::milliseconds limit) const
{
    return waitUntil([&] { return text() == expected; }, limit);
}

} // namespace TestSupport
