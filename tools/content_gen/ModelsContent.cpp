// Models are described in JSON under art/models/ (one file per model) and authored in glTF's
// right-handed frame (y up, facing +z, the model's left at +x); the engine converts them on load. Each
// part is its own node and mesh with normals, tangents and uv0 in [0, 1] (the shapes of a part packed
// into cells of the square, so no two faces share texels), coloured by its material, optionally over a
// pattern texture drawn from SVG and embedded as PNG. Node clips (rigid parts) and blend shapes come
// from the same file. Output is identical byte for byte run to run.
#include "ModelsContent.hpp"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "ModelPrimitives.hpp"
#include "SvgRenderer.hpp"

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#define TINYGLTF_NO_INCLUDE_JSON
// The writer expects the JSON library first.
// clang-format off
#include <nlohmann/json.hpp>
#include <tiny_gltf.h>
// clang-format on

namespace fs = std::filesystem;
using nlohmann::json;

namespace content_gen {
namespace {

// A file that cannot be opened gives an empty string, not an error, so callers tell failure by the
// content: texture() tests for an empty text, and writeModelsContent() gets a parse that yields no
// object.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// RGBA PNG in memory with the pack's fixed settings (no time stamp).
bool encodePng(const Image& image, std::vector<unsigned char>& out) {
    // Each step may fail and leave its pointer null. The destroy call accepts null handles, so one
    // branch cleans up after either failure.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    // libpng reports errors by jumping back to this point, so it has to be set before the calls
    // below that can fail. On failure `out` may already hold part of a PNG, so the caller must
    // drop it when false comes back.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    // The io pointer handed in here is the output vector itself. libpng passes its compressed
    // chunks to the lambda in order, and appending them builds the file in memory.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* v = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<unsigned char> row(static_cast<size_t>(image.width) * 3);
    for (int y = 0; y < image.height; ++y) {
        const unsigned char* src = image.rgba.data() + static_cast<size_t>(y) * image.width * 4;
        // Pixels arrive as four bytes and leave as three: alpha is dropped, matching
        // PNG_COLOR_TYPE_RGB in the header. For x = 2, bytes 8 to 10 of the source row go to bytes
        // 6 to 8 of `row`.
        for (int x = 0; x < image.width; ++x)
            for (int c = 0; c < 3; ++c) row[static_cast<size_t>(x) * 3 + c] = src[x * 4 + c];
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Anything but an array of exactly three gives the fallback silently, so a two-number "at" places
// a node at the origin without an error. Three elements that are not numbers throw a json
// exception, which writeModelsContent() catches.
V3 vec3(const json& j, V3 fallback) {
    if (!j.is_array() || j.size() != 3) return fallback;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// Collects one model in a tinygltf document plus a single binary buffer, then writes both as one
// GLB. Calls have to come in this order: texture() for each pattern, materials() once, node() for
// the root, clip() for each animation, write() last. Each stage looks up names the earlier ones
// registered and stores plain indices into the model's arrays, so those arrays may only grow.
// After a failure the model is left half built and the writer should be abandoned.
class GlbWriter {
  public:
    explicit GlbWriter(std::string label) : label_(std::move(label)) {
        m_.asset.version = "2.0";
        m_.asset.generator = "content_gen";
    }

    // Set by the method that fails, before it returns false or -1; writeModel() copies it out at
    // once.
    std::string error;

    // Appends the bytes to the shared buffer and returns the index of a view on them. The padding
    // keeps the next view's offset a multiple of 4, as float and 32-bit index accessors need,
    // while byteLength keeps the true size: 10 bytes at offset 0 give length 10, and the next view
    // starts at 12.
    int view(const void* data, size_t bytes, int target) {
        tinygltf::BufferView v;
        v.buffer = 0;
        v.byteOffset = buf_.size();
        v.byteLength = bytes;
        v.target = target;
        const auto* b = static_cast<const unsigned char*>(data);
        buf_.insert(buf_.end(), b, b + bytes);
        while (buf_.size() % 4) buf_.push_back(0);
        m_.bufferViews.push_back(v);
        return static_cast<int>(m_.bufferViews.size() - 1);
    }

    // Makes a new view for each accessor, so nothing is interleaved and the accessor's own offset
    // stays 0. `bytes` has to equal `count` times the element size, since nothing here compares
    // them. The new accessor is the last in the list, which callers rely on when they add bounds
    // through accessors.back().
    int accessor(const void* data, size_t bytes, size_t count, int type, int comp, int target) {
        tinygltf::Accessor a;
        a.bufferView = view(data, bytes, target);
        a.componentType = comp;
        a.count = count;
        a.type = type;
        m_.accessors.push_back(a);
        return static_cast<int>(m_.accessors.size() - 1);
    }

    // The vector is copied as raw memory at 12 bytes per element, so V3 must remain three packed
    // floats; adding a member would corrupt the output. `bounds` fills min and max, which glTF
    // demands for POSITION accessors.
    int vec3s(const std::vector<V3>& v, bool bounds) {
        int a = accessor(v.data(), v.size() * 12, v.size(), TINYGLTF_TYPE_VEC3, TINYGLTF_COMPONENT_TYPE_FLOAT,
                         TINYGLTF_TARGET_ARRAY_BUFFER);
        if (bounds && !v.empty()) {
            V3 lo = v[0], hi = v[0];
            for (V3 q : v) {
                lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
                hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
            }
            m_.accessors.back().minValues = {lo.x, lo.y, lo.z};
            m_.accessors.back().maxValues = {hi.x, hi.y, hi.z};
        }
        return a;
    }

    // Renders the SVG to a square of `size` pixels, embeds the PNG in the binary buffer and
    // registers the texture under its name for materials(). An empty SVG file is reported the same
    // way as an unreadable one.
    bool texture(const std::string& name, const fs::path& svgFile, int size) {
        std::string svg = readFile(svgFile);
        if (svg.empty()) {
            error = label_ + ": cannot read " + svgFile.string();
            return false;
        }
        std::string err;
        auto img = renderSvgOnWhite(svg, size, size, err);
        std::vector<unsigned char> png;
        if (!img || !encodePng(*img, png)) {
            error = label_ + ": texture " + name + ": " + (err.empty() ? "cannot encode" : err);
            return false;
        }
        tinygltf::Image image;
        image.name = name;
        image.mimeType = "image/png";
        // Target 0 because image bytes are neither vertex nor index data.
        image.bufferView = view(png.data(), png.size(), 0);
        m_.images.push_back(image);
        tinygltf::Texture t;
        t.name = name;
        t.source = static_cast<int>(m_.images.size() - 1);
        // Refers to the sampler that materials() adds later, so materials() must run even when the
        // list of materials is empty.
        t.sampler = 0;
        m_.textures.push_back(t);
        textures_[name] = static_cast<int>(m_.textures.size() - 1);
        return true;
    }

    // Adds the one sampler shared by the textures, then the materials in list order. A second call
    // would add a second sampler that no texture refers to. Names must be unique because shapes
    // refer to materials by name.
    bool materials(const json& list) {
        tinygltf::Sampler s;
        s.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
        s.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR;
        s.wrapS = s.wrapT = TINYGLTF_TEXTURE_WRAP_REPEAT;
        m_.samplers.push_back(s);
        for (const json& mj : list) {
            tinygltf::Material mat;
            mat.name = mj.value("name", "");
            if (mat.name.empty() || materials_.count(mat.name)) {
                error = label_ + ": material \"" + mat.name + "\" is unnamed or repeated";
                return false;
            }
            const json c = mj.value("color", json::array({1, 1, 1, 1}));
            // Three components mean an opaque colour, with alpha set to 1; without "color" the
            // material is white. glTF multiplies this factor with the texture, so white leaves a
            // pattern's colours as drawn.
            mat.pbrMetallicRoughness.baseColorFactor = {c[0].get<double>(), c[1].get<double>(),
                                                        c[2].get<double>(),
                                                        c.size() > 3 ? c[3].get<double>() : 1.0};
            mat.pbrMetallicRoughness.metallicFactor = 0;
            mat.pbrMetallicRoughness.roughnessFactor = 0.9;
            if (mj.contains("texture")) {
                auto it = textures_.find(mj["texture"].get<std::string>());
                if (it == textures_.end()) {
                    error = label_ + ": material " + mat.name + ": no texture " + mj["texture"].dump();
                    return false;
                }
                mat.pbrMetallicRoughness.baseColorTexture.index = it->second;
            }
            mat.doubleSided = mj.value("doubleSided", false);
            m_.materials.push_back(mat);
            materials_[mat.name] = static_cast<int>(m_.materials.size() - 1);
        }
        return true;
    }

    // A node and its subtree; returns its index or -1 (error set).
    int node(const json& nj, const std::string& inheritedMaterial) {
        tinygltf::Node n;
        n.name = nj.value("name", "");
        if (n.name.empty()) {
            error = label_ + ": a node has no name";
            return -1;
        }
        // A zero translation is left out, as it is glTF's default; rotation and scale are written
        // whenever their key is present.
        V3 at = vec3(nj.value("at", json()), {0, 0, 0});
        if (at.x != 0 || at.y != 0 || at.z != 0) n.translation = {at.x, at.y, at.z};
        if (nj.contains("rotate")) {
            auto q = eulerQuat(vec3(nj["rotate"], {0, 0, 0}));
            n.rotation = {q[0], q[1], q[2], q[3]};
        }
        if (nj.contains("scale")) {
            V3 s = vec3(nj["scale"], {1, 1, 1});
            n.scale = {s.x, s.y, s.z};
        }
        // A node's own material replaces the inherited one for its shapes and for its whole
        // subtree. The name is not looked up until a mesh uses it, so a node without shapes may
        // carry an unknown one.
        std::string material = nj.value("material", inheritedMaterial);
        if (nj.contains("shapes")) {
            int mesh = buildMesh(n.name, nj, material);
            if (mesh < 0) return -1;
            n.mesh = mesh;
        }
        // The node is stored before its children, so parents get lower indices and nodeIndex_ sees
        // names in depth-first order, parent first.
        m_.nodes.push_back(n);
        int me = static_cast<int>(m_.nodes.size() - 1);
        nodeIndex_.emplace(n.name, me);  // clips name the first node of a name
        for (const json& c : nj.value("children", json::array())) {
            int ci = node(c, material);
            if (ci < 0) return -1;
            // The parent is looked up again by index after each recursive call, because the call
            // appends to m_.nodes and may move its elements. A reference held across the recursion
            // would dangle.
            m_.nodes[static_cast<size_t>(me)].children.push_back(ci);
        }
        return me;
    }

    // Adds one animation, with a sampler and a channel for each track property that has keys. It
    // needs nodeIndex_ filled, so node() must have run for the whole tree. A key is an array of
    // time and three numbers; for rotations the numbers are Euler angles in degrees.
    bool clip(const json& cj) {
        tinygltf::Animation a;
        a.name = cj.value("name", "");
        if (a.name.empty() || !clips_.insert(a.name).second) {
            error = label_ + ": clip \"" + a.name + "\" is unnamed or repeated";
            return false;
        }
        for (const json& tj : cj.value("tracks", json::array())) {
            auto ni = nodeIndex_.find(tj.value("node", ""));
            if (ni == nodeIndex_.end()) {
                error = label_ + ": clip " + a.name + ": no node " + tj.value("node", "");
                return false;
            }
            for (const char* path : {"translation", "rotation", "scale"}) {
                if (!tj.contains(path)) continue;
                std::vector<float> times, values;
                // Starting from the identity puts the first key on the side where w is not
                // negative, so the sign of the whole track is fixed by the same rule.
                std::array<float, 4> prev{0, 0, 0, 1};
                for (const json& k : tj[path]) {
                    // Times must strictly increase, so a repeated time fails too. glTF requires
                    // this, and the bounds below depend on it by taking the first and last time as
                    // min and max.
                    if (!times.empty() && k[0].get<float>() <= times.back()) {
                        error = label_ + ": clip " + a.name + ": key times of " +
                                tj["node"].get<std::string>() + " do not increase";
                        return false;
                    }
                    times.push_back(k[0].get<float>());
                    V3 v{k[1].get<float>(), k[2].get<float>(), k[3].get<float>()};
                    if (std::string(path) == "rotation") {
                        auto q = eulerQuat(v);
                        // Neighbouring keys on the same side, so each step turns the short way.
                        if (q[0] * prev[0] + q[1] * prev[1] + q[2] * prev[2] + q[3] * prev[3] < 0)
                            for (float& x : q) x = -x;
                        prev = q;
                        values.insert(values.end(), q.begin(), q.end());
                    } else {
                        values.insert(values.end(), {v.x, v.y, v.z});
                    }
                }
                // A property with an empty key list adds no channel, which also keeps front() and
                // back() below from reading an empty vector.
                if (times.empty()) continue;
                tinygltf::AnimationSampler s;
                s.input = accessor(times.data(), times.size() * 4, times.size(), TINYGLTF_TYPE_SCALAR,
                                   TINYGLTF_COMPONENT_TYPE_FLOAT, 0);
                m_.accessors.back().minValues = {times.front()};
                m_.accessors.back().maxValues = {times.back()};
                bool rot = std::string(path) == "rotation";
                // The count is the number of keys, not of floats: five rotation keys hold 20
                // floats but count as 5 VEC4 values, matching the five input times.
                s.output =
                    accessor(values.data(), values.size() * 4, times.size(),
                             rot ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3, TINYGLTF_COMPONENT_TYPE_FLOAT, 0);
                s.interpolation = "LINEAR";
                a.samplers.push_back(s);
                tinygltf::AnimationChannel ch;
                ch.sampler = static_cast<int>(a.samplers.size() - 1);
                ch.target_node = ni->second;
                ch.target_path = path;
                a.channels.push_back(ch);
            }
        }
        m_.animations.push_back(a);
        return true;
    }

    // Finishes the document with buffer 0, which the views already name, and a scene holding the
    // root. The binary data is moved out of buf_, so no view may be added afterwards and the
    // method can be called just once.
    bool write(const fs::path& file, int root) {
        tinygltf::Buffer b;
        b.data = std::move(buf_);
        m_.buffers.push_back(b);
        tinygltf::Scene scene;
        scene.nodes = {root};
        m_.scenes.push_back(scene);
        m_.defaultScene = 0;
        std::ostringstream os;
        tinygltf::TinyGLTF writer;
        // The flags ask for no pretty printing and for binary GLB. Encoding goes to memory first,
        // so a model that cannot be encoded leaves an existing file on disk untouched.
        if (!writer.WriteGltfSceneToStream(&m_, os, false, true)) {
            error = "cannot encode " + file.string();
            return false;
        }
        fs::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        std::string bytes = os.str();
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            error = "cannot write " + file.string();
            return false;
        }
        return true;
    }

  private:
    // An empty name also ends up here, when neither the shape, its node, an ancestor nor the
    // description gives a material, and is reported as a missing one.
    int materialIndex(const std::string& name) {
        auto it = materials_.find(name);
        if (it == materials_.end()) {
            error = label_ + ": no material \"" + name + "\"";
            return -1;
        }
        return it->second;
    }

    // The node's shapes, one submesh per material in order of first use, packed into a grid of cells.
    int buildMesh(const std::string& name, const json& nj, const std::string& material) {
        const json& shapes = nj["shapes"];
        size_t n = shapes.size();
        // The grid is as near square as the count allows. Five shapes give 3 columns and (5 + 2) /
        // 3 = 2 rows; shape 4 lands in column 1, row 1, and with the margin covers u from 0.343 to
        // 0.657 and v from 0.51 to 0.99.
        size_t cols = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(n))));
        // Without shapes the square root is 0, and the row count below would divide by zero.
        if (cols == 0) cols = 1;
        size_t rows = (n + cols - 1) / cols;
        // The margin is a fixed distance in uv, not a share of the cell, so it weighs more as the
        // grid grows: at 50 columns a cell is 0.02 wide and both margins would use it up. A lone
        // shape gets the whole square.
        const float margin = n > 1 ? 0.01f : 0.f;
        // The map sorts by material name, so `order` keeps the order of first use, which decides
        // the order of the primitives in the file.
        std::vector<std::string> order;
        std::map<std::string, MeshData> parts;
        for (size_t k = 0; k < n; ++k) {
            std::string mat = shapes[k].value("material", material);
            if (!parts.count(mat)) order.push_back(mat);
            float u0 = static_cast<float>(k % cols) / static_cast<float>(cols) + margin;
            float v0 = static_cast<float>(k / cols) / static_cast<float>(rows) + margin;
            float u1 = static_cast<float>(k % cols + 1) / static_cast<float>(cols) - margin;
            float v1 = static_cast<float>(k / cols + 1) / static_cast<float>(rows) - margin;
            // The cell depends on the shape's place in the list and not on its material, so
            // submeshes of one node share a single grid and their uvs stay apart. Shapes of the
            // same material append to the same MeshData.
            std::string e = buildShape(shapes[k], u0, v0, u1, v1, parts[mat]);
            if (!e.empty()) {
                error = label_ + ": node " + name + ": shapes[" + std::to_string(k) + "]: " + e;
                return -1;
            }
        }
        // Meshes take their node's name, so two nodes with shapes may not share one, although
        // nodes without shapes may.
        if (!meshes_.insert(name).second) {
            error = label_ + ": mesh \"" + name + "\" is repeated";
            return -1;
        }
        const json morph = nj.value("morph", json());
        // glTF wants the same number of targets in each primitive of a mesh. With one material
        // there is a single primitive, so one target, one weight and one name are enough.
        if (morph.is_object() && order.size() != 1) {
            error = label_ + ": node " + name + ": a blend shape needs a single material";
            return -1;
        }
        tinygltf::Mesh mesh;
        mesh.name = name;
        for (const std::string& mat : order) {
            MeshData& d = parts[mat];
            if (d.idx.empty()) {
                error = label_ + ": node " + name + ": no triangles";
                return -1;
            }
            // Has to wait until the shapes of this material are all in, as it works from the
            // finished uvs and normals.
            d.computeTangents();
            tinygltf::Primitive prim;
            prim.attributes["POSITION"] = vec3s(d.pos, true);
            prim.attributes["NORMAL"] = vec3s(d.nrm, false);
            prim.attributes["TANGENT"] =
                accessor(d.tangent.data(), d.tangent.size() * 16, d.tangent.size(), TINYGLTF_TYPE_VEC4,
                         TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
            prim.attributes["TEXCOORD_0"] =
                accessor(d.uv.data(), d.uv.size() * 4, d.uv.size() / 2, TINYGLTF_TYPE_VEC2,
                         TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
            prim.indices =
                accessor(d.idx.data(), d.idx.size() * 4, d.idx.size(), TINYGLTF_TYPE_SCALAR,
                         TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
            prim.material = materialIndex(mat);
            if (prim.material < 0) return -1;
            prim.mode = TINYGLTF_MODE_TRIANGLES;
            if (morph.is_object()) {
                // Without a "depth" the shape uses -0.6, a dimple. The weight below starts at 0,
                // so the mesh rests unpressed.
                prim.targets.push_back(pressTarget(d, morph.value("depth", -0.6f)));
                mesh.weights = {0};
                // glTF has no field for blend shape names; the array "targetNames" in the mesh's
                // extras is the common convention for them.
                tinygltf::Value::Array names{tinygltf::Value(morph.value("name", std::string("shape0")))};
                tinygltf::Value::Object extras;
                extras["targetNames"] = tinygltf::Value(names);
                mesh.extras = tinygltf::Value(extras);
            }
            mesh.primitives.push_back(prim);
        }
        m_.meshes.push_back(mesh);
        return static_cast<int>(m_.meshes.size() - 1);
    }

    // A blend shape that flattens the mesh's height above its base by `depth` (a negative depth turns a
    // dome into a dimple); normals follow the inverse transpose of that squash.
    std::map<std::string, int> pressTarget(const MeshData& d, float depth) {
        // The base is the lowest vertex, which stays in place. The mesh must have at least one
        // vertex; buildMesh() has already turned away one without triangles.
        float base = d.pos[0].y;
        for (V3 p : d.pos) base = std::min(base, p.y);
        std::vector<V3> dp(d.pos.size()), dn(d.pos.size());
        for (size_t k = 0; k < d.pos.size(); ++k) {
            V3 p = d.pos[k];
            // `depth` is the factor left on the height: 1 changes nothing, 0 flattens to the base,
            // below 0 goes through it. With the base at 0, a point at 0.5 and depth -0.6 moves to
            // -0.3. Targets store differences from the rest pose, so dp is -0.8 in y.
            V3 q{p.x, base + (p.y - base) * depth, p.z};
            dp[k] = q - p;
            V3 n = d.nrm[k];
            // Keeps the division below away from zero for a nearly flat press, while the sign
            // still tells a dent from a bump.
            float f = std::fabs(depth) < 1e-3f ? (depth < 0 ? -1e-3f : 1e-3f) : depth;
            V3 m = normalized({n.x, n.y / f, n.z});
            // A negative factor mirrors the surface, which reverses the inverse transpose's
            // direction. The top of a dome has normal (0, 1, 0); dividing by -0.6 and normalizing
            // gives (0, -1, 0), and the sign change turns it up again, so the dimple is lit from
            // above.
            if (f < 0) m = m * -1.f;
            dn[k] = m - n;
        }
        return {{"POSITION", vec3s(dp, true)}, {"NORMAL", vec3s(dn, false)}};
    }

    std::string label_;
    tinygltf::Model m_;
    // Bytes of the future buffer 0; its size is a multiple of 4 between calls to view().
    std::vector<unsigned char> buf_;
    // Names to indices in m_.textures, m_.materials and m_.nodes.
    std::map<std::string, int> textures_, materials_, nodeIndex_;
    std::set<std::string> meshes_, clips_;
};

// An animator controller beside the model, each clip's tracks by path from the model's instance root.
// Either a "cycle" of clip names played one after another, or "parameters", "states" and "anyState" as
// in any controller file, their "clip" naming the model's clips. "inPlace" (true, or a list of clip names)
// leaves out the root node's translation, so a scene or a game moves the model itself; "rootMotion" puts
// the root node's tracks on the animator's own object (path ""), for an animator with root motion on.
bool writeController(const fs::path& out, const json& desc, const json& cj, std::string& error) {
    const std::string root = desc.value("root", "");
    // Node name to its path from the root, joined by slashes: a node Arm under Body in a model
    // with root Robot becomes Robot/Body/Arm. The root's own entry is set after the walk, so it
    // wins over a descendant of the same name.
    std::map<std::string, std::string> paths;
    std::function<void(const json&, const std::string&)> walk = [&](const json& n,
                                                                    const std::string& parent) {
        std::string p = parent.empty() ? n.value("name", "") : parent + "/" + n.value("name", "");
        paths[n.value("name", "")] = p;
        for (const json& c : n.value("children", json::array())) walk(c, p);
    };
    for (const json& n : desc.value("nodes", json::array())) walk(n, root);
    paths[root] = root;
    const json inPlaceJ = cj.value("inPlace", json(false));
    auto inPlace = [&](const std::string& clip) {
        if (inPlaceJ.is_boolean()) return inPlaceJ.get<bool>();
        return inPlaceJ.is_array() && std::find(inPlaceJ.begin(), inPlaceJ.end(), clip) != inPlaceJ.end();
    };
    const bool rootMotion = cj.value("rootMotion", false);
    json clips = json::object(), states = json::array();
    const json& list = desc.value("clips", json::array());
    std::vector<std::string> cycle;
    for (const json& c : cj.value("cycle", json::array())) cycle.push_back(c.get<std::string>());
    for (const json& c : list) {
        const std::string clipName = c.value("name", "");
        json tracks = json::array();
        // Becomes the latest key time among the tracks that are kept.
        float length = 0;
        for (const json& t : c.value("tracks", json::array())) {
            const std::string node = t.value("node", "");
            for (const char* path : {"translation", "rotation", "scale"}) {
                if (!t.contains(path)) continue;
                // The root is recognised by its name, and only its translation is dropped; its
                // rotation and scale tracks remain.
                if (inPlace(clipName) && node == root && std::string(path) == "translation") continue;
                json keys = json::array();
                std::array<float, 4> prev{0, 0, 0, 1};
                for (const json& k : t[path]) {
                    float time = k[0].get<float>();
                    length = std::max(length, time);
                    V3 v{k[1].get<float>(), k[2].get<float>(), k[3].get<float>()};
                    if (std::string(path) == "rotation") {
                        // In the engine's frame: (x, -y, -z, w), as the model loader turns them.
                        auto q = eulerQuat(v);
                        // The sign is chosen before the change of frame. Negating y and z in both
                        // keys leaves their dot product as it was, so the short way stays short
                        // after the conversion.
                        if (q[0] * prev[0] + q[1] * prev[1] + q[2] * prev[2] + q[3] * prev[3] < 0)
                            for (float& x : q) x = -x;
                        prev = q;
                        keys.push_back({{"t", time}, {"v", {q[0], -q[1], -q[2], q[3]}}});
                    } else if (std::string(path) == "translation") {
                        // The engine's frame mirrors x, so positions flip that axis, the
                        // counterpart of the flipped y and z in rotations. Scale has no direction
                        // and passes unchanged.
                        keys.push_back({{"t", time}, {"v", {-v.x, v.y, v.z}}});
                    } else {
                        keys.push_back({{"t", time}, {"v", {v.x, v.y, v.z}}});
                    }
                }
                const char* property = std::string(path) == "translation" ? "localPosition"
                                       : std::string(path) == "rotation"  ? "localRotation"
                                                                          : "localScale";
                std::string trackPath = paths.count(node) ? paths[node] : node;
                if (rootMotion && node == root) trackPath.clear();
                tracks.push_back({{"path", trackPath}, {"property", property}, {"keys", keys}});
            }
        }
        clips[clipName] = {{"name", clipName}, {"length", length}, {"loop", true}, {"tracks", tracks}};
    }
    for (size_t i = 0; i < cycle.size(); ++i) {
        if (!clips.contains(cycle[i])) {
            error = desc.value("address", "") + ": controller cycle names no clip " + cycle[i];
            return false;
        }
        // The position in the cycle is part of the state name, so a clip may appear twice. The
        // cycle Idle, Wave, Idle gives Idle_0, Wave_1 and Idle_2, and the last leads back to
        // Idle_0.
        json state = {{"name", cycle[i] + "_" + std::to_string(i)}, {"clip", cycle[i]}};
        // A single clip needs no transition, since its clip is marked as looping.
        if (cycle.size() > 1) {
            size_t n = (i + 1) % cycle.size();
            state["transitions"] = json::array(
                {{{"to", cycle[n] + "_" + std::to_string(n)}, {"exitTime", 0.98}, {"duration", 0.2}}});
        }
        states.push_back(state);
    }
    if (cj.contains("states")) {
        // Explicit states replace those built from the cycle, though the names in the cycle have
        // been checked by then.
        states = cj["states"];
        for (const json& st : states)
            if (!clips.contains(st.value("clip", ""))) {
                error = desc.value("address", "") + ": controller state " + st.value("name", "") +
                        " names no clip";
                return false;
            }
    }
    json controller = {
        {"name", desc.value("root", "")},
        {"clips", clips},
        {"defaultState", cj.value("defaultState", states.empty() ? json() : states[0]["name"])},
        {"states", states}};
    if (cj.contains("parameters")) controller["parameters"] = cj["parameters"];
    if (cj.contains("anyState")) controller["anyState"] = cj["anyState"];
    fs::path file = out / cj.value("file", "");
    fs::create_directories(file.parent_path());
    // Binary mode keeps line ends the same on each platform, so the file's bytes do not depend on
    // where it was generated.
    std::ofstream f(file, std::ios::binary);
    f << controller.dump(1) << "\n";
    if (!f) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

// Drives GlbWriter through its stages and then writes the controllers, stopping at the first
// error. Stopping there can leave the GLB on disk when a controller fails; the model still counts
// as failed and gets no Location.
bool writeModel(const fs::path& out, const fs::path& descFile, const json& d, std::string& error) {
    const std::string label = descFile.filename().string();
    GlbWriter w(label);
    // Held in a variable because items() refers to the object it walks. The object's keys are
    // sorted, so textures are embedded in name order whatever their order in the description.
    const json textures = d.value("textures", json::object());
    for (const auto& [name, t] : textures.items()) {
        if (!w.texture(name, descFile.parent_path() / t.value("svg", ""), t.value("size", 256))) {
            error = w.error;
            return false;
        }
    }
    if (!w.materials(d.value("materials", json::array()))) {
        error = w.error;
        return false;
    }
    // The description's nodes are wrapped under one node named by "root", which gives the scene a
    // single root and lets clips animate the model as a whole. Of the placement keys just "at" is
    // carried over.
    json rootNode = {{"name", d.value("root", "")}, {"children", d.value("nodes", json::array())}};
    if (d.contains("at")) rootNode["at"] = d["at"];
    int root = w.node(rootNode, d.value("material", ""));
    if (root < 0) {
        error = w.error;
        return false;
    }
    for (const json& c : d.value("clips", json::array()))
        if (!w.clip(c)) {
            error = w.error;
            return false;
        }
    if (!w.write(out / d.value("file", ""), root)) {
        error = w.error;
        return false;
    }
    // Comes after the clips went through GlbWriter::clip(), so writeController() can take unique
    // clip names, known nodes and increasing key times for granted.
    for (const json& c : d.value("controllers", json::array()))
        if (!writeController(out, d, c, error)) return false;
    return true;
}

}  // namespace

std::vector<Location> writeModelsContent(const fs::path& out, const fs::path& artDir,
                                         std::vector<std::string>& errors) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(artDir / "models"))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    // Directory order is unspecified, so sorting keeps the order of locations and errors the same
    // from run to run.
    std::sort(files.begin(), files.end());
    std::vector<Location> locs;
    for (const fs::path& f : files) {
        // With exceptions turned off, broken JSON gives a discarded value that is not an object,
        // so it falls under the same error as missing keys.
        json d = json::parse(readFile(f), nullptr, false);
        if (!d.is_object() || !d.contains("file") || !d.contains("address") || !d.contains("root")) {
            errors.push_back(f.string() + ": not a model description (file, address, root)");
            continue;
        }
        std::string error;
        bool ok = false;
        // Values of the wrong type, such as a text where a number belongs, throw deep inside the
        // writers. Catching here turns that into one error line for this model, and the loop goes
        // on with the next.
        try {
            ok = writeModel(out, f, d, error);
        } catch (const json::exception& e) {
            error = f.filename().string() + ": " + e.what();
        }
        if (!ok) {
            errors.push_back(error);
            continue;
        }
        // Reached only when the model and its controllers were written, so a failed model is
        // absent from the result and shows up in `errors` instead.
        locs.push_back(
            {d["file"].get<std::string>(), d["address"].get<std::string>(), "model", {"GameAssets"}});
    }
    return locs;
}

}  // namespace content_gen
