#pragma once
// The console's icons and bitmaps, drawn by this program at their sizes (ResourceIds.h) rather
// than read from files. An identifier that names no picture gives a null pixmap or icon, as a
// resource that cannot be loaded.
#include "platform/win32/WinTypes.h"

#include <QIcon>
#include <QPixmap>

namespace console::window {

// Icon `id` at `size` pixels square (the report's icons are drawn for 16).
QPixmap ConsoleIconPixmap(UINT id, int size);
// Icon `id` at 16 and 32 pixels.
QIcon ConsoleIcon(UINT id);
// Bitmap 138, 153 or 155 at its own size.
QPixmap ConsoleBitmap(UINT id);

} // namespace console::window
