#pragma once
// Cross-promotion lists against a loopback HTTPS file store, on the virtual clock, from an empty
// data folder with a sentinel file beside the storage folder that every test checks survived.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/WorkerPool.hpp"
#include "engine/core/World.hpp"
#include "engine/image/PictureDecode.hpp"
#include "engine/image/Png.hpp"
#include "engine/platform/Http.hpp"
#include "engine/platform/Paths.hpp"
#include "engine/platform/Preferences.hpp"
#include "engine/platform/Reachability.hpp"
#include "services/crosspromo/CrossPromoSettings.hpp"
#include "support/TestHttpsServer.hpp"

namespace promo {

inline std::string png(int w, int h, engine::Color32 c = {200, 40, 40, 255}) {
    auto b = engine::encodePng(engine::Picture(w, h, engine::PixelFormat::RGBA8, c));
    return {b.begin(), b.end()};
}
inline std::string jpeg(int w, int h) {
    auto b = engine::encodeJpeg(engine::Picture(w, h, engine::PixelFormat::RGBA8, {20, 120, 200, 255}));
    return {b.begin(), b.end()};
}
inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
inline void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size())
        s.replace(p, from.size(), to);
}

// The three lists' server paths, as the file store names them.
inline constexpr const char* kIconVersion = "/versionInfo/marvlocoloring-Android.txt";
inline constexpr const char* kIconJson = "/Json/marvlocoloring__Android.json";
inline constexpr const char* kVideoVersion = "/versionInfo/ZibboTv-Farm-MoreApps-Andriod.txt";
inline constexpr const char* kVideoJson = "/Json/ZibboTv-Farm-MoreApps-Andriod.json";
inline constexpr const char* kStoreVersion = "/versionInfo/ZibboStore_%20Cooking_Andriod.txt";
inline constexpr const char* kStoreJson = "/Json/ZibboStore_%20Cooking_Andriod.json";

}  // namespace promo

class PromoTest : public ::testing::Test {
  protected:
    std::filesystem::path root, data, storage;
    TestHttpsServer server;

    void SetUp() override {
        engine::resetAll();
        static int n = 0;
        root = std::filesystem::temp_directory_path() /
               ("promo_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
        std::filesystem::remove_all(root);
        data = root / "data";
        storage = data / "Storage";
        std::filesystem::create_directories(root / "content" / "streaming");
        std::filesystem::create_directories(data);
        engine::Paths::setPersistentDataPath(data.string());
        engine::Paths::setStreamingAssetsPath((root / "content" / "streaming").string());
        std::ofstream(data / "sentinel.txt") << "keep me";
        engine::Preferences::reload();
        engine::WorkerPool::shared().setDeterministic(true);
        engine::Http::setCaFile(TestHttpsServer::caFile());
        engine::Reachability::set(engine::NetworkReachability::ViaLocalArea);
        CrossPromoSettings::get().baseUrl = server.base();
    }
    void TearDown() override {
        engine::Http::abortAll();
        engine::World::get().stepFrames(2, 1.0 / 60.0);
        EXPECT_EQ(promo::readFile(data / "sentinel.txt"), "keep me");
        engine::resetAll();
        engine::Http::setCaFile("");
        engine::Reachability::set(engine::NetworkReachability::ViaLocalArea);
        engine::Paths::setPersistentDataPath("");
        engine::Paths::setStreamingAssetsPath("");
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    void frames(int k = 1) { engine::World::get().stepFrames(k, 1.0 / 60.0); }
    void seconds(double s) { engine::World::get().stepSeconds(s, 60.0); }
    // Steps frames (with a little real time for the server) until cond holds; false after 20 s.
    template <class F>
    bool stepUntil(F cond, double realSeconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!cond()) {
            if (std::chrono::steady_clock::now() > end) return false;
            frames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return true;
    }
    // Steps until no request has been in flight for 30 frames in a row.
    void settle() {
        int quiet = 0;
        stepUntil([&] {
            quiet = engine::Http::inFlight() == 0 ? quiet + 1 : 0;
            return quiet >= 30;
        });
    }

    std::string link(const std::string& target) const { return server.base() + target; }
    bool exists(const std::string& storagePath) const {
        return std::filesystem::exists(storage / storagePath);
    }
    std::vector<std::string> filesIn(const std::string& folder) const {
        std::vector<std::string> out;
        std::error_code ec;
        for (auto& e : std::filesystem::directory_iterator(storage / folder, ec))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    // The icon list: version text, list of entries (links below the server) and 512 x 512 icons.
    void serveIcons(const std::string& version, const std::vector<std::string>& iconTargets) {
        server.setBody(promo::kIconVersion, version);
        std::string json = "{\"moreApps\": [";
        for (size_t i = 0; i < iconTargets.size(); ++i) {
            if (i) json += ",";
            json += "{\"imageLink\": \"" + link(iconTargets[i]) +
                    "\", \"storeLink\": \"https://store.example/app" + std::to_string(i) + "\"}";
            if (!server.route(iconTargets[i])) server.setBody(iconTargets[i], promo::png(512, 512));
        }
        json += "]}";
        server.setBody(promo::kIconJson, json);
    }
    // Starts a handler on a new object as the start-up scene would; it runs at its first frame.
    template <class H>
    H* startHandler() {
        engine::Object* o = engine::Object::create(std::string("Handler"));
        o->markSurvive();
        return o->addComponent<H>();
    }
    // Ends the app's run for a handler: its object goes, the data folder stays.
    void restart(engine::Component* h) {
        engine::destroy(&h->object());
        frames(2);
    }
};
