#pragma once

#include <sys/types.h>

#include <optional>

namespace Platform {

// From now on, notes which application each request for this process's
// selection contents comes from. Main thread only, with a QGuiApplication;
// calling it again does nothing.
void watchClipboardReaders();

// The process whose read of this process's selection contents is being
// answered now: the one behind the X request that Qt is answering, or this
// process itself when one of its own windows reads (that goes through no
// request). None when the requesting process cannot be told (its program
// runs on another machine, or the server cannot say). Main thread only, once
// watchClipboardReaders() has been called.
std::optional<pid_t> currentClipboardReader();

} // namespace Platform
