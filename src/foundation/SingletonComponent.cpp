/*
 * Turns a type's compiler name into a dotted one, keeping the raw name if demangling fails.
 */
#include "foundation/SingletonComponent.hpp"

#include <cxxabi.h>

#include <cstdlib>

namespace foundation_detail {

std::string dottedTypeName(const std::type_info& type) {
    int status = 0;
    char* d = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && d ? d : type.name();
    // The demangler returns a malloc'd buffer; freeing null is harmless.
    std::free(d);
    for (size_t p; (p = name.find("::")) != std::string::npos;) name.replace(p, 2, ".");
    return name;
}

}  // namespace foundation_detail
