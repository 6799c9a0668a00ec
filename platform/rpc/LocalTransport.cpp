// "ncalrpc": endpoints are Unix-domain sockets in the computer's folder (VTARN_COMPUTER_DIR,
// sub-folder "rpc"), or in a private runtime folder of the user when the process belongs to no
// computer. Endpoint names are plain names (letters, digits, '.', '_', '-'), never paths.
#include "platform/files/UniqueFd.h"
#include "platform/lab/LabEnvironment.h"
#include "platform/rpc/SocketTransports.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>

namespace rpc {
namespace {

constexpr std::size_t kMaxEndpointLength = 64;

std::optional<std::string> EndpointName(std::u16string_view endpoint) {
    // A leading dot is refused, so "." and ".." cannot name the folder or its parent and hidden
    // files cannot be addressed. Only ASCII is allowed, so the narrowing to char below keeps every
    // character: "svc-1.a" passes, "a/b" does not.
    if (endpoint.empty() || endpoint.size() > kMaxEndpointLength || endpoint[0] == u'.') {
        return std::nullopt;
    }
    std::string name;
    for (char16_t c : endpoint) {
        bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                     c == u'.' || c == u'_' || c == u'-';
        if (!plain) {
            return std::nullopt;
        }
        name.push_back(static_cast<char>(c));
    }
    return name;
}

// The folder of this computer's local endpoints, created when missing; nullopt when it cannot be
// made or (in the shared temporary folder) is not a private folder of this user.
std::optional<std::filesystem::path> EndpointFolder() {
    // The folder is the computer's own folder when there is one, otherwise the user's runtime
    // folder, and otherwise a per-user folder in the temporary directory.
    std::filesystem::path folder;
    std::optional<std::filesystem::path> computerFolder = platform::lab::ComputerFolder();
    std::optional<std::string> runtimeDir = platform::lab::EnvironmentValue("XDG_RUNTIME_DIR");
    if (computerFolder) {
        folder = *computerFolder / "rpc";
    } else if (runtimeDir) {
        folder = std::filesystem::path(*runtimeDir) / "tarn-rpc";
    } else {
        folder = std::filesystem::temp_directory_path() / ("tarn-rpc-" + std::to_string(::getuid()));
    }
    std::error_code error;
    // An error from creating the folder is not checked here. The lstat test below decides whether
    // the folder is usable.
    std::filesystem::create_directories(folder, error);
    struct stat info {};
    // lstat does not follow a symbolic link, so a link placed at the folder's path fails the
    // directory test. A folder owned by another user is refused as well.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
        return std::nullopt;
    }
    if (!computerFolder) {
        ::chmod(folder.c_str(), 0700);
    }
    return folder;
}

// The socket address of `name`; false when the path does not fit sun_path.
bool SocketAddress(const std::filesystem::path& path, sockaddr_un& address) {
    // The address is zeroed first, and the length test is strict, so the copied path always ends
    // with a NUL inside sun_path.
    address = {};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    if (text.size() >= sizeof address.sun_path) {
        return false;
    }
    text.copy(address.sun_path, text.size());
    return true;
}

std::string NewEndpointName() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device random;
    std::string name = "LRPC-";
    // The generated name is "LRPC-" plus 16 hex digits, 21 characters in all. That is within
    // kMaxEndpointLength and passes EndpointName.
    for (int i = 0; i < 16; ++i) {
        name.push_back(kHex[random() % 16]);
    }
    return name;
}

// Socket files of this process's listeners; removed when a listener closes or the process exits.
class SocketFiles {
public:
    static SocketFiles& Instance() {
        static SocketFiles* files = new SocketFiles; // used from an exit handler: never destroyed
        return *files;
    }
    void Add(const std::string& path) {
        std::lock_guard lock(m_mutex);
        // The exit handler is registered on the first Add only, so the socket files are cleaned up
        // once however many listeners there are.
        if (!m_exitHandlerInstalled) {
            std::atexit([] { Instance().RemoveAll(); });
            m_exitHandlerInstalled = true;
        }
        m_paths.insert(path);
    }
    void Remove(const std::string& path) {
        std::lock_guard lock(m_mutex);
        // A file is unlinked only while it is tracked, so removing the same path twice does
        // nothing the second time.
        if (m_paths.erase(path) > 0) {
            ::unlink(path.c_str());
        }
    }

private:
    void RemoveAll() {
        std::lock_guard lock(m_mutex);
        for (const std::string& path : m_paths) {
            ::unlink(path.c_str());
        }
        m_paths.clear();
    }

    std::mutex m_mutex;
    std::set<std::string> m_paths;
    bool m_exitHandlerInstalled = false;
};

platform::UniqueFd NewSocket() {
    // The socket is close-on-exec and non-blocking. Connecting is therefore left to ConnectSocket.
    return platform::UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
}

// Whether a server answers at `address` (a socket file left by a process that died does not).
bool Answers(const sockaddr_un& address) {
    // This is true only when a connection to the address succeeds.
    platform::UniqueFd fd = NewSocket();
    return fd.Valid() &&
           ConnectSocket(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == RPC_S_OK &&
           fd.Close();
}

class LocalTransport final : public Transport {
public:
    RPC_STATUS Listen(std::u16string_view endpoint, std::unique_ptr<Listener>& listener) override {
        // An empty endpoint gets a generated name, and the listener is given the name that was
        // chosen.
        std::optional<std::string> name = endpoint.empty() ? NewEndpointName() : EndpointName(endpoint);
        if (!name) {
            return RPC_S_INVALID_ENDPOINT_FORMAT;
        }
        auto folder = EndpointFolder();
        sockaddr_un address;
        if (!folder || !SocketAddress(*folder / *name, address)) {
            return RPC_S_CANT_CREATE_ENDPOINT;
        }
        platform::UniqueFd fd = NewSocket();
        if (!fd.Valid()) {
            return RPC_S_CANT_CREATE_ENDPOINT;
        }
        const sockaddr* socketAddress = reinterpret_cast<const sockaddr*>(&address);
        int bound = ::bind(fd.Get(), socketAddress, sizeof address);
        // An address already in use whose socket file no server answers is treated as left over.
        // It is unlinked and the bind is tried once more. If a live server answers, the endpoint
        // is reported as a duplicate.
        if (bound != 0 && errno == EADDRINUSE && !Answers(address)) {
            ::unlink(address.sun_path);
            bound = ::bind(fd.Get(), socketAddress, sizeof address);
        }
        if (bound != 0) {
            return errno == EADDRINUSE ? RPC_S_DUPLICATE_ENDPOINT : RPC_S_CANT_CREATE_ENDPOINT;
        }
        // When listen fails, the socket is closed and its file removed, so a failed Listen leaves
        // no file behind.
        if (::listen(fd.Get(), SOMAXCONN) != 0) {
            fd.Reset();
            ::unlink(address.sun_path);
            return RPC_S_CANT_CREATE_ENDPOINT;
        }
        std::string path = address.sun_path;
        // The path is tracked before the listener exists. Closing the listener runs the callback
        // that untracks the path and unlinks the file.
        SocketFiles::Instance().Add(path);
        listener = MakeSocketListener(std::move(fd), u"", platform::Utf8ToUtf16(*name).value_or(u""),
                                      [path] { SocketFiles::Instance().Remove(path); });
        return RPC_S_OK;
    }

    // Local endpoints live on this computer only, so the network address and the credentials are
    // not used.
    RPC_STATUS Connect(std::u16string_view, std::u16string_view endpoint, const ClientCredentials&,
                       std::unique_ptr<Connection>& connection) override {
        auto name = EndpointName(endpoint);
        if (!name) {
            return RPC_S_INVALID_ENDPOINT_FORMAT;
        }
        auto folder = EndpointFolder();
        sockaddr_un address;
        if (!folder || !SocketAddress(*folder / *name, address)) {
            // A folder that cannot be made, or a path too long for a socket address, means there
            // is no server to reach.
            return RPC_S_SERVER_UNAVAILABLE;
        }
        platform::UniqueFd fd = NewSocket();
        if (!fd.Valid()) {
            return RPC_S_OUT_OF_RESOURCES;
        }
        RPC_STATUS status =
            ConnectSocket(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
        if (status == RPC_S_OK) {
            connection = MakeSocketConnection(std::move(fd), std::nullopt);
        }
        return status;
    }
};

} // namespace

std::shared_ptr<Transport> MakeLocalTransport() {
    return std::make_shared<LocalTransport>();
}

} // namespace rpc
