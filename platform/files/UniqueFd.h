#pragma once
// The owner of one of the host's file descriptors (a file, a socket, a pipe, an eventfd): it
// closes the descriptor when it goes, on every path out of a scope. Move-only. Closing keeps
// errno as it was, so that a failure can be reported after the owner has gone.
#include <utility>

namespace platform {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        Reset(other.Release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Reset(); }

    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    // Hands the descriptor over to the caller, who closes it; the owner holds nothing after.
    int Release() { return std::exchange(m_fd, -1); }
    // Closes the descriptor held, if any, and takes `fd`.
    void Reset(int fd = -1);
    // Closes the descriptor now and tells whether that succeeded (errno says why not). For a
    // written file a failed close can be the first sign that the data did not reach the disk.
    bool Close();

private:
    int m_fd = -1;
};

} // namespace platform
