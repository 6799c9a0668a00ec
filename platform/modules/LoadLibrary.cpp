/*
 * Loads libraries by name as handle objects that hold an export table, which the cluster library
 * loader fills; that is the only name recognised. Each handle is a heap LoadedLibrary whose
 * pointer is kept in a global set under one mutex. GetProcAddress and FreeLibrary accept only
 * pointers found in that set, so a freed or foreign handle is looked up by value and refused
 * without being dereferenced.
 */
#include "platform/modules/Module.h"

#include "platform/cluster/internal/ClusterLibrary.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Utf16.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace {

struct LoadedLibrary {
    // std::less<> lets find take a string_view without building a std::string.
    std::map<std::string, FARPROC, std::less<>> exports;
};

std::mutex g_librariesMutex;
std::set<LoadedLibrary*> g_libraries;

bool NamesClusterLibrary(std::u16string_view name) {
    return platform::EqualsIgnoreCase(name, std::u16string_view(u"CLUSAPI.DLL")) ||
           platform::EqualsIgnoreCase(name, std::u16string_view(u"CLUSAPI"));
}

} // namespace

HMODULE LoadLibraryW(LPCWSTR lpLibFileName) {
    std::u16string_view name = platform::WideView(lpLibFileName);
    // Built before taking the lock and released into the set only on success, so a failed load
    // frees it through the unique_ptr.
    auto library = std::make_unique<LoadedLibrary>();
    DWORD status = NamesClusterLibrary(name) ? platform::cluster::LoadClusterLibrary(library->exports)
                                             : static_cast<DWORD>(ERROR_MOD_NOT_FOUND);
    SetLastError(status);
    if (status != ERROR_SUCCESS) {
        return nullptr;
    }
    std::lock_guard lock(g_librariesMutex);
    LoadedLibrary* handle = library.release();
    g_libraries.insert(handle);
    return handle;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    std::lock_guard lock(g_librariesMutex);
    auto library = g_libraries.find(static_cast<LoadedLibrary*>(hModule));
    if (library == g_libraries.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // A null name is treated as an export that does not exist.
    auto entry = lpProcName != nullptr ? (*library)->exports.find(std::string_view(lpProcName))
                                       : (*library)->exports.end();
    if (entry == (*library)->exports.end()) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return entry->second;
}

BOOL FreeLibrary(HMODULE hLibModule) {
    std::lock_guard lock(g_librariesMutex);
    auto library = g_libraries.find(static_cast<LoadedLibrary*>(hLibModule));
    if (library == g_libraries.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The iterator stays valid after the delete because the set holds only the pointer value.
    delete *library;
    g_libraries.erase(library);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
