#pragma once
// Network reachability as the app sees it. The desktop reports the local network; tests and the
// headless driver set what they need.
#include <atomic>

namespace engine {

enum class NetworkReachability { NotReachable, ViaCarrier, ViaLocalArea };

namespace Reachability {
namespace detail {
inline std::atomic<NetworkReachability>& value() {
    static std::atomic<NetworkReachability> v{NetworkReachability::ViaLocalArea};
    return v;
}
}  // namespace detail
inline NetworkReachability status() { return detail::value().load(); }
inline void set(NetworkReachability r) { detail::value().store(r); }
inline bool reachable() { return status() != NetworkReachability::NotReachable; }
}  // namespace Reachability

}  // namespace engine
