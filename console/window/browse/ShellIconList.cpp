/*
 * Draws every index of the library once at the chosen size with DrawShellIcon and serves the icons
 * by index.
 */
#include "console/window/browse/ShellIconList.h"

#include "console/window/browse/ShellIconPictures.h"

namespace console::window {

void ShellIconList::Build(bool large) {
    m_size = large ? 32 : 16;
    m_icons.clear();
    for (int index = 0; index < kShellIconLibrarySize; ++index) {
        m_icons.emplace_back(DrawShellIcon(index, m_size));
    }
}

QIcon ShellIconList::Icon(int index) const {
    // Also covers a list not yet built, whose Count is 0.
    if (index < 0 || index >= Count()) {
        return {};
    }
    return m_icons[static_cast<std::size_t>(index)];
}

} // namespace console::window
