#pragma once

#include "Platform/Clipboard/Clipboard.h"

#include <QClipboard>

namespace Platform {

// Qt's name for the selection, for the clipboard layer's own files.
QClipboard::Mode clipboardMode(Selection selection);

} // namespace Platform
