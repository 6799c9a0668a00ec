/*
 * Maps INF destination directory ids to paths built from the system root. That root is read from
 * the registry by Load or passed to the constructor.
 */
#include "setup/engine/DirectoryIds.h"

#include "setup/inf/SystemRoot.h"

namespace infengine {
namespace {

constexpr DWORD kCapacityBytes = 1024;

} // namespace

DWORD DirectoryIds::Load() {
    return inf::ReadSystemRoot(kCapacityBytes, m_systemRoot);
}

std::optional<std::u16string> DirectoryIds::Path(unsigned id) const {
    switch (id) {
    case 10:
        return m_systemRoot;
    case 11:
        return m_systemRoot + u"\\SYSTEM32";
    case 17:
        return m_systemRoot + u"\\INF";
    case 24:
    case 30:
        // The first two characters of the root, for example "C:" from "C:\WINDOWS".
        return m_systemRoot.substr(0, 2);
    default:
        return std::nullopt;
    }
}

} // namespace infengine
