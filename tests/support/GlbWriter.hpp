/*
 * Builds small glTF binary files in memory, so model tests need no asset files. A TriangleModel
 * starts as a complete file in two halves, the JSON description and the binary data it points
 * into. Tests may edit either half or use the add functions, which append data and describe it in
 * one step, and then call bytes() to pack both through glb().
 */
#pragma once
// Hand-made glTF binary files for model tests: a JSON chunk and a binary chunk, each padded to 4 bytes.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace glbtest {

// Copies n bytes exactly as they lie in memory. glTF data is little-endian, so the files come out
// right only on a little-endian machine. The source must not lie inside the vector it is appended
// to.
inline void put(std::vector<uint8_t>& b, const void* p, size_t n) {
    const auto* c = static_cast<const uint8_t*>(p);
    b.insert(b.end(), c, c + n);
}

// The binary data is taken by value, so the padding added here never reaches the caller's copy.
inline std::vector<uint8_t> glb(const nlohmann::json& j, std::vector<uint8_t> bin) {
    // The JSON is padded with spaces, which a parser skips, and the binary data with zeros.
    std::string text = j.dump();
    while (text.size() % 4) text.push_back(' ');
    while (bin.size() % 4) bin.push_back(0);
    // Counts the file header, the two chunk headers and both chunks after padding, so it must
    // follow the padding. Texts of 10 bytes and data of 6 become 12 and 8, and the total is 12 + 8
    // + 12 + 8 + 8 = 48.
    uint32_t total = 12 + 8 + static_cast<uint32_t>(text.size()) + 8 + static_cast<uint32_t>(bin.size());
    std::vector<uint8_t> out;
    uint32_t head[3] = {0x46546C67u, 2u, total};
    put(out, head, 12);
    // A chunk's length includes its padding but not these 8 bytes of header.
    uint32_t jc[2] = {static_cast<uint32_t>(text.size()), 0x4E4F534Au};
    put(out, jc, 8);
    put(out, text.data(), text.size());
    uint32_t bc[2] = {static_cast<uint32_t>(bin.size()), 0x004E4942u};
    put(out, bc, 8);
    put(out, bin.data(), bin.size());
    return out;
}

// One triangle facing +z in the file (counter-clockwise seen from +z), drawn twice as two primitives with
// two materials, with one morph target "Open" (vertex 1 up by 0.5); a root node posed, its unnamed child
// holding the mesh; a clip "Turn" turning the root about y over one second.
struct TriangleModel {
    // Offsets and lengths in the JSON refer to positions in bin, so a change to one half usually
    // needs a matching change in the other.
    nlohmann::json j;
    std::vector<uint8_t> bin;
    TriangleModel() {
        float pos[9] = {1, 0, 0, 0, 1, 0, 0, 0, 0};
        float nrm[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
        float delta[9] = {0, 0, 0, 0, 0.5f, 0, 0, 0, 0};
        // Starts at the origin, then goes to (1,0,0) and (0,1,0), which is the counter-clockwise
        // order seen from +z.
        uint16_t idx[3] = {2, 0, 1};
        put(bin, pos, 36);
        put(bin, nrm, 36);
        put(bin, delta, 36);
        put(bin, idx, 6);
        // Three arrays of 36 bytes and 6 bytes of indices end at 114. Two zeros bring the key
        // times to 116, because floats must start on a multiple of four; the third buffer view
        // relies on that offset.
        bin.resize(116, 0);
        float times[2] = {0, 1};
        // Two quaternions in the order x, y, z, w: no rotation, then 90 degrees about y, as 0.7071
        // is the sine and cosine of 45 degrees.
        float turn[8] = {0, 0, 0, 1, 0, 0.70710678f, 0, 0.70710678f};
        put(bin, times, 8);
        put(bin, turn, 32);
        // The numbers here follow the layout above: 116 + 8 + 32 gives the buffer length of 156.
        // Accessors 0 to 2 share the first view at offsets 0, 36 and 72, and accessor 5 skips the
        // two key times with an offset of 8.
        j = nlohmann::json::parse(R"({
          "asset": {"version": "2.0"},
          "scene": 0, "scenes": [{"nodes": [0]}],
          "nodes": [{"name": "Root", "translation": [1, 2, 3], "rotation": [0, 0.70710678, 0, 0.70710678],
                     "children": [1]},
                    {"mesh": 0}],
          "meshes": [{"name": "Tri", "extras": {"targetNames": ["Open"]}, "primitives": [
              {"attributes": {"POSITION": 0, "NORMAL": 1}, "indices": 3, "material": 0,
               "targets": [{"POSITION": 2}]},
              {"attributes": {"POSITION": 0, "NORMAL": 1}, "indices": 3, "material": 1,
               "targets": [{"POSITION": 2}]}]}],
          "materials": [{"name": "Glass", "alphaMode": "BLEND", "extensions": {"KHR_materials_unlit": {}},
                         "pbrMetallicRoughness": {"baseColorFactor": [1, 0.5, 0.25, 0.5]}},
                        {"name": "Leaf", "alphaMode": "MASK", "alphaCutoff": 0.3, "doubleSided": true}],
          "extensionsUsed": ["KHR_materials_unlit"],
          "animations": [{"name": "Turn", "samplers": [{"input": 4, "output": 5}],
                          "channels": [{"sampler": 0, "target": {"node": 0, "path": "rotation"}}]}],
          "buffers": [{"byteLength": 156}],
          "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 108},
                          {"buffer": 0, "byteOffset": 108, "byteLength": 6},
                          {"buffer": 0, "byteOffset": 116, "byteLength": 40}],
          "accessors": [{"bufferView": 0, "byteOffset": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
                        {"bufferView": 0, "byteOffset": 36, "componentType": 5126, "count": 3, "type": "VEC3"},
                        {"bufferView": 0, "byteOffset": 72, "componentType": 5126, "count": 3, "type": "VEC3"},
                        {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"},
                        {"bufferView": 2, "componentType": 5126, "count": 2, "type": "SCALAR"},
                        {"bufferView": 2, "byteOffset": 8, "componentType": 5126, "count": 2, "type": "VEC4"}]
        })");
    }

    // Appends floats as a new buffer view and accessor at the end of the binary chunk; returns the
    // accessor's index.
    int addFloats(const std::vector<float>& values, const char* type) {
        while (bin.size() % 4) bin.push_back(0);
        // Taken after the padding, so the floats are aligned; the first array added to the
        // untouched model starts at 156.
        size_t offset = bin.size();
        put(bin, values.data(), values.size() * 4);
        j["buffers"][0]["byteLength"] = bin.size();
        j["bufferViews"].push_back(
            {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", values.size() * 4}});
        // Any type other than SCALAR or VEC4 is counted as three components, so pass only those
        // two or VEC3. Eight floats as VEC4 give a count of 2.
        int comps = std::string(type) == "SCALAR" ? 1 : std::string(type) == "VEC4" ? 4 : 3;
        j["accessors"].push_back({{"bufferView", j["bufferViews"].size() - 1},
                                  {"componentType", 5126},
                                  {"count", values.size() / static_cast<size_t>(comps)},
                                  {"type", type}});
        // The model begins with six accessors, so the first one added has index 6.
        return static_cast<int>(j["accessors"].size() - 1);
    }
    // Appends raw bytes as a buffer view; returns the view's index.
    int addView(const std::vector<uint8_t>& bytes) {
        while (bin.size() % 4) bin.push_back(0);
        size_t offset = bin.size();
        // No accessor is made for these bytes; the caller refers to them by the returned view
        // index, which is 3 for the first view added.
        bin.insert(bin.end(), bytes.begin(), bytes.end());
        j["buffers"][0]["byteLength"] = bin.size();
        j["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes.size()}});
        return static_cast<int>(j["bufferViews"].size() - 1);
    }
    // A clip of one channel from new key times and values.
    void addClip(const std::string& name, int node, const std::string& path, const std::vector<float>& times,
                 const std::vector<float>& values, const char* valueType, const char* interpolation) {
        // Every time needs one value of the given type, or three with CUBICSPLINE. The counts are
        // not compared here.
        int in = addFloats(times, "SCALAR");
        int out = addFloats(values, valueType);
        // The extra pair of braces makes samplers and channels arrays with one object each.
        // Sampler 0 is counted within this clip, not over the whole file.
        j["animations"].push_back(
            {{"name", name},
             {"samplers", {{{"input", in}, {"output", out}, {"interpolation", interpolation}}}},
             {"channels", {{{"sampler", 0}, {"target", {{"node", node}, {"path", path}}}}}}});
    }
    // Packs copies of both halves, so a model can be changed and packed again.
    std::vector<uint8_t> bytes() const { return glb(j, bin); }
};

}  // namespace glbtest
