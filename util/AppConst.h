// Static configuration of the shell: build switches, the build version,
// values learned from the version file, update-server addresses and the
// game-server host and port that the hot-fix code sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace GameWork {

class AppConst {
public:
    static inline bool OpenDebugTools = false;
    static inline bool DebugMode = false;
    static inline bool UpdateMode = false;
    static inline bool SubpackageMode = false;

    static constexpr int TimerInterval = 1;
    static constexpr int GameFrameRate = 60;
    static constexpr const char* AppName = "norhaven";
    static constexpr const char* AppPrefix = "norhaven_";
    static constexpr const char* ExtName = ".unity3d";
    static constexpr const char* AssetDir = "StreamingAssets";
    static constexpr int AppVersion = 20200711;

    static inline std::string UserId;
    static inline int SocketPort = 0;
    static inline std::string SocketAddress;
    static inline std::string version = "v1.0.0";
    static inline int AppState = 0;
    static inline int WebResState = 0;
    static inline int ServerAppVersion = 0;
    static inline std::string UpdateAppAddress;
    static inline int SeverResVersion = 0;

    // Update-server base address (scheme, host and port, ending in "/"): a setting.
    static inline std::string UpdateServerAddress = "http://127.0.0.1:8080/";
    // Address of the public IP-echo service: a setting.
    static inline std::string IpEchoServerAddress;
    // Ed25519 public key (PEM or hex) that signs the resource lists and the version file; empty: nothing is signed.
    static inline std::string ResourcePublicKey;
    // Most bytes a resource list, a signature or the version file may have: a setting.
    static constexpr uint64_t DefaultMaxListBytes = 64ull << 20;
    static inline uint64_t MaxListBytes = DefaultMaxListBytes;
    // Memory that undelivered socket events may hold before the socket stops
    // reading until delivery catches up (bytes): a setting.
    static constexpr size_t DefaultSocketQueueLimit = size_t{64} << 20;
    static inline size_t SocketQueueLimit = DefaultSocketQueueLimit;
    // Loopback port of the remote debugger in development mode; 0: none.
    static constexpr int DefaultDebuggerPort = 56000;
    static inline int DebuggerPort = DefaultDebuggerPort;

    static std::string FrameworkRoot();
    static std::string WebUrl();
    static std::string ServerVersionAddress();
    static std::string Platform();

    // Back to the build's defaults (a new run in the same process).
    static void ResetDefaults();
};

}  // namespace GameWork
