/*
 * Text helpers for lab files. TomlQuote makes a TOML basic string from any bytes, and ToHex and
 * ParseHex turn bytes into lowercase hex and back. ReplaceFile writes a file's whole new content
 * to a temporary sibling, syncs and closes it, then renames it over the target, so a reader sees
 * either the old content or all of the new. The functions keep no shared state.
 */
#include "ntsim/lab/TomlText.h"

#include "platform/files/UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ntsim::lab {

std::string TomlQuote(std::string_view text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out = "\"";
    for (char c : text) {
        // Unsigned, so bytes of 0x80 and above compare as large values rather than negative ones
        // and skip the escape.
        unsigned char byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                out += "\\u00";
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

// Two digits a byte, high nibble first: {0x0A, 0xFF} gives "0aff". An empty span gives an empty
// string.
std::string ToHex(std::span<const std::uint8_t> bytes) {
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    }
    return out;
}

// Accepts either case. Bytes collect in a local vector that is moved into `out` only on success,
// so a failed parse leaves `out` untouched. Empty text gives an empty vector and true.
bool ParseHex(std::string_view text, std::vector<std::uint8_t>& out) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    if (text.size() % 2 != 0) {
        return false;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int high = digit(text[i]);
        int low = digit(text[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        // For "3F": 3*16 + 15 = 63.
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    out = std::move(bytes);
    return true;
}

bool ReplaceFile(const std::filesystem::path& file, std::string_view content, std::string& error) {
    std::filesystem::path temporary = file;
    // The process id in the name keeps two processes that replace the same file from writing into
    // one temporary.
    temporary += ".tmp" + std::to_string(::getpid());
    platform::UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd.Valid()) {
        error = temporary.string() + ": " + std::strerror(errno);
        return false;
    }
    std::size_t written = 0;
    // write may take fewer bytes than asked; the loop goes on from where it stopped and retries
    // after EINTR.
    while (written < content.size()) {
        ssize_t n = ::write(fd.Get(), content.data() + written, content.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = temporary.string() + ": " + std::strerror(errno);
            fd.Reset();
            ::unlink(temporary.c_str());
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    // Syncing before the rename puts the new content on disk before the name points at it. A
    // failed sync or close discards the temporary.
    bool synced = ::fsync(fd.Get()) == 0;
    bool closed = fd.Close();
    if (!synced || !closed) {
        error = temporary.string() + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    // rename replaces `file` in one step; when it fails the target keeps its old content.
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        error = file.string() + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace ntsim::lab
