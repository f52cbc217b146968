/*
 * Constructing the object builds a directory tree under the system's temporary folder and points
 * the engine's paths into it; destroying it clears those paths and deletes the tree. The paths
 * belong to the whole process, so a second live object would redirect the first one's.
 */
#pragma once
// A fresh persistent data folder and streaming folder for one test, removed afterwards.
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/Paths.hpp"

struct TempFolders {
    std::filesystem::path root;
    std::filesystem::path data;
    std::filesystem::path content;
    explicit TempFolders(const std::string& name) {
        // The process id separates test processes running side by side, the counter separates
        // objects with the same name.
        static int counter = 0;
        root = std::filesystem::temp_directory_path() /
               (name + "_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::remove_all(root);
        data = root / "data";
        content = root / "content";
        std::filesystem::create_directories(data);
        std::filesystem::create_directories(content / "streaming");
        engine::Paths::setPersistentDataPath(data.string());
        engine::Paths::setStreamingAssetsPath((content / "streaming").string());
    }
    ~TempFolders() {
        engine::Paths::setPersistentDataPath("");
        engine::Paths::setStreamingAssetsPath("");
        // With an error_code a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    static void write(const std::filesystem::path& p, const std::string& text) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
};
