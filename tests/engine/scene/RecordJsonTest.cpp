// Record files, free-form documents, data assets and the field kinds of masks, curves and gradients.
#include <filesystem>
#include <fstream>
#include <string>

#include "Probes.hpp"
#include "engine/core/Log.hpp"
#include "engine/scene/DataAssets.hpp"
#include "engine/scene/Json.hpp"
#include "engine/scene/RecordJson.hpp"
#include "support/EngineTest.hpp"

using namespace engine;
using probe::ProbeInner;
using probe::ProbeSettings;

namespace {

class RecordJsonTest : public EngineTest {};

// The values are picked to expose formatting mistakes: 0.1 is not exact in binary, the count is
// negative, one colour channel is above 1 and the grid has an empty row. The exact-text and
// round-trip tests share it, so a change here must be carried into the expected string.
ProbeSettings sample() {
    ProbeSettings s;
    s.title = "Pages";
    s.ratio = 0.1f;
    s.count = -4;
    s.flag = true;
    s.list = {1, 2};
    s.inner = {5, {1, 0.5f, 0.25f, 1}};
    s.inners = {{1, {0, 0, 0, 1}}, {2, {2, 1, 1, 0}}};
    s.dir = {1, 0, -0.3f};
    s.mode = probe::ProbeMode::Fast;
    s.bools = {true, false};
    s.grid = {{1}, {}, {2, 3}};
    s.precise = 0.1;
    return s;
}

// Whole floats keep a ".0" while integers do not, enums are written as numbers, and vectors and
// colours become objects. The float 0.1f must appear as 0.1, not as the longer digits it gets when
// widened to double.
TEST_F(RecordJsonTest, CompactWriterKeepsDeclarationOrderAndShortestFloats) {
    EXPECT_EQ(
        RecordJson::write(sample()),
        R"({"title":"Pages","ratio":0.1,"count":-4,"flag":true,"list":[1,2],)"
        R"("inner":{"a":5,"tint":{"r":1.0,"g":0.5,"b":0.25,"a":1.0}},)"
        R"("inners":[{"a":1,"tint":{"r":0.0,"g":0.0,"b":0.0,"a":1.0}},{"a":2,"tint":{"r":2.0,"g":1.0,"b":1.0,"a":0.0}}],)"
        R"("dir":{"x":1.0,"y":0.0,"z":-0.3},"mode":2,"bools":[true,false],"grid":[[1],[],[2,3]],"precise":0.1})");
}

TEST_F(RecordJsonTest, IndentedWriterUsesFourSpacesOneFieldPerLine) {
    ProbeInner in{3, {1, 1, 1, 1}};
    EXPECT_EQ(
        RecordJson::write(in, true),
        "{\n    \"a\": 3,\n    \"tint\": {\n        \"r\": 1.0,\n        \"g\": 1.0,\n        \"b\": 1.0,\n"
        "        \"a\": 1.0\n    }\n}");
}

// Text is compared with text after a second write, which covers every written field at once; the
// single checks that follow look at the values themselves. One third needs many digits to come
// back exactly. 16777217 is 2^24 + 1, which a float cannot hold, so the field really contains
// 16777216 before it is written.
TEST_F(RecordJsonTest, RoundTripsExactly) {
    for (bool indented : {false, true}) {
        ProbeSettings in = sample();
        in.ratio = 1.f / 3.f;
        in.dir.y = 16777217.f;
        std::string text = RecordJson::write(in, indented);
        ProbeSettings out;
        JsonError err;
        ASSERT_TRUE(RecordJson::read(text, out, err)) << err.message;
        EXPECT_EQ(RecordJson::write(out, indented), text);
        EXPECT_EQ(out.ratio, in.ratio);
        EXPECT_EQ(out.inners[1].tint, in.inners[1].tint);
        EXPECT_EQ(out.grid, in.grid);
        EXPECT_EQ(out.bools, in.bools);
    }
}

// Fields absent from the text keep what the record held before, also inside a nested record:
// inner.a becomes 2 while inner.tint stays white. The unknown key, with nested content of its own,
// is skipped without a warning.
TEST_F(RecordJsonTest, MissingFieldsKeepDefaultsAndUnknownKeysAreIgnored) {
    ProbeSettings out;
    JsonError err;
    log::Capture cap;
    ASSERT_TRUE(RecordJson::read(R"({"count": 9, "extra": {"deep": [1]}, "inner": {"a": 2}, "mode": 1,
                                     "dir": [0, 1, 0]})",
                                 out, err));
    EXPECT_EQ(out.count, 9);
    EXPECT_EQ(out.title, "untitled");
    EXPECT_EQ(out.ratio, 0.5f);
    EXPECT_EQ(out.inner.a, 2);
    EXPECT_EQ(out.inner.tint, Color(1, 1, 1, 1));
    EXPECT_EQ(out.mode, probe::ProbeMode::Slow);
    EXPECT_EQ(out.dir, Vec3(0, 1, 0)) << "arrays are accepted too";
    EXPECT_EQ(cap.count(LogLevel::Warning), 0);
}

// The expected text is only a part of the message, so the rest of the wording may change. When a
// file name is passed it leads the message, as the garbage case checks.
TEST_F(RecordJsonTest, ParseErrorsReportThePositionAndNeverThrow) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    // Seventy brackets inside one object go past the limit of 64 levels.
    std::string deep(70, '[');
    // The first two texts hold a valid count before the error, so they would change the record if
    // fields were applied while parsing. The last one is a single byte over 16 MiB.
    std::vector<Case> cases = {
        {"truncated", "{\"count\": 1,\n \"title\": ", "line 2, column"},
        {"garbage", "{\"count\": 1} trailing", "save.json: line 1, column"},
        {"too deep", "{\"list\": " + deep, "nesting deeper than 64"},
        {"not an object", "[1, 2]", "expected an object"},
        {"too large", std::string(16u * 1024u * 1024u + 1u, ' '), "over the limit"},
    };
    for (auto& c : cases) {
        ProbeSettings out;
        // A marker value: it must still be there after each failed read, which shows that a
        // failure leaves the record untouched.
        out.count = 77;
        JsonError err;
        EXPECT_FALSE(RecordJson::read(c.text, out, err, "save.json")) << c.what;
        EXPECT_NE(err.message.find(c.message), std::string::npos) << c.what << ": " << err.message;
        EXPECT_EQ(out.count, 77) << c.what;
    }
}

// Keys stay in the order of the text, zeta before alpha, and are not sorted. A key added later
// goes to the end.
TEST_F(RecordJsonTest, FreeFormDocumentsKeepKeyOrder) {
    JsonDocument doc;
    JsonError err;
    ASSERT_TRUE(JsonDocument::parse(R"({"zeta": 1, "alpha": [true, {"b": 2, "a": 1}]})", doc, err));
    EXPECT_EQ(doc.dump(), R"({"zeta":1,"alpha":[true,{"b":2,"a":1}]})");
    doc.root()["middle"] = "x";
    EXPECT_EQ(doc.dump(true),
              "{\n    \"zeta\": 1,\n    \"alpha\": [\n        true,\n        {\n            \"b\": 2,\n"
              "            \"a\": 1\n        }\n    ],\n    \"middle\": \"x\"\n}");
    EXPECT_FALSE(JsonDocument::parse("{\"a\": }", doc, err, "list.json"));
    // Columns count from 1: in {"a": } the closing brace, where a value was due, is the seventh
    // character.
    EXPECT_NE(err.message.find("list.json: line 1, column 7"), std::string::npos) << err.message;
}

// The file really exists and has the right type, so the refusal comes from where it lies and not
// from a failed read. It is named once by its full path and once by climbing out with "..".
TEST_F(RecordJsonTest, DataAssetsNamedOutsideTheContentFolderAreRefused) {
    probe::TempContent content;
    const std::string outside = content.root.string() + "_outside.json";
    std::ofstream(outside) << R"({"type": "ProbeSettings", "fields": {"title": "outside"}})";
    const std::string up = "../" + std::filesystem::path(outside).filename().string();
    log::Capture cap;
    for (const std::string& ref : {outside, up}) {
        // Without clearing, the error of the first reference would satisfy the check for the
        // second.
        cap.clear();
        EXPECT_FALSE(DataAssets::get().load<ProbeSettings>(ref)) << ref;
        EXPECT_TRUE(cap.contains(LogLevel::Error, "leaves the content folder")) << ref;
    }
    // The file lies beside the content folder, so the folder's own cleanup does not remove it.
    std::filesystem::remove(outside);
}

TEST_F(RecordJsonTest, DataAssetsAreOneSharedInstancePerRun) {
    probe::TempContent content;
    content.write("Data/Tween.json",
                  R"({"type": "ProbeSettings", "fields": {"title": "tween", "ratio": 2}})");
    content.write("Data/Wrong.json", R"({"type": "ProbeInner", "fields": {}})");
    auto a = DataAssets::get().load<ProbeSettings>("Data/Tween");
    auto b = DataAssets::get().load<ProbeSettings>("Data/Tween.json");
    auto c = DataAssets::get().load<ProbeSettings>("Data/Tween");
    ASSERT_TRUE(a && c);
    // These are pointers: both loads must give the very same object, not two equal ones.
    EXPECT_EQ(a, c);
    EXPECT_EQ(a->title, "tween");
    // The file gives no count, so the record's default of 3 remains.
    EXPECT_EQ(a->count, 3);
    a->ratio = 5;
    EXPECT_EQ(c->ratio, 5) << "run-time edits are seen by every holder";
    log::Capture cap;
    EXPECT_FALSE(DataAssets::get().load<ProbeSettings>("Data/Wrong"));
    EXPECT_TRUE(cap.contains(LogLevel::Error, "is a ProbeInner, not a ProbeSettings"));

    // Fields referring to a data asset, through a resolver reading the content folder.
    ContentFolderResolver resolver;
    AssetResolver::set(&resolver);
    probe::ProbeSounds holder;
    ReadContext ctx;
    // A field is read directly through its type information, so no scene is needed to test how
    // references resolve.
    const TypeInfo* type = TypeRegistry::get().find<probe::ProbeSounds>();
    ASSERT_TRUE(type->findField("sounds")->read(
        &holder,
        nlohmann::json::parse(R"([{"name": "Click", "data": {"asset": "Data/Tween"}}, {"name": "None"}])"),
        ctx));
    // The resolver is a local registered by address, so it must be unregistered before it goes out
    // of scope. The last part of the test also relies on there being none.
    AssetResolver::set(nullptr);
    ASSERT_EQ(holder.sounds.size(), 2u);
    // The resolved field shares the instance loaded above, and it keeps the reference text as
    // well.
    EXPECT_EQ(holder.sounds[0].data.asset, a);
    EXPECT_EQ(holder.sounds[0].data.reference, "Data/Tween");
    EXPECT_FALSE(holder.sounds[1].data);

    log::Capture none;
    probe::ProbeSounds unresolved;
    type->findField("sounds")->read(&unresolved,
                                    nlohmann::json::parse(R"([{"data": {"asset": "Data/Tween"}}])"), ctx);
    // The list entry is still made; only its reference stays empty, and a log line gives the
    // reason.
    EXPECT_FALSE(unresolved.sounds[0].data);
    EXPECT_TRUE(none.contains("no asset resolver"));
}

TEST_F(RecordJsonTest, MasksCurvesAndGradientsReadFromContent) {
    probe::ProbeShapes s;
    ReadContext ctx;
    const TypeInfo* type = TypeRegistry::get().find<probe::ProbeShapes>();
    // Every read goes into the same object, so a later read of a field replaces the earlier value.
    auto read = [&](const char* field, const char* json) {
        return type->findField(field)->read(&s, nlohmann::json::parse(json), ctx);
    };
    ASSERT_TRUE(read("mask", R"(["UI", "Character", 3])"));
    // In a list, names and numbers are both layer indices: UI is 5, Character is 7, and 3 stands
    // for itself.
    EXPECT_EQ(s.mask.value, (1u << 5) | (1u << 7) | (1u << 3));
    // A bare number is the mask itself, not a layer: 257 is 256 + 1, so bits 8 and 0 are set.
    ASSERT_TRUE(read("mask", "257"));
    EXPECT_TRUE(s.mask.contains(8));

    // The keys are given out of time order on purpose; evaluation must still see time 0 first.
    ASSERT_TRUE(
        read("curve", R"({"keys": [{"time": 1, "value": 2}, {"time": 0, "value": 0, "outTangent": 0}]})"));
    struct CurveCase {
        float t, expected;
    };
    // Times outside the keys hold the nearest end value: -1 gives 0 and 3 gives 2.
    for (auto c : std::vector<CurveCase>{{-1, 0}, {0, 0}, {0.5f, 1}, {1, 2}, {3, 2}})
        EXPECT_NEAR(s.curve.evaluate(c.t), c.expected, 1e-5) << c.t;
    s.curve = AnimationCurve::linear(0, 0, 2, 4);
    // From 0 to 4 over two seconds the slope is 2, so at 0.5 the value is 1.
    EXPECT_NEAR(s.curve.evaluate(0.5f), 1.f, 1e-5);

    ASSERT_TRUE(read("gradient", R"({"mode": "Blend",
        "colorKeys": [{"color": [1, 0, 0], "time": 0}, {"color": [0, 0, 1], "time": 1}],
        "alphaKeys": [{"alpha": 1, "time": 0}, {"alpha": 0, "time": 1}]})"));
    Color mid = s.gradient.evaluate(0.5f);
    EXPECT_NEAR(mid.r, 0.5f, 1e-5);
    EXPECT_NEAR(mid.b, 0.5f, 1e-5);
    EXPECT_NEAR(mid.a, 0.5f, 1e-5);
    s.gradient.mode = GradientMode::Fixed;
    // Fixed mode does not blend: 0.5 takes the next key, at time 1, for colour and alpha alike,
    // while time 0 takes the key that lies exactly there.
    EXPECT_EQ(s.gradient.evaluate(0.5f), Color(0, 0, 1, 0));
    EXPECT_EQ(s.gradient.evaluate(0.f), Color(1, 0, 0, 1));
}

}  // namespace
