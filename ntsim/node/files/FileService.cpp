/*
 * Maps share-relative paths to Linux files and serves reads, deletes and piecewise copies on them.
 * Resolve is the common gate: it looks up the share, refuses callers the share does not admit,
 * rejects path components that could leave it, and converts the path through the drive map.
 * ResolveFile adds the existence checks that Read and Delete need. A copy runs BeginWrite, then
 * Write at increasing offsets, then End. Copies are tracked in m_transfers by a random nonzero id
 * under m_mutex. Idle ones are purged, with their temporary files, each time a new copy begins.
 */
#include "ntsim/node/files/FileService.h"

#include "platform/clock/Clock.h"
#include "platform/shares/NetShare.h"
#include "platform/win32/WinError.h"

#include <fstream>
#include <system_error>

namespace ntsim::node {
namespace {

namespace fs = std::filesystem;

// Tests only the STYPE_SPECIAL flag. Resolve compares just the low byte of the type with
// STYPE_DISKTREE, so a disk share with this flag set still resolves.
bool IsSpecial(const Share& share) {
    return (share.type & STYPE_SPECIAL) != 0;
}

// Failures of status are swallowed, so a path that cannot be examined reads as not existing. Only
// a parent that is not a folder is an error, and it gives ERROR_PATH_NOT_FOUND.
DWORD FileStatus(const fs::path& file, bool& exists, bool& isFolder) {
    std::error_code error;
    fs::file_status status = fs::status(file, error);
    exists = fs::exists(status);
    isFolder = fs::is_directory(status);
    bool parentIsFolder = fs::is_directory(file.parent_path(), error);
    return parentIsFolder ? ERROR_SUCCESS : ERROR_PATH_NOT_FOUND;
}

} // namespace

FileService::FileService(const ShareStore& shares, platform::DriveMap drives)
    : m_shares(shares), m_drives(std::move(drives)) {}

DWORD FileService::Resolve(const Caller& caller, std::u16string_view shareName,
                           const std::vector<std::u16string>& path, fs::path& out) const {
    Share share;
    // Only disk shares resolve. A share whose low type byte is anything else gives
    // ERROR_BAD_NET_NAME, the same as an unknown name.
    if (m_shares.Get(shareName, share) != NERR_Success || (share.type & 0xFF) != STYPE_DISKTREE) {
        return ERROR_BAD_NET_NAME;
    }
    if (caller.kind == Caller::Kind::Anonymous || (IsSpecial(share) && !caller.administrator)) {
        return ERROR_ACCESS_DENIED;
    }
    platform::NtPathParts parts;
    if (platform::ParseNtPath(share.path, parts) != ERROR_SUCCESS) {
        return ERROR_BAD_NET_NAME;
    }
    // Each component is appended only after it passes the check, so no component can name a parent
    // or carry a further level inside it.
    for (const std::u16string& component : path) {
        if (component.empty() || component == u"." || component == u".." ||
            component.find_first_of(u"\\/") != std::u16string::npos) {
            return ERROR_INVALID_NAME; // the caller sends normalised names; never climb out of the share
        }
        parts.components.push_back(component);
    }
    if (path.empty()) {
        return ERROR_ACCESS_DENIED; // the share's folder itself is not a file
    }
    // ERROR_INVALID_DRIVE from the drive map is reported as ERROR_PATH_NOT_FOUND. Other statuses
    // pass through unchanged.
    DWORD status = m_drives.ToLinux(parts, out);
    return status == ERROR_INVALID_DRIVE ? ERROR_PATH_NOT_FOUND : status;
}

// The idle test uses unsigned tick differences, so it survives GetTickCount wrapping. For example,
// now 100 and lastUsed 0xFFFFFF00 give 356. A dropped transfer loses its temporary file, and its
// id then gives ERROR_INVALID_HANDLE.
void FileService::DropIdleTransfers() {
    DWORD now = GetTickCount();
    for (auto it = m_transfers.begin(); it != m_transfers.end();) {
        if (now - it->second.lastUsed > kTransferIdleLimit) {
            std::error_code error;
            fs::remove(it->second.temporary, error);
            it = m_transfers.erase(it);
        } else {
            ++it;
        }
    }
}

DWORD FileService::BeginWrite(const Caller& caller, std::u16string_view share,
                              const std::vector<std::u16string>& path, bool failIfExists, bool executable,
                              std::uint64_t& transfer) {
    fs::path destination;
    DWORD status = Resolve(caller, share, path, destination);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    bool exists = false, isFolder = false;
    status = FileStatus(destination, exists, isFolder);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    if (isFolder) {
        return ERROR_ACCESS_DENIED;
    }
    if (exists && failIfExists) {
        return ERROR_FILE_EXISTS;
    }
    std::lock_guard lock(m_mutex);
    DropIdleTransfers();
    // Purging first means only live transfers count toward kMaxOpenTransfers. With 32 live
    // transfers a new copy gets ERROR_REQ_NOT_ACCEP.
    if (m_transfers.size() >= kMaxOpenTransfers) {
        return ERROR_REQ_NOT_ACCEP;
    }
    std::uint64_t id = 0;
    // Ids are drawn at random, are never 0, and are redrawn on a clash with a live transfer, so
    // they are not sequential.
    do {
        platform::logon::RandomBytes(reinterpret_cast<std::uint8_t*>(&id), sizeof id);
    } while (id == 0 || m_transfers.contains(id));
    Transfer entry;
    entry.destination = destination;
    // The temporary file sits in the destination's folder, so End's rename stays in one directory.
    // For example, tool.exe with id 42 gives .~tool.exe.42 beside it.
    entry.temporary =
        destination.parent_path() / (".~" + destination.filename().string() + "." + std::to_string(id));
    entry.failIfExists = failIfExists;
    entry.executable = executable;
    entry.lastUsed = GetTickCount();
    // Creating the empty file now shows that the folder is writable before any data arrives. Each
    // Write then appends to it.
    std::ofstream create(entry.temporary, std::ios::binary | std::ios::trunc);
    if (!create) {
        return ERROR_ACCESS_DENIED;
    }
    m_transfers.emplace(id, std::move(entry));
    transfer = id;
    return ERROR_SUCCESS;
}

DWORD FileService::Write(std::uint64_t transfer, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(m_mutex);
    auto found = m_transfers.find(transfer);
    if (found == m_transfers.end()) {
        return ERROR_INVALID_HANDLE;
    }
    Transfer& entry = found->second;
    // Pieces must arrive strictly in order, so a repeated or skipped piece is refused and the
    // temporary file never has gaps.
    if (offset != entry.written) {
        return ERROR_INVALID_PARAMETER;
    }
    // A piece that would carry the total past 1 GiB is refused whole, and nothing of it is
    // written.
    if (entry.written + bytes.size() > kMaxFileBytes) {
        return ERROR_DISK_FULL;
    }
    // Each piece reopens the file in append mode, so no handle stays open between calls. The
    // written and lastUsed fields advance only after a successful flush.
    std::ofstream out(entry.temporary, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        return ERROR_WRITE_FAULT;
    }
    entry.written += bytes.size();
    entry.lastUsed = GetTickCount();
    return ERROR_SUCCESS;
}

DWORD FileService::End(std::uint64_t transfer, bool commit) {
    std::lock_guard lock(m_mutex);
    auto found = m_transfers.find(transfer);
    if (found == m_transfers.end()) {
        return ERROR_INVALID_HANDLE;
    }
    // The entry is erased before any file work, so the id is spent whatever End returns, and a
    // second End gives ERROR_INVALID_HANDLE.
    Transfer entry = std::move(found->second);
    m_transfers.erase(found);
    std::error_code error;
    if (!commit) {
        fs::remove(entry.temporary, error);
        return ERROR_SUCCESS;
    }
    // failIfExists is checked again here because the destination can appear between BeginWrite and
    // End.
    if (entry.failIfExists && fs::exists(entry.destination, error)) {
        fs::remove(entry.temporary, error); // someone else put the file there meanwhile
        return ERROR_FILE_EXISTS;
    }
    // The mode is set on the temporary file before the rename, so the file appears at its
    // destination already carrying its final mode.
    fs::permissions(entry.temporary, entry.executable ? fs::perms(0755) : fs::perms(0644), error);
    fs::rename(entry.temporary, entry.destination, error);
    if (error) {
        fs::remove(entry.temporary, error);
        return ERROR_ACCESS_DENIED;
    }
    return ERROR_SUCCESS;
}

DWORD FileService::ResolveFile(const Caller& caller, std::u16string_view share,
                               const std::vector<std::u16string>& path, fs::path& out) const {
    DWORD status = Resolve(caller, share, path, out);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    bool exists = false, isFolder = false;
    status = FileStatus(out, exists, isFolder);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    if (!exists) {
        return ERROR_FILE_NOT_FOUND;
    }
    return isFolder ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

DWORD FileService::Read(const Caller& caller, std::u16string_view share,
                        const std::vector<std::u16string>& path, std::uint64_t offset, std::uint32_t maxBytes,
                        std::vector<std::uint8_t>& bytes, std::uint64_t& size, bool& executable) const {
    fs::path file;
    DWORD status = ResolveFile(caller, share, path, file);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    std::error_code error;
    size = fs::file_size(file, error);
    // executable reflects only the owner's execute bit, which End sets through 0755 for executable
    // copies.
    executable = (fs::status(file, error).permissions() & fs::perms::owner_exec) != fs::perms::none;
    bytes.clear();
    // An offset at or past the end succeeds with no bytes, and size still tells the caller the
    // whole length.
    if (offset >= size) {
        return ERROR_SUCCESS;
    }
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    // The buffer holds the smaller of maxBytes and what remains, then is cut to what was actually
    // read. For example, size 10, offset 8 and maxBytes 4 read 2 bytes.
    bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes, size - offset)));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return in.bad() ? ERROR_READ_FAULT : ERROR_SUCCESS;
}

DWORD FileService::Delete(const Caller& caller, std::u16string_view share,
                          const std::vector<std::u16string>& path) {
    fs::path file;
    // Deleting goes through ResolveFile, so a folder or a missing file is refused before remove is
    // tried.
    DWORD status = ResolveFile(caller, share, path, file);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    std::error_code error;
    fs::remove(file, error);
    return error ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

} // namespace ntsim::node
