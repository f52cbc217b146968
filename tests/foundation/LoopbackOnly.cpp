// No test of this folder may send a request off this machine: the HTTP layer refuses other hosts.
#include "engine/platform/Http.hpp"

[[maybe_unused]] static const bool kLoopbackOnly = (engine::Http::setLoopbackOnly(true), true);
