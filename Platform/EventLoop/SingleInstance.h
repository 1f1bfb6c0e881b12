#pragma once

#include <QObject>
#include <QVariantMap>

#include <functional>
#include <string>

namespace Platform {

// Keeps an application to one running instance per desktop session. The first
// instance owns the application's well-known name on the session bus (where
// there is no bus, a lock on a file in the user's runtime folder) until its
// process ends, however it ends, so a crashed instance blocks no later start.
// A later start finds the place taken and asks the first to show itself, the
// way desktop launchers activate a running application.
class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    // Claims the place of the application `name`, a reverse-domain name such as
    // "org.example.app". Construct it on the main thread, after the Qt
    // application object and before anything that a second instance must not do.
    explicit SingleInstance(const std::string& name);
    ~SingleInstance() override;

    // Whether this process holds the place.
    bool isPrimary() const { return primary_; }

    // In the instance that holds the place: `handler` runs on the main thread
    // each time a later start asks it to show itself.
    void onActivation(std::function<void()> handler);

    // In a later start: asks the instance that holds the place to show itself.
    // False when it could not be asked (no session bus, or no answer).
    bool activatePrimary() const;

public slots:
    // The bus method a launcher calls; its platform data are not used.
    Q_SCRIPTABLE void Activate(const QVariantMap& platformData);

private:
    bool claimOnSessionBus();
    bool lockRuntimeFile();

    QString name_;
    bool primary_ = false;
    bool onBus_ = false;
    int lockFile_ = -1;
    std::function<void()> activationHandler_;
};

} // namespace Platform
