#pragma once
// The small or large icons of the system's icon library, image n being the library's icon n, as
// the network tree and the selected list show them. The library is drawn by this program: the
// icons the console uses (below) have pictures of their own, the others are left blank.
#include <QIcon>

#include <vector>

namespace console::window {

inline constexpr int kShellIconEntireNetwork = 13;
inline constexpr int kShellIconGeneric = 14; // a provider or any other container
inline constexpr int kShellIconServer = 15;  // also a selected computer
inline constexpr int kShellIconDomain = 17;  // also the "Cluster" item
inline constexpr int kShellIconShare = 28;

class ShellIconList {
public:
    // Draws every icon of the library at the small (16) or large (32 pixels) size.
    void Build(bool large);

    // Icon `index`; a null icon for -1 or an index the library does not have.
    QIcon Icon(int index) const;
    int Count() const { return static_cast<int>(m_icons.size()); }
    int IconSize() const { return m_size; }

private:
    std::vector<QIcon> m_icons;
    int m_size = 0;
};

} // namespace console::window
