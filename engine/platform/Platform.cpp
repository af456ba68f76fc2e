/*
 * Holds the table of platform profiles with lookups by value and by name, and works out network
 * reachability from the local interfaces or from a given name.
 */
#include "engine/platform/Platform.h"

#include <ifaddrs.h>
#include <net/if.h>

namespace engine {

namespace {
// The order matters: of() falls back to index 6, the Linux player, so a row inserted before it
// would change the fallback. names() lists the rows in this order as well.
const PlatformProfile kProfiles[] = {
    {RuntimePlatform::Android, "android", true, false},
    {RuntimePlatform::IPhonePlayer, "ios", true, false},
    {RuntimePlatform::WindowsPlayer, "windows", false, false},
    {RuntimePlatform::OSXPlayer, "macos", false, false},
    {RuntimePlatform::WindowsEditor, "windows-editor", false, true},
    {RuntimePlatform::OSXEditor, "macos-editor", false, true},
    {RuntimePlatform::LinuxPlayer, "linux", false, false},
};
}  // namespace

PlatformProfile PlatformProfile::of(RuntimePlatform platform) {
    for (const auto& p : kProfiles)
        if (p.platform == platform) return p;
    return kProfiles[6];
}

// The match is exact and case-sensitive: "linux" is found, "Linux" gives nullopt.
std::optional<PlatformProfile> PlatformProfile::byName(const std::string& name) {
    for (const auto& p : kProfiles)
        if (p.name == name) return p;
    return std::nullopt;
}

std::vector<std::string> PlatformProfile::names() {
    std::vector<std::string> out;
    for (const auto& p : kProfiles) out.push_back(p.name);
    return out;
}

// Takes one interface that is up, has an address and is not loopback as proof of a network; no
// outside host is contacted. The carrier value is not reported here, only through
// reachabilityByName.
NetworkReachability detectReachability() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool found = false;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP)) continue;
        found = true;
        // Leaves the loop instead of returning, so that the list is still freed below.
        break;
    }
    freeifaddrs(list);
    return found ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

std::optional<NetworkReachability> reachabilityByName(const std::string& name) {
    if (name == "wifi" || name == "lan") return NetworkReachability::ReachableViaLocalAreaNetwork;
    if (name == "mobile") return NetworkReachability::ReachableViaCarrierDataNetwork;
    if (name == "none") return NetworkReachability::NotReachable;
    return std::nullopt;
}

}  // namespace engine
