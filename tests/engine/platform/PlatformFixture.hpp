/*
 * Gives a test its own data and stream folders on disk and points the engine's paths at them.
 * SetUp must run before paths are used, and TearDown clears the paths and the write fault before
 * deleting the folders.
 */
#pragma once
// A fresh persistent folder and streaming folder per test, removed afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "engine/platform/FileSystem.hpp"
#include "engine/platform/Paths.hpp"

class PlatformFolders : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id separates test programs running at once, and the counter separates tests
        // within one.
        static std::atomic<int> counter{0};
        base_ = std::filesystem::temp_directory_path() /
                ("engine_platform_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(base_ / "data");
        std::filesystem::create_directories(base_ / "stream");
        data_ = (base_ / "data").string();
        stream_ = (base_ / "stream").string();
        engine::Paths::setPersistentDataPath(data_);
        engine::Paths::setStreamingAssetsPath(stream_);
    }
    void TearDown() override {
        engine::FileSystem::setWriteFaultForTests({});
        engine::Paths::setPersistentDataPath({});
        engine::Paths::setStreamingAssetsPath({});
        // With an error code, remove_all reports failure without throwing, so clean-up cannot
        // break the test.
        std::error_code ec;
        std::filesystem::remove_all(base_, ec);
    }
    // Writes a file directly, bypassing the engine.
    void plant(const std::string& full, const std::string& content) {
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        FILE* f = std::fopen(full.c_str(), "wb");
        // A failed assertion returns from plant only; the calling test continues.
        ASSERT_NE(f, nullptr);
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    std::filesystem::path base_;
    std::string data_, stream_;
};
