#pragma once
// The pictures of the system icon library's icons, drawn at `size` pixels square.
#include <QPixmap>

namespace console::window {

// Icons 0 to kShellIconLibrarySize - 1; those the console does not use are transparent.
inline constexpr int kShellIconLibrarySize = 38;
QPixmap DrawShellIcon(int index, int size);

} // namespace console::window
