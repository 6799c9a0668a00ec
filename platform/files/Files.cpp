/*
 * Copies and deletes files on this computer's drives, which DriveMap maps to Linux folders, and
 * below other computers' shares, reached through their node's file interface. CopyFileW pairs a
 * Source (a local stream, or kRead calls) with a Destination (a hidden temporary file renamed on
 * Commit, or a transfer opened by kBeginWrite, fed by kWrite and ended by kEndWrite). Pieces of at
 * most kChunkBytes pass from one to the other until the source gives an empty piece. The source is
 * opened first because its executable flag sets the copy's permissions. A node that cannot be
 * reached reports ERROR_BAD_NETPATH.
 */
#include "platform/files/Files.h"

#include "platform/files/FileWire.h"
#include "platform/files/NtPath.h"
#include "platform/lab/NodeConnection.h"
#include "platform/text/Utf16.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <system_error>

namespace {

namespace fs = std::filesystem;
namespace filewire = platform::filewire;
using platform::NtPathParts;
using platform::lab::NodeConnection;

// Built on the first call, then shared by every call on the file interface.
const RPC_CLIENT_INTERFACE& FileInterface() {
    static const RPC_CLIENT_INTERFACE clientInterface =
        platform::lab::ClientInterface(filewire::kInterfaceId);
    return clientInterface;
}

// A path of this computer's drives (or the host drive) as a Linux path.
DWORD LocalFile(std::u16string_view ntPath, NtPathParts& parts, fs::path& file) {
    // For a UNC path ResolveLocal fills only `parts` and leaves `file` empty, so callers branch on
    // parts.kind. A drive letter with no folder behind it is reported as a missing path.
    DWORD status = platform::DriveMap::ForThisProcess().ResolveLocal(ntPath, parts, file);
    return status == ERROR_INVALID_DRIVE ? ERROR_PATH_NOT_FOUND : status;
}

// Only statuses that IsUnreachable picks out change; a Win32 error from the node passes through
// unchanged.
DWORD FromTransport(DWORD status) {
    return platform::lab::IsUnreachable(status) ? ERROR_BAD_NETPATH : status;
}

// The server of a UNC path, with this process's proof for it.
DWORD Connect(const NtPathParts& unc, NodeConnection& connection, platform::logon::Proof& proof) {
    // The proof is asked for only once the connection is open.
    DWORD status = connection.Open(unc.server);
    if (status == ERROR_SUCCESS) {
        status = static_cast<DWORD>(connection.Prove(proof));
    }
    return FromTransport(status);
}

// Where a copy's bytes come from: a local file or a file below another computer's share.
class Source {
public:
    virtual ~Source() = default;
    // The next piece (empty at the end).
    virtual DWORD Next(std::vector<std::uint8_t>& piece) = 0;
    bool Executable() const { return m_executable; }

protected:
    // Set by each derived Open; CopyFileW reads it to decide whether the copy may be run.
    bool m_executable = false;
};

class LocalSource : public Source {
public:
    // fs::status follows symbolic links. A missing file is ERROR_FILE_NOT_FOUND when its folder
    // exists and ERROR_PATH_NOT_FOUND otherwise. The owner's execute bit alone decides Executable.
    DWORD Open(const fs::path& file) {
        std::error_code error;
        fs::file_status status = fs::status(file, error);
        if (!fs::exists(status)) {
            return fs::is_directory(file.parent_path(), error) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
        }
        if (fs::is_directory(status)) {
            return ERROR_ACCESS_DENIED;
        }
        m_executable = (status.permissions() & fs::perms::owner_exec) != fs::perms::none;
        m_in.open(file, std::ios::binary);
        return m_in ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    }

    // Trims the piece to what gcount reports, so the end of the file is an empty piece, not an
    // error; only a bad stream fails. A 150000-byte file gives 65536, 65536 and 18928 bytes, then
    // an empty piece.
    DWORD Next(std::vector<std::uint8_t>& piece) override {
        piece.resize(filewire::kChunkBytes);
        m_in.read(reinterpret_cast<char*>(piece.data()), static_cast<std::streamsize>(piece.size()));
        piece.resize(static_cast<std::size_t>(m_in.gcount()));
        return m_in.bad() ? ERROR_READ_FAULT : ERROR_SUCCESS;
    }

private:
    std::ifstream m_in;
};

class RemoteSource : public Source {
public:
    // The request is filled once and reused for every piece; only its proof and offset change
    // later. The first fetch also brings the size and the execute flag, which stays false when no
    // reply arrived.
    DWORD Open(const NtPathParts& unc) {
        m_request.share = unc.share;
        m_request.path = unc.components;
        m_request.maxBytes = filewire::kChunkBytes;
        DWORD status = Connect(unc, m_connection, m_request.proof);
        if (status == ERROR_SUCCESS) {
            status = Fetch(); // the first piece also tells whether the file is there and may be run
        }
        m_executable = m_reply.executable;
        return status;
    }

    // The piece Open fetched is handed out first, with no call. For 150000 bytes: Open fetches
    // 65536, the next two calls fetch 65536 and 18928, and the fourth finds offset 150000 at the
    // size and returns an empty piece. For an empty file, the first call hands out the empty piece
    // Open fetched.
    DWORD Next(std::vector<std::uint8_t>& piece) override {
        if (!m_fetched) {
            if (m_request.offset >= m_reply.size) {
                piece.clear();
                return ERROR_SUCCESS;
            }
            // A challenge answers one call: each piece needs a fresh proof.
            DWORD status = FromTransport(static_cast<DWORD>(m_connection.Prove(m_request.proof)));
            if (status == ERROR_SUCCESS) {
                status = Fetch();
            }
            if (status != ERROR_SUCCESS) {
                return status;
            }
        }
        m_fetched = false;
        piece = std::move(m_reply.data);
        return ERROR_SUCCESS;
    }

private:
    // CopyFileW stops at an empty piece, so without the shrink check a short copy would be
    // committed. The offset advances only on success.
    DWORD Fetch() {
        DWORD status = FromTransport(
            static_cast<DWORD>(m_connection.Call(FileInterface(), filewire::kRead, m_request, m_reply)));
        if (status == ERROR_SUCCESS) {
            status = m_reply.status;
        }
        if (status == ERROR_SUCCESS && m_reply.data.empty() && m_request.offset < m_reply.size) {
            status = ERROR_READ_FAULT; // the file shrank while it was copied
        }
        if (status == ERROR_SUCCESS) {
            m_request.offset += m_reply.data.size();
            m_fetched = true;
        }
        return status;
    }

    NodeConnection m_connection;
    filewire::ReadRequest m_request;
    filewire::ReadReply m_reply;
    bool m_fetched = false; // m_reply holds a piece Next has not given out yet
};

// Where a copy's bytes go; nothing appears at the destination before Commit.
class Destination {
public:
    virtual ~Destination() = default;
    virtual DWORD Write(const std::vector<std::uint8_t>& piece) = 0;
    virtual DWORD Commit() = 0;
};

// Writes into a hidden file in the destination's own folder and renames it over the destination in
// Commit, so the destination is untouched until the copy is whole.
class LocalDestination : public Destination {
public:
    // Removes the temporary of a copy that never committed. A successful Commit clears
    // m_temporary, so the new file stays.
    ~LocalDestination() override {
        if (!m_temporary.empty()) {
            std::error_code error;
            fs::remove(m_temporary, error);
        }
    }

    // The symlink_status check makes even a dangling link count as existing. For /x/a.txt the
    // temporary is /x/.~a.txt.copy; trunc drops what an earlier failed copy left in it.
    DWORD Open(const fs::path& file, bool failIfExists, bool executable) {
        std::error_code error;
        if (!fs::is_directory(file.parent_path(), error)) {
            return ERROR_PATH_NOT_FOUND;
        }
        if (fs::is_directory(file, error)) {
            return ERROR_ACCESS_DENIED;
        }
        if (failIfExists && fs::exists(fs::symlink_status(file, error))) {
            return ERROR_FILE_EXISTS;
        }
        m_file = file;
        m_failIfExists = failIfExists;
        m_executable = executable;
        m_temporary = file.parent_path() / (".~" + file.filename().string() + ".copy");
        m_out.open(m_temporary, std::ios::binary | std::ios::trunc);
        return m_out ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    }

    DWORD Write(const std::vector<std::uint8_t>& piece) override {
        m_out.write(reinterpret_cast<const char*>(piece.data()), static_cast<std::streamsize>(piece.size()));
        return m_out ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
    }

    // Closing flushes, so fail() after close catches late write errors. failIfExists is checked
    // again because an entry may have appeared since Open. Only the rename's outcome decides the
    // result: the error_code overloads clear the code on success.
    DWORD Commit() override {
        m_out.close();
        std::error_code error;
        if (m_out.fail()) {
            return ERROR_WRITE_FAULT;
        }
        if (m_failIfExists && fs::exists(fs::symlink_status(m_file, error))) {
            return ERROR_FILE_EXISTS;
        }
        fs::permissions(m_temporary, m_executable ? fs::perms(0755) : fs::perms(0644), error);
        fs::rename(m_temporary, m_file, error);
        if (error) {
            return ERROR_ACCESS_DENIED;
        }
        m_temporary.clear();
        return ERROR_SUCCESS;
    }

private:
    fs::path m_file;
    fs::path m_temporary;
    bool m_failIfExists = false;
    bool m_executable = false;
    std::ofstream m_out;
};

// m_transfer is the node's id for the open copy, 0 when none is open. Writes and the end carry
// only that id, no proof.
class RemoteDestination : public Destination {
public:
    ~RemoteDestination() override {
        if (m_transfer != 0) {
            filewire::EndWriteRequest abandon{m_transfer, false};
            platform::wire::StatusReply ignored;
            // A failed abandon leaves nothing to do: the node drops a transfer left idle.
            static_cast<void>(m_connection.Call(FileInterface(), filewire::kEndWrite, abandon, ignored));
        }
    }

    // The id is kept only when both the call and the node accept. A transport status takes
    // precedence over the reply's.
    DWORD Open(const NtPathParts& unc, bool failIfExists, bool executable) {
        filewire::BeginWriteRequest request;
        request.share = unc.share;
        request.path = unc.components;
        request.failIfExists = failIfExists;
        request.executable = executable;
        DWORD status = Connect(unc, m_connection, request.proof);
        filewire::BeginWriteReply reply;
        if (status == ERROR_SUCCESS) {
            status = FromTransport(static_cast<DWORD>(
                m_connection.Call(FileInterface(), filewire::kBeginWrite, request, reply)));
        }
        if (status == ERROR_SUCCESS && reply.status == ERROR_SUCCESS) {
            m_transfer = reply.transfer;
        }
        return status != ERROR_SUCCESS ? status : reply.status;
    }

    // Each piece goes to the running offset, which advances only when the node accepts it. After
    // two 65536-byte pieces the next one goes to offset 131072.
    DWORD Write(const std::vector<std::uint8_t>& piece) override {
        filewire::WriteRequest request{m_transfer, m_offset, piece};
        return WriteStatus(m_connection.Call(FileInterface(), filewire::kWrite, request, m_reply),
                           piece.size());
    }

    DWORD Commit() override {
        filewire::EndWriteRequest request{m_transfer, true};
        DWORD status =
            WriteStatus(m_connection.Call(FileInterface(), filewire::kEndWrite, request, m_reply), 0);
        // Clearing the id stops the destructor from sending an abandon after this end.
        m_transfer = 0; // ended, whatever the answer
        return status;
    }

private:
    DWORD WriteStatus(RPC_STATUS call, std::size_t written) {
        DWORD status = FromTransport(static_cast<DWORD>(call));
        if (status == ERROR_SUCCESS) {
            status = m_reply.status;
        }
        if (status == ERROR_SUCCESS) {
            m_offset += written;
        }
        return status;
    }

    NodeConnection m_connection;
    std::uint64_t m_transfer = 0;
    std::uint64_t m_offset = 0;
    platform::wire::StatusReply m_reply;
};

// `source` is set even when its Open fails; CopyFileW then never reads from it.
DWORD OpenSource(std::u16string_view path, std::unique_ptr<Source>& source) {
    NtPathParts parts;
    fs::path file;
    if (DWORD status = LocalFile(path, parts, file); status != ERROR_SUCCESS) {
        return status;
    }
    DWORD status = ERROR_SUCCESS;
    if (parts.kind == NtPathParts::Kind::Unc) {
        auto remote = std::make_unique<RemoteSource>();
        status = remote->Open(parts);
        source = std::move(remote);
    } else {
        auto local = std::make_unique<LocalSource>();
        status = local->Open(file);
        source = std::move(local);
    }
    return status;
}

// A UNC path goes to the node even with no components. A local drive's root is refused before any
// file is created.
DWORD OpenDestination(std::u16string_view path, bool failIfExists, bool executable,
                      std::unique_ptr<Destination>& destination) {
    NtPathParts parts;
    fs::path file;
    DWORD status = LocalFile(path, parts, file);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    if (parts.kind == NtPathParts::Kind::Unc) {
        auto remote = std::make_unique<RemoteDestination>();
        status = remote->Open(parts, failIfExists, executable);
        destination = std::move(remote);
    } else if (parts.components.empty()) {
        status = ERROR_ACCESS_DENIED; // a drive's root is not a file
    } else {
        auto local = std::make_unique<LocalDestination>();
        status = local->Open(file, failIfExists, executable);
        destination = std::move(local);
    }
    return status;
}

// Only stored; the exchange hands each caller the mode it replaced.
std::atomic<UINT> g_errorMode{0};

} // namespace

// The loop ends at the first error or empty piece, and Commit runs only when every piece was
// written. On a failure the unique_ptr destructors remove the local temporary or abandon the
// remote transfer.
BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists) {
    if (existingFileName == nullptr || newFileName == nullptr) {
        return platform::Fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    std::unique_ptr<Source> source;
    DWORD status = OpenSource(platform::WideView(existingFileName), source);
    std::unique_ptr<Destination> destination;
    if (status == ERROR_SUCCESS) {
        status = OpenDestination(platform::WideView(newFileName), failIfExists != FALSE, source->Executable(),
                                 destination);
    }
    std::vector<std::uint8_t> piece;
    while (status == ERROR_SUCCESS) {
        status = source->Next(piece);
        if (status != ERROR_SUCCESS || piece.empty()) {
            break;
        }
        status = destination->Write(piece);
    }
    if (status == ERROR_SUCCESS) {
        status = destination->Commit();
    }
    return status == ERROR_SUCCESS ? TRUE : platform::Fail(status, FALSE);
}

// A symbolic link itself is removed, never its target. A folder is refused with
// ERROR_ACCESS_DENIED. A missing entry gives ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND,
// depending on whether its folder exists.
BOOL DeleteFileW(LPCWSTR fileName) {
    if (fileName == nullptr) {
        return platform::Fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    NtPathParts parts;
    fs::path file;
    DWORD status = LocalFile(platform::WideView(fileName), parts, file);
    if (status == ERROR_SUCCESS && parts.kind == NtPathParts::Kind::Unc) {
        filewire::PathRequest request;
        request.share = parts.share;
        request.path = parts.components;
        platform::wire::StatusReply reply;
        status = FromTransport(platform::lab::CallAsThisProcess(parts.server, FileInterface(),
                                                                filewire::kDelete, request, reply));
        status = status != ERROR_SUCCESS ? status : reply.status;
    } else if (status == ERROR_SUCCESS) {
        std::error_code error;
        fs::file_status found = fs::symlink_status(file, error);
        if (!fs::exists(found)) {
            status =
                fs::is_directory(file.parent_path(), error) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
        } else if (fs::is_directory(found) || !fs::remove(file, error)) {
            status = ERROR_ACCESS_DENIED;
        }
    }
    return status == ERROR_SUCCESS ? TRUE : platform::Fail(status, FALSE);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
    if (module != nullptr) {
        return platform::Fail(ERROR_MOD_NOT_FOUND, 0);
    }
    std::error_code error;
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        return platform::Fail(ERROR_FILE_NOT_FOUND, 0);
    }
    std::u16string path = platform::DriveMap::ForThisProcess().ToNt(program);
    if (fileName == nullptr || size == 0) {
        return platform::Fail(ERROR_INSUFFICIENT_BUFFER, 0);
    }
    std::size_t copied = std::min<std::size_t>(path.size(), size - 1);
    std::copy_n(path.begin(), copied, fileName);
    fileName[copied] = u'\0';
    if (copied < path.size()) {
        return platform::Fail(ERROR_INSUFFICIENT_BUFFER, size);
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(copied);
}

UINT SetErrorMode(UINT mode) {
    return g_errorMode.exchange(mode);
}
