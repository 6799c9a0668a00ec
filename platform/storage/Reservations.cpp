/*
 * Keeps each shared disk's reservation holder in a file named after the disk inside the fabric
 * state folder, so every process of the lab sees one holder per disk. Each request opens the file
 * and locks it exclusively with flock through LockedHolderFile. It then reads the holder (an empty
 * file means no holder), lets a per-request decision pick the status and any new holder, writes
 * that holder, and releases the lock when the file object is destroyed. A disk's fault flags are
 * checked before any file is touched.
 */
#include "platform/storage/Reservations.h"

#include "platform/files/UniqueFd.h"
#include "platform/win32/WinError.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

namespace platform::storage {
namespace {

constexpr std::size_t kMaxHolderName = 256;

// One disk's reservation file, open and locked exclusively for as long as it lives; the lock
// goes with the descriptor.
class LockedHolderFile {
public:
    LockedHolderFile(const std::filesystem::path& folder, const std::string& disk) {
        if (folder.empty()) {
            return; // no lab: no state to keep
        }
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        std::filesystem::path file = folder / disk;
        // If opening or locking fails, the descriptor is left invalid, and ChangeHolder reports
        // ERROR_IO_DEVICE; an empty folder gives the same result.
        m_fd.Reset(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
        if (!m_fd.Valid()) {
            return;
        }
        int locked = -1;
        do {
            // The wait blocks until any other process holding the lock lets go, and is retried
            // when a signal interrupts it.
            locked = ::flock(m_fd.Get(), LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            m_fd.Reset();
        }
    }

    bool Valid() const { return m_fd.Valid(); }

    bool Read(std::string& holder) const {
        char buffer[kMaxHolderName];
        // Reads at most 256 bytes from offset 0; whatever comes back is the holder's name.
        ssize_t got = ::pread(m_fd.Get(), buffer, sizeof(buffer), 0);
        if (got < 0) {
            return false;
        }
        holder.assign(buffer, static_cast<std::size_t>(got));
        return true;
    }

    bool Write(std::string_view holder) const {
        // Truncating first keeps a shorter holder from inheriting the tail of a longer one. An
        // empty holder is written by truncation alone, which leaves the disk free.
        if (holder.size() > kMaxHolderName || ::ftruncate(m_fd.Get(), 0) != 0) {
            return false;
        }
        return holder.empty() ||
               ::pwrite(m_fd.Get(), holder.data(), holder.size(), 0) == static_cast<ssize_t>(holder.size());
    }

private:
    platform::UniqueFd m_fd;
};

// What a request makes of a disk's holder: its status, and the holder to write (nullopt: the
// holder stays).
struct HolderChange {
    DWORD status = ERROR_SUCCESS;
    std::optional<std::string> holder;
};

// Reads the disk's holder and writes what `decide` makes of it, all under the file's lock.
DWORD ChangeHolder(const std::filesystem::path& folder, const FabricDiskDef& disk,
                   const std::function<HolderChange(const std::string&)>& decide) {
    LockedHolderFile file(folder, disk.name);
    std::string holder;
    if (!file.Valid() || !file.Read(holder)) {
        return ERROR_IO_DEVICE;
    }
    HolderChange change = decide(holder);
    if (change.holder && !file.Write(*change.holder)) {
        return ERROR_IO_DEVICE;
    }
    return change.status;
}

} // namespace

DWORD ReservationTable::Reserve(const FabricDiskDef& disk, std::string_view initiator) const {
    if (disk.vanished) {
        return ERROR_NOT_READY;
    }
    if (disk.ignoresReservations) {
        return ERROR_SUCCESS;
    }
    // A free disk goes to the initiator and is written. A disk the same initiator already holds
    // succeeds with no write. A disk held by anyone else returns ERROR_BUSY and stays as it is.
    return ChangeHolder(m_folder, disk, [&](const std::string& holder) -> HolderChange {
        if (holder.empty()) {
            return {ERROR_SUCCESS, std::string(initiator)};
        }
        return {holder == initiator ? ERROR_SUCCESS : ERROR_BUSY, std::nullopt};
    });
}

DWORD ReservationTable::Release(const FabricDiskDef& disk, std::string_view initiator) const {
    if (disk.vanished) {
        return ERROR_NOT_READY;
    }
    if (disk.ignoresReservations) {
        return ERROR_SUCCESS;
    }
    // A release by another initiator than the holder changes nothing and succeeds.
    return ChangeHolder(m_folder, disk, [&](const std::string& holder) -> HolderChange {
        return {ERROR_SUCCESS, holder == initiator ? std::optional<std::string>("") : std::nullopt};
    });
}

DWORD ReservationTable::Reset(const FabricDiskDef& disk) const {
    if (disk.vanished) {
        return ERROR_NOT_READY;
    }
    if (disk.resetFails) {
        return ERROR_IO_DEVICE;
    }
    // Clears the holder whoever it is, unlike Release. With resetFails set, the call returns
    // before the file is opened.
    return ChangeHolder(m_folder, disk, [](const std::string&) -> HolderChange {
        return {ERROR_SUCCESS, ""};
    });
}

DWORD ReservationTable::Holder(const FabricDiskDef& disk, std::string& holder) const {
    holder.clear();
    if (disk.vanished) {
        return ERROR_NOT_READY;
    }
    // Read-only: the decision returns no holder, so nothing is written. The out-parameter is
    // cleared first, so it is empty on every failure.
    return ChangeHolder(m_folder, disk, [&](const std::string& current) -> HolderChange {
        holder = current;
        return {};
    });
}

} // namespace platform::storage
