// Damaged or hostile clips: a decoded length over the limit is refused before it is allocated, and a
// clip path from content never leaves the content folder.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioClip.hpp"
#include "engine/core/Log.hpp"
#include "support/EngineTest.hpp"

using namespace engine;

namespace {

// Builds a complete 8-bit mono PCM file: a 44-byte header, then one byte per frame. The buffer is
// filled with 128, the midpoint of unsigned 8-bit audio, so the sound data is silence once the
// header is written over the start.
std::vector<uint8_t> wav8(int rate, size_t frames) {
    std::vector<uint8_t> w(44 + frames, 128);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) w[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    auto put16 = [&](size_t at, uint16_t v) {
        w[at] = static_cast<uint8_t>(v);
        w[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    std::memcpy(w.data(), "RIFF", 4);
    // The RIFF size leaves out the 8 bytes of its own id and size field.
    put32(4, static_cast<uint32_t>(w.size() - 8));
    std::memcpy(w.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, static_cast<uint32_t>(rate));
    // At one byte per frame the byte rate equals the sample rate, and the frame size below is 1.
    put32(28, static_cast<uint32_t>(rate));
    put16(32, 1);
    put16(34, 8);
    std::memcpy(w.data() + 36, "data", 4);
    put32(40, static_cast<uint32_t>(frames));
    return w;
}

class BadClipTest : public EngineTest {
  protected:
    // The content root and the length limit are static settings of AudioClip, so values set by one
    // test would carry over into later tests in the same process.
    void TearDown() override {
        AudioClip::setContentRoot("");
        AudioClip::setMaxDecodedSeconds(0);
        EngineTest::TearDown();
    }
};

TEST_F(BadClipTest, ADecodedLengthOverTheLimitIsRefused) {
    AudioClip::setMaxDecodedSeconds(1.5);
    log::Capture logs;
    auto longClip = wav8(1000, 2000);  // two seconds at the lowest rate: 96,000 frames once resampled
    EXPECT_EQ(AudioClip::fromWavBytes(longClip.data(), longClip.size(), "long"), nullptr);
    EXPECT_TRUE(logs.contains(LogLevel::Error, "over the limit"));
    // 1000 frames at 1000 Hz last one second, below the 1.5 s limit, so the limit does not turn
    // away shorter clips.
    auto shortClip = wav8(1000, 1000);
    auto ok = AudioClip::fromWavBytes(shortClip.data(), shortClip.size(), "short");
    ASSERT_NE(ok, nullptr);
    EXPECT_NEAR(ok->length(), 1.f, 0.01f);
    // Raw samples are held to the same limit: 2000 frames at 1000 Hz last two seconds.
    EXPECT_EQ(AudioClip::fromSamples(std::vector<float>(2000, 0.f), 1, 1000, "samples"), nullptr);
    // Ten frames at 10 Hz last only one second, within the limit, so this clip is refused for its
    // sample rate and not its length.
    EXPECT_EQ(AudioClip::fromSamples(std::vector<float>(10, 0.f), 1, 10, "slow"), nullptr);
}

TEST_F(BadClipTest, ClipPathsFromContentStayInTheContentFolder) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("bad_clip_" + std::to_string(::getpid()));
    fs::create_directories(root / "content");
    // Both files get the same valid bytes, so only their location can explain why one loads and
    // the other does not.
    auto bytes = wav8(8000, 80);
    std::ofstream(root / "secret.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::ofstream(root / "content/ok.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    AudioClip::setContentRoot((root / "content").string());
    log::Capture logs;
    // The file outside is tried first by climbing out of the content folder, then by its absolute
    // path.
    EXPECT_EQ(AudioClip::load("../secret.wav"), nullptr);
    EXPECT_EQ(AudioClip::load((root / "secret.wav").string()), nullptr);
    EXPECT_TRUE(logs.contains(LogLevel::Error, "leaves the content folder"));
    EXPECT_NE(AudioClip::load("ok.wav"), nullptr);
    // The checks above are EXPECTs, which do not end the test when they fail, so this removal is
    // still reached.
    fs::remove_all(root);
}

}  // namespace
