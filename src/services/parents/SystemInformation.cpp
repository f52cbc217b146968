/*
 * Formats the engine's device values as a plain text block, read afresh on each call and kept
 * nowhere; the blank line at its end sets it off from whatever is appended next.
 */
#include "services/parents/SystemInformation.hpp"

#include "engine/core/TypeRegistry.hpp"
#include "engine/platform/DeviceInfo.hpp"

std::string SystemInformation::GetSystemInfo() {
    const engine::DeviceInfoValues& d = engine::DeviceInfo::get();
    return "~~~~~ SUPPORT INFORMATION ~~~~~\r\nApplication: " + d.productName +
           "\r\nApp Version: " + d.versionName + "\r\nDevice Model: " + d.deviceModel +
           "\r\nArchitecture: " + d.processorType + "\r\nOS: " + d.operatingSystem +
           "\r\nMemory: " + std::to_string(d.systemMemoryMB) + "\r\n~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\r\n\r\n";
}

ENGINE_COMPONENT(SystemInformation, "SystemInformation") {}
