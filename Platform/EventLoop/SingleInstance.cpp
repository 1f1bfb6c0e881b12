#include "Platform/EventLoop/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace Platform {

namespace {

constexpr const char* activationInterface = "org.freedesktop.Application";
// A running instance answers at once; one that hangs must not hold up the start.
constexpr int activationTimeoutMs = 5000;

// The object path that goes with a bus name: "org.example.app" → "/org/example/app".
QString objectPathOf(const QString& name)
{
    QString path = "/" + name;
    path.replace('.', '/');
    return path;
}

std::filesystem::path lockFilePath(const std::string& name)
{
    const std::string file = name + ".lock";
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
        return std::filesystem::path(runtime) / file;
    // The shared temporary folder is everyone's: the user's number keeps users apart.
    return std::filesystem::temp_directory_path() / (std::to_string(getuid()) + "-" + file);
}

} // namespace

SingleInstance::SingleInstance(const std::string& name) : name_(QString::fromStdString(name))
{
    primary_ = claimOnSessionBus() || (!onBus_ && lockRuntimeFile());
}

SingleInstance::~SingleInstance()
{
    if (onBus_ && primary_) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(objectPathOf(name_));
        bus.interface()->unregisterService(name_);
    }
    if (lockFile_ >= 0)
        close(lockFile_); // also unlocks
}

bool SingleInstance::claimOnSessionBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // The object first, so that a start that finds the name taken can always reach it.
    const bool served = bus.registerObject(objectPathOf(name_), this, QDBusConnection::ExportScriptableSlots);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        name_, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        // A bus that refuses names to us cannot keep the place: the lock file does.
        if (served)
            bus.unregisterObject(objectPathOf(name_));
        return false;
    }
    onBus_ = true;
    if (reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return true;
    if (served)
        bus.unregisterObject(objectPathOf(name_));
    return false;
}

bool SingleInstance::lockRuntimeFile()
{
    const std::filesystem::path path = lockFilePath(name_.toStdString());
    // Never through a link: in a shared folder it could point at another file.
    lockFile_ = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    // A place that cannot be kept must not stop the application from running.
    if (lockFile_ < 0)
        return true;
    if (flock(lockFile_, LOCK_EX | LOCK_NB) == 0)
        return true;
    const bool taken = errno == EWOULDBLOCK;
    close(lockFile_);
    lockFile_ = -1;
    return !taken;
}

void SingleInstance::onActivation(std::function<void()> handler)
{
    activationHandler_ = std::move(handler);
}

bool SingleInstance::activatePrimary() const
{
    if (!onBus_)
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(name_, objectPathOf(name_), activationInterface, "Activate");
    call << QVariantMap();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, activationTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void SingleInstance::Activate(const QVariantMap& /*platformData*/)
{
    if (activationHandler_)
        activationHandler_();
}

} // namespace Platform
