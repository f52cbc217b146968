/*
 * Gives the list tests a base fixture that puts a fake thumbnail source and fake list services in
 * place of the real ones, plus helpers that build atlases, picture files and UI objects. Thumbnail
 * reads wait in the fake source until a test releases them, so a test decides when and in which
 * order results arrive. Service calls become lines of text that tests compare by content and
 * order. Both fakes are members of the fixture, so they are installed in SetUp and removed in
 * TearDown before they are destroyed.
 */
#pragma once
// Small list panels built in code (a few tabs and buttons, 64-pixel atlases), a thumbnail source whose
// reads the test completes in any order, recording list services, and tiny PNGs written by the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/WorkerPool.hpp"
#include "engine/image/Png.hpp"
#include "engine/platform/Preferences.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteAtlas.hpp"
#include "engine/render/Texture.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/ScrollSnap.hpp"
#include "foundation/HandOver.hpp"
#include "foundation/dialogs/AppDataHandler.hpp"
#include "navigation/lists/ListServices.hpp"
#include "navigation/lists/ThumbnailSource.hpp"
#include "support/EngineTest.hpp"
#include "support/TempFolders.hpp"

namespace lists_test {

// Holds each read back with its callback instead of doing it. The file is read for real only when
// a test releases it.
struct FakeSource : IThumbnailSource {
    struct Pending {
        std::string path;
        int w, h;
        engine::CancellationToken token;
        std::function<void(ThumbnailRead)> done;
    };
    // Reads not yet completed, oldest first.
    std::vector<Pending> pending;
    // Paths of the reads asked for, in order; releasing a read does not remove its path.
    std::vector<std::string> reads;
    // Reads complete at once (on the next call to complete, in order) when true.
    void Read(const std::string& path, int w, int h, engine::CancellationToken token,
              std::function<void(ThumbnailRead)> done) override {
        reads.push_back(path);
        pending.push_back({path, w, h, token, std::move(done)});
    }
    // Completes the read of a file whose path ends with the text (the real read of the file).
    bool release(const std::string& pathEnd) {
        // The oldest read that matches is the one completed, so two reads of the same file finish
        // in the order they were asked for. The size check comes first because the subtraction
        // would wrap around for a path shorter than the text.
        for (size_t i = 0; i < pending.size(); ++i) {
            const std::string& p = pending[i].path;
            if (p.size() >= pathEnd.size() &&
                p.compare(p.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0) {
                // The entry is moved out and erased before its callback runs, because the callback
                // may ask for another read and so change the vector. After this move pathEnd must
                // not be used: releaseAll passes the entry's own path.
                Pending r = std::move(pending[i]);
                pending.erase(pending.begin() + static_cast<long>(i));
                ThumbnailRead out;
                // A cancelled read does not touch the file, but its callback is still called, with
                // the Cancelled status.
                if (r.token.isCancelled())
                    out.status = ThumbnailRead::Status::Cancelled;
                else
                    out = ThumbnailSources::readNow(r.path, r.w, r.h, r.token);
                r.done(std::move(out));
                return true;
            }
        }
        return false;
    }
    // Also completes reads that callbacks add meanwhile, since it runs until nothing is pending.
    // It would not end if each callback asked for a new read.
    void releaseAll() {
        while (!pending.empty()) release(pending.front().path);
    }
};

// Scenes and sounds are recorded as the integer value of their enum, for example "switch 3" or
// "sound 2", so renumbering those enums changes the expected lines.
struct FakeServices : IListServices {
    std::vector<std::string> calls;
    bool adsOff = false;
    void SwitchScene(GameScenes s) override {
        calls.push_back("switch " + std::to_string(static_cast<int>(s)));
    }
    // An asked-for interstitial adds " ad", so a test that expects exactly "switchWait 4" also
    // checks that none was asked for.
    void SwitchSceneAndWait(GameScenes s, bool interstitial) override {
        calls.push_back("switchWait " + std::to_string(static_cast<int>(s)) + (interstitial ? " ad" : ""));
    }
    void RevealScene() override { calls.push_back("reveal"); }
    void PlaySound(CommonSound s) override {
        calls.push_back("sound " + std::to_string(static_cast<int>(s)));
    }
    // Parameters follow the name in the order given, as in "event back_button
    // from_screen=sub_selection_screen".
    void LogEvent(const std::string& n, const std::vector<std::pair<std::string, std::string>>& p) override {
        std::string line = "event " + n;
        for (auto& [k, v] : p) line += " " + k + "=" + v;
        calls.push_back(line);
    }
    std::string CleanObjectName(const std::string& n) override { return n; }
    bool AreAdsSwitchedOff() override { return adsOff; }
    // Counts by prefix, so count("switch") covers the "switchWait" lines too.
    int count(const std::string& prefix) const {
        int c = 0;
        for (auto& s : calls)
            if (s.rfind(prefix, 0) == 0) ++c;
        return c;
    }
    // Needs the whole line to match, unlike count.
    bool has(const std::string& line) const {
        return std::find(calls.begin(), calls.end(), line) != calls.end();
    }
};

// A 64-pixel atlas of a category with sprites "<category>_1" .. "<category>_<count>", each one colour.
inline std::shared_ptr<engine::SpriteAtlas> atlas(const std::string& category, int count) {
    // One texture holds the sprites side by side. With i = 2 the sprite starts at x = 128 and is
    // named "<category>_3". The cells share one colour, so tests tell them apart by name.
    auto tex = engine::Texture::create(
        engine::Picture(64 * count, 64, engine::PixelFormat::RGBA8, {200, 200, 200, 255}), category);
    std::vector<std::shared_ptr<engine::Sprite>> sprites;
    for (int i = 0; i < count; ++i)
        sprites.push_back(engine::Sprite::create(tex, engine::Rect{64.f * i, 0, 64, 64}, {0.5f, 0.5f}, 100.f,
                                                 category + "_" + std::to_string(i + 1)));
    return std::make_shared<engine::SpriteAtlas>(category, tex, sprites);
}

inline void writePng(const std::filesystem::path& p, int w, int h, engine::Color32 c) {
    // The folders are created first, so a test can write to a nested path that does not exist yet.
    std::filesystem::create_directories(p.parent_path());
    engine::writePngFile(p.string(), engine::Picture(w, h, engine::PixelFormat::RGBA8, c));
}
inline void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// The name of the sprite an image shows ("" when none).
inline std::string spriteOf(const engine::Object* slot) {
    // A null slot, a slot without an image and an image without a sprite all give "", so a failed
    // comparison does not tell which it was.
    if (!slot) return "";
    auto* img = slot->getComponent<engine::Image>();
    return img && img->getSprite() ? img->getSprite()->name() : "";
}

inline engine::Object* uiObject(const std::string& name, engine::Transform* parent, engine::Vec2 size) {
    engine::Object* o = engine::Object::create(name, parent);
    // A new object does not start with a RectTransform, so its transform is replaced before a size
    // can be set.
    auto* r =
        static_cast<engine::RectTransform*>(o->replaceTransform(std::make_unique<engine::RectTransform>()));
    r->setSizeDelta(size);
    return o;
}

class ListTest : public EngineTest {
  protected:
    std::unique_ptr<TempFolders> folders;
    FakeSource source;
    FakeServices services;
    engine::log::Capture logs;

    // The fakes are installed before a test body creates any panel, so reads and service calls
    // made while a panel opens already reach them.
    void SetUp() override {
        EngineTest::SetUp();
        engine::Screen::setSize(800, 600);
        folders = std::make_unique<TempFolders>("lists");
        engine::Preferences::reload();
        engine::WorkerPool::shared().setDeterministic(true);
        ThumbnailSources::install(&source);
        ListServices::install(&services);
        hand_over::Reset();
    }
    void TearDown() override {
        // The engine is reset while the fakes are still installed, so whatever objects do as they
        // go away still has somewhere to go. Only then are the pointers to the fixture's members
        // cleared.
        engine::resetAll();
        ThumbnailSources::install(nullptr);
        ListServices::install(nullptr);
        engine::Preferences::deleteAll();
        folders.reset();
        EngineTest::TearDown();
    }
    // Usable only between SetUp and TearDown, since folders is null outside them.
    std::filesystem::path data() const { return folders->data; }
};

}  // namespace lists_test
