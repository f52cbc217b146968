#pragma once
// Shared by the fuzz targets: silence the log once, and a scratch file for readers that take a path.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/Log.hpp"

namespace fuzz {

inline void quiet() {
    static bool once = [] {
        engine::log::setStderrLevel(static_cast<engine::LogLevel>(4));  // above every level: silent
        return true;
    }();
    (void)once;
}

// A folder of this process for files the reader under test opens by name.
inline std::filesystem::path scratch() {
    static std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

inline void writeFile(const std::filesystem::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fuzz
