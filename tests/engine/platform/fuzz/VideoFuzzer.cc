// libFuzzer target for the video player: any bytes, written as a file in the streaming folder and
// opened as a video, must give a prepared player or the error event, never a crash, a leak or a
// read out of bounds; a prepared player plays a few frames.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/Paths.hpp"
#include "engine/platform/VideoPlayer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = [] {
        engine::log::setStderrLevel(static_cast<engine::LogLevel>(4));  // above every level: silent
        auto f = std::filesystem::temp_directory_path() / ("fuzz_video_" + std::to_string(::getpid()));
        std::filesystem::create_directories(f);
        return f;
    }();
    engine::resetAll();
    engine::Paths::setStreamingAssetsPath(folder.string());
    std::ofstream(folder / "input.mp4", std::ios::binary).write(reinterpret_cast<const char*>(data), size);
    auto* player = engine::Object::create("Player")->addComponent<engine::VideoPlayer>();
    bool failed = false;
    player->errorReceived.add([&](engine::VideoPlayer*, const std::string& m) {
        if (m.empty()) std::abort();  // an error always names the file
        failed = true;
    });
    player->url = "input.mp4";
    player->Play();
    engine::World::get().stepFrames(10, 1.0 / 30.0);
    if (!failed && !player->isPrepared()) std::abort();
    engine::resetAll();
    return 0;
}
