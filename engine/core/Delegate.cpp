/*
 * Logs what a listener threw, so Delegate::raise can carry on with the next.
 */
#include "engine/core/Delegate.hpp"

namespace engine::detail {
void reportListenerException(const char* what) noexcept {
    log::error(std::string("An event listener threw: ") + what);
}
}  // namespace engine::detail
