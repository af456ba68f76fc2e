// Platform profiles: the devices and players the shell runs as, chosen at
// start. Each gives its name, mobile and editor flags and where the
// application's data, persistent data and packaged assets live.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class RuntimePlatform { Android, IPhonePlayer, WindowsPlayer, OSXPlayer, WindowsEditor, OSXEditor, LinuxPlayer };

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

struct PlatformProfile {
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    std::string name;  // command-line name, e.g. "android", "linux"
    bool isMobile = false;
    bool isEditor = false;

    static PlatformProfile of(RuntimePlatform platform);
    static std::optional<PlatformProfile> byName(const std::string& name);
    static std::vector<std::string> names();
};

// Reachability from the machine's interfaces: a non-loopback interface that
// is up with an address counts as a local network.
NetworkReachability detectReachability();
std::optional<NetworkReachability> reachabilityByName(const std::string& name);  // wifi|mobile|none

}  // namespace engine
