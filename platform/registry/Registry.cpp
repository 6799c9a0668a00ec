/*
 * Implements the Win32 registry calls over RPC. Each key handle is an entry in a process-wide
 * table that records the computer, whether it is remote, the key's full path and the rights it was
 * opened with. Every operation resolves its HKEY (HKEY_LOCAL_MACHINE stands for this computer's
 * root with all rights) and checks the rights it needs. It then sends one request to that
 * computer's ntnode and returns the status the reply carries. A handle is created only after the
 * ntnode answers success, so a failed open, create or connect leaves *result null.
 */
#include "platform/registry/Registry.h"

#include "platform/files/internal/ObjectTable.h"
#include "platform/lab/NodeConnection.h"
#include "platform/registry/RegWire.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"

#include <cstring>

namespace {

namespace regwire = platform::regwire;

// What a key handle stands for: a key path on a computer ("" for this one), opened with rights.
struct OpenKey {
    std::u16string computer;
    bool remote = false; // reached by RegConnectRegistryW with a computer name
    std::u16string path;
    REGSAM access = 0;
};

// Allocated once and never deleted, so no destructor runs at exit and the table stays usable
// during static destruction.
platform::ObjectTable<OpenKey>& Keys() {
    static auto* keys = new platform::ObjectTable<OpenKey>;
    return *keys;
}

const RPC_CLIENT_INTERFACE& RegistryInterface() {
    // Built once on first use and shared by every call.
    static const RPC_CLIENT_INTERFACE clientInterface = platform::lab::ClientInterface(regwire::kInterfaceId);
    return clientInterface;
}

// Copies the key into `out` rather than referring to it, so `out` stays valid even if the handle
// is closed meanwhile.
LSTATUS Resolve(HKEY key, OpenKey& out) {
    if (key == HKEY_LOCAL_MACHINE) {
        // HKEY_LOCAL_MACHINE is never in the table; it always means this computer's root with
        // every right.
        out = OpenKey{u"", false, u"", KEY_ALL_ACCESS};
        return ERROR_SUCCESS;
    }
    std::shared_ptr<OpenKey> found = Keys().Find(key);
    if (!found) {
        return ERROR_INVALID_HANDLE; // the other predefined roots are not simulated
    }
    out = *found;
    return ERROR_SUCCESS;
}

// Appends a subkey path to a key path with one backslash, e.g. "SOFTWARE" and "Vendor" give
// "SOFTWARE\Vendor". An empty side returns the other unchanged, so the root "" and "SOFTWARE" give
// "SOFTWARE" with no leading backslash.
std::u16string Join(const std::u16string& path, LPCWSTR subKey) {
    std::u16string_view sub = platform::WideView(subKey);
    if (path.empty()) {
        return std::u16string(sub);
    }
    return sub.empty() ? path : path + u"\\" + std::u16string(sub);
}

// The table's new id becomes the HKEY; the key stays in the table until RegCloseKey removes it.
HKEY NewHandle(OpenKey key) {
    return static_cast<HKEY>(Keys().Insert(std::make_shared<OpenKey>(std::move(key))));
}

// A computer that cannot be reached: the network path of another computer is not found; this
// computer's own registry is not answering.
LSTATUS Unreachable(const OpenKey& key) {
    return key.remote ? ERROR_BAD_NETPATH : RPC_S_SERVER_UNAVAILABLE;
}

// A handle's key when the handle grants `needed`; ERROR_ACCESS_DENIED when it does not.
LSTATUS ResolveWithRights(HKEY key, REGSAM needed, OpenKey& out) {
    LSTATUS status = Resolve(key, out);
    // Every bit of `needed` must be present: a handle opened with KEY_READ (0x20019) has
    // KEY_QUERY_VALUE (0x1) but not KEY_SET_VALUE (0x2), since 0x20019 & 0x2 is 0.
    if (status == ERROR_SUCCESS && (out.access & needed) != needed) {
        status = ERROR_ACCESS_DENIED;
    }
    return status;
}

template <class Request, class Reply>
LSTATUS CallRegistry(const OpenKey& key, std::uint32_t opnum, Request& request, Reply& reply) {
    DWORD status = platform::lab::CallAsThisProcess(key.computer, RegistryInterface(), opnum, request, reply);
    if (status != ERROR_SUCCESS) {
        // A transport failure takes precedence over reply.status, which is not read then; only
        // failures IsUnreachable recognizes are renamed for the caller.
        return platform::lab::IsUnreachable(status) ? Unreachable(key) : static_cast<LSTATUS>(status);
    }
    // The call went through, so the ntnode's own result is the registry status.
    return static_cast<LSTATUS>(reply.status);
}

// For the requests whose reply carries only a status.
LSTATUS CallOnKey(const OpenKey& key, std::uint32_t opnum, const std::u16string& path, REGSAM access) {
    regwire::KeyRequest request;
    request.path = path;
    request.access = access;
    platform::wire::StatusReply reply;
    return CallRegistry(key, opnum, request, reply);
}

} // namespace

LSTATUS RegConnectRegistryW(LPCWSTR machineName, HKEY key, PHKEY result) {
    if (result == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    if (key != HKEY_LOCAL_MACHINE) {
        return ERROR_INVALID_HANDLE;
    }
    std::u16string_view machine = platform::WideView(machineName);
    // Any non-empty name, even this computer's, marks the key remote, which decides the error
    // Unreachable reports for it.
    OpenKey root{std::u16string(machine), !machine.empty(), u"", KEY_ALL_ACCESS};
    // The connect request only shows the computer answers; the handle is made from `root` after it
    // succeeds.
    LSTATUS status = CallOnKey(root, regwire::kConnect, u"", 0);
    if (status == ERROR_SUCCESS) {
        *result = NewHandle(std::move(root));
    }
    return status;
}

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, PHKEY result) {
    if (result == nullptr || options != 0) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    OpenKey parent;
    LSTATUS status = Resolve(key, parent);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    // The new key takes the parent's computer but records `desired` as its rights, which later
    // ResolveWithRights checks; the parent's own rights are not consulted.
    OpenKey opened{parent.computer, parent.remote, Join(parent.path, subKey), desired};
    status = CallOnKey(opened, regwire::kOpenKey, opened.path, desired);
    if (status == ERROR_SUCCESS) {
        *result = NewHandle(std::move(opened));
    }
    return status;
}

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR, DWORD options, REGSAM desired,
                        SECURITY_ATTRIBUTES*, PHKEY result, LPDWORD disposition) {
    if (result == nullptr || subKey == nullptr || reserved != 0 || options != REG_OPTION_NON_VOLATILE) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    OpenKey parent;
    // Creating under a key needs KEY_CREATE_SUB_KEY on that key, unlike RegOpenKeyExW.
    LSTATUS status = ResolveWithRights(key, KEY_CREATE_SUB_KEY, parent);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    OpenKey created{parent.computer, parent.remote, Join(parent.path, subKey), desired};
    regwire::KeyRequest request;
    request.path = created.path;
    request.access = desired;
    regwire::CreateKeyReply reply;
    status = CallRegistry(created, regwire::kCreateKey, request, reply);
    if (status == ERROR_SUCCESS) {
        // The disposition is written only on success, from the ntnode's answer.
        if (disposition != nullptr) {
            *disposition = reply.disposition;
        }
        *result = NewHandle(std::move(created));
    }
    return status;
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD sizeBytes) {
    // Data without a size would give the copy no bound.
    if (reserved != nullptr || (data != nullptr && sizeBytes == nullptr)) {
        return ERROR_INVALID_PARAMETER;
    }
    OpenKey open;
    LSTATUS status = ResolveWithRights(key, KEY_QUERY_VALUE, open);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    regwire::QueryValueRequest request;
    request.path = open.path;
    request.name = platform::WideView(valueName);
    request.wantData = data != nullptr;
    // The buffer size travels with the request; the reply carries data only when asked for and
    // when it fits.
    request.capacity = sizeBytes != nullptr ? *sizeBytes : 0;
    regwire::QueryValueReply reply;
    status = CallRegistry(open, regwire::kQueryValue, request, reply);
    // ERROR_MORE_DATA is not returned early, so the type and the size needed still reach the
    // caller: with an 8-byte buffer and a 12-byte value, *sizeBytes becomes 12 and data is left
    // untouched.
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) {
        return status;
    }
    if (status == ERROR_SUCCESS && data != nullptr) {
        // The reply's data must be exactly the announced size and no larger than the caller's
        // buffer before anything is copied into it.
        if (reply.data.size() != reply.size || reply.size > *sizeBytes) {
            return RPC_X_BAD_STUB_DATA; // the computer answered something other than it said
        }
        std::memcpy(data, reply.data.data(), reply.data.size());
    }
    if (type != nullptr) {
        *type = reply.type;
    }
    if (sizeBytes != nullptr) {
        *sizeBytes = reply.size;
    }
    return status;
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD sizeBytes) {
    // A null buffer is accepted only with size 0, which sends an empty value.
    if (reserved != 0 || (data == nullptr && sizeBytes != 0)) {
        return ERROR_INVALID_PARAMETER;
    }
    OpenKey open;
    LSTATUS status = ResolveWithRights(key, KEY_SET_VALUE, open);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    regwire::SetValueRequest request;
    request.path = open.path;
    request.name = platform::WideView(valueName);
    request.type = type;
    request.data.assign(data, data + sizeBytes);
    platform::wire::StatusReply reply;
    return CallRegistry(open, regwire::kSetValue, request, reply);
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName) {
    OpenKey open;
    // Deleting a value needs the same KEY_SET_VALUE right as setting one.
    LSTATUS status = ResolveWithRights(key, KEY_SET_VALUE, open);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    regwire::ValueRequest request;
    request.path = open.path;
    request.name = platform::WideView(valueName);
    platform::wire::StatusReply reply;
    return CallRegistry(open, regwire::kDeleteValue, request, reply);
}

LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
    if (subKey == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    OpenKey open;
    LSTATUS status = Resolve(key, open);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    // The key to delete is named by the full joined path; access is 0 since no handle results.
    return CallOnKey(open, regwire::kDeleteKey, Join(open.path, subKey), 0);
}

LSTATUS RegCloseKey(HKEY key) {
    // The predefined root was never inserted, so closing it succeeds without touching the table.
    // Any other handle not in the table, including one already closed, gives ERROR_INVALID_HANDLE.
    if (key == HKEY_LOCAL_MACHINE) {
        return ERROR_SUCCESS;
    }
    return Keys().Remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
