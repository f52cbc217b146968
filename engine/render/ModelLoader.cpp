// Reads .glb files into models. Every accessor goes through one bounds-checked reader; what does not fit
// its buffer is skipped with one line naming the file and the JSON path, and the rest loads.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <iterator>
#include <unordered_set>

#include "engine/assets/AssetTypes.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/image/Png.hpp"
#include "engine/render/GltfPrivate.hpp"
#include "engine/render/MeshFilter.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/Model.hpp"
#include "engine/render/SkinnedMeshRenderer.hpp"
#include "engine/render/Texture.hpp"

namespace engine {

namespace {

// Caps the element count of a single accessor and also the vertices that one mesh gathers from all
// its primitives. Index lists and key times fall under it too, as they go through the same reader.
constexpr size_t kMaxVertices = 4'000'000;
constexpr int kMaxImageSide = 4096;
// The visit function in fromGlb recurses once per level of the node tree, so this bounds the call
// stack. A root has depth 0: depth 256 still loads, 257 fails the whole file.
constexpr int kMaxDepth = 256;

// Keeps the image bytes for engine/image to decode.
bool keepImageBytes(tinygltf::Image* image, const int, std::string*, std::string*, int, int,
                    const unsigned char* bytes, int size, void*) {
    // The bytes are copied as they stand, so after parsing image->image holds the encoded picture
    // and not pixels; readTexture decodes it later. Returning true keeps an unreadable picture
    // from failing the whole parse.
    image->image.assign(bytes, bytes + size);
    image->as_is = true;
    return true;
}

// Gives checked access to the parsed file's accessors: accessor() vets the index, locate() proves
// that the elements lie inside their buffer, and floats() and indices() convert them. Refusals are
// logged here, so a caller that gets false need only move on.
class Reader {
  public:
    // Keeps references to both arguments, so the parsed file and the label must outlive the
    // reader.
    Reader(const tinygltf::Model& m, const std::string& label) : m_(m), label_(label) {}

    void skip(const std::string& path, const std::string& why) const {
        log::warning(label_ + ": " + path + ": " + why);
    }

    // Components of accessor `index` as floats (normalised integers read as 0..1); false (logged) when
    // it does not fit.
    bool floats(int index, int comps, std::vector<float>& out, const std::string& where) const {
        const tinygltf::Accessor* a = accessor(index, where);
        if (!a) return false;
        int type = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a->type));
        // The type must match exactly because locate derives the element size from comps: a
        // tightly packed four-part list read with comps 3 would step 12 bytes instead of 16 and
        // mix up its elements.
        if (type != comps) {
            skip(where, "accessors[" + std::to_string(index) + "] has " + std::to_string(type) +
                            " components, " + std::to_string(comps) + " expected");
            return false;
        }
        const uint8_t* base = nullptr;
        size_t stride = 0;
        if (!locate(*a, index, comps, base, stride)) return false;
        out.resize(a->count * static_cast<size_t>(comps));
        // Elements lie stride bytes apart in the buffer but are packed tight in out. With
        // positions and normals interleaved at stride 24, position 2 starts 48 bytes after base
        // and lands in out[6] to out[8].
        for (size_t i = 0; i < a->count; ++i) {
            const uint8_t* p = base + i * stride;
            for (int c = 0; c < comps; ++c) {
                float v = 0;
                switch (a->componentType) {
                    case TINYGLTF_COMPONENT_TYPE_FLOAT:
                        std::memcpy(&v, p + c * 4, 4);
                        break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                        v = static_cast<float>(p[c]) / 255.f;
                        break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                        uint16_t s;
                        std::memcpy(&s, p + c * 2, 2);
                        v = static_cast<float>(s) / 65535.f;
                        break;
                    }
                    default:
                        // By now out has been sized and may be partly filled, so after a false its
                        // contents mean nothing; callers clear the list or give up the item.
                        skip(where, "accessors[" + std::to_string(index) + "]: component type " +
                                        std::to_string(a->componentType) + " is not readable here");
                        return false;
                }
                out[i * static_cast<size_t>(comps) + static_cast<size_t>(c)] = v;
            }
        }
        return true;
    }

    // Widens an index list to 32 bits. The values are not compared with a vertex count, which the
    // reader does not know; readMesh does that before using them.
    bool indices(int index, std::vector<uint32_t>& out, const std::string& where) const {
        const tinygltf::Accessor* a = accessor(index, where);
        if (!a) return false;
        if (a->type != TINYGLTF_TYPE_SCALAR) {
            skip(where, "accessors[" + std::to_string(index) + "] is not scalar");
            return false;
        }
        const uint8_t* base = nullptr;
        size_t stride = 0;
        if (!locate(*a, index, 1, base, stride)) return false;
        out.resize(a->count);
        for (size_t i = 0; i < a->count; ++i) {
            const uint8_t* p = base + i * stride;
            switch (a->componentType) {
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    out[i] = p[0];
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    uint16_t s;
                    std::memcpy(&s, p, 2);
                    out[i] = s;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
                    std::memcpy(&out[i], p, 4);
                    break;
                default:
                    skip(where, "accessors[" + std::to_string(index) + "]: index component type " +
                                    std::to_string(a->componentType));
                    return false;
            }
        }
        return true;
    }

    // Logs nothing and gives 0 for an index outside the list, which lets readMesh ask about an
    // accessor before it knows that the index is valid.
    size_t count(int index) const {
        return index >= 0 && static_cast<size_t>(index) < m_.accessors.size() ? m_.accessors[index].count : 0;
    }

  private:
    // Gives null, after one log line, for an index outside the list, a sparse accessor or too many
    // elements. The count is tested here because floats() and indices() size their output from it.
    const tinygltf::Accessor* accessor(int index, const std::string& where) const {
        if (index < 0 || static_cast<size_t>(index) >= m_.accessors.size()) {
            skip(where, "accessor " + std::to_string(index) + " does not exist");
            return nullptr;
        }
        const tinygltf::Accessor& a = m_.accessors[static_cast<size_t>(index)];
        if (a.sparse.isSparse) {
            skip(where, "accessors[" + std::to_string(index) + "]: sparse accessors are not read");
            return nullptr;
        }
        if (a.count > kMaxVertices) {
            skip(where, "accessors[" + std::to_string(index) + "]: more than 4 million elements");
            return nullptr;
        }
        return &a;
    }

    // Follows accessor, buffer view and buffer, checking each index on the way, to find where
    // element 0 starts and how far apart elements are. On true, a.count elements of comps
    // components can be read from base in steps of stride.
    bool locate(const tinygltf::Accessor& a, int index, int comps, const uint8_t*& base,
                size_t& stride) const {
        std::string at = "accessors[" + std::to_string(index) + "]";
        int cs = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
        if (cs <= 0) {
            skip(at, "unknown component type");
            return false;
        }
        if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= m_.bufferViews.size()) {
            skip(at, "no buffer view");
            return false;
        }
        const tinygltf::BufferView& v = m_.bufferViews[static_cast<size_t>(a.bufferView)];
        std::string view = "bufferViews[" + std::to_string(a.bufferView) + "]";
        if (v.buffer < 0 || static_cast<size_t>(v.buffer) >= m_.buffers.size()) {
            skip(view, "no buffer");
            return false;
        }
        const auto& data = m_.buffers[static_cast<size_t>(v.buffer)].data;
        size_t elem = static_cast<size_t>(cs) * static_cast<size_t>(comps);
        stride = v.byteStride ? v.byteStride : elem;
        if (stride < elem) {
            skip(view, "stride " + std::to_string(stride) + " is shorter than an element");
            return false;
        }
        // Written as a subtraction so that offset plus length cannot wrap around; the first test
        // keeps the subtraction from going below zero.
        if (v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset) {
            skip(view, "ends past buffer " + std::to_string(v.buffer));
            return false;
        }
        // An empty accessor leaves here because count - 1 below would wrap to a huge number. The
        // base is then not read, as the callers' loops run zero times.
        if (a.count == 0) {
            base = data.data();
            return true;
        }
        // The last element needs its own bytes but not a full stride. Normals at offset 12 and
        // stride 24 in a 72 byte view of three vertices need 12 + 24 * 2 + 12 = 72, which just
        // fits.
        size_t need = a.byteOffset + stride * (a.count - 1) + elem;
        if (a.byteOffset > v.byteLength || need > v.byteLength) {
            skip(at, "ends past bufferView " + std::to_string(a.bufferView));
            return false;
        }
        base = data.data() + v.byteOffset + a.byteOffset;
        return true;
    }

    const tinygltf::Model& m_;
    const std::string& label_;
};

std::shared_ptr<Texture> readTexture(const tinygltf::Model& g, int texIndex, const Reader& r,
                                     const std::string& label) {
    // A material without a texture has index -1 here, so this returns without a log line.
    if (texIndex < 0 || static_cast<size_t>(texIndex) >= g.textures.size()) return nullptr;
    const tinygltf::Texture& t = g.textures[static_cast<size_t>(texIndex)];
    std::string where = "textures[" + std::to_string(texIndex) + "]";
    if (t.source < 0 || static_cast<size_t>(t.source) >= g.images.size()) {
        r.skip(where, "no image");
        return nullptr;
    }
    const tinygltf::Image& img = g.images[static_cast<size_t>(t.source)];
    std::string iw = "images[" + std::to_string(t.source) + "]";
    if (!img.mimeType.empty() && img.mimeType != "image/png") {
        r.skip(iw, "not a PNG (" + img.mimeType + ")");
        return nullptr;
    }
    // The size from the header first: a small file must not make a large picture to be refused.
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes cover the signature and the header up to the end of the height, whose last byte
    // be32(20) reads at 23.
    if (img.image.size() < 24 || std::memcmp(img.image.data(), kSignature, 8) != 0) {
        r.skip(iw, "not a PNG");
        return nullptr;
    }
    auto be32 = [&](size_t at) {
        return uint32_t(img.image[at]) << 24 | uint32_t(img.image[at + 1]) << 16 |
               uint32_t(img.image[at + 2]) << 8 | uint32_t(img.image[at + 3]);
    };
    // Width sits at byte 16 and height at byte 20, high byte first: 00 00 10 00 is 4096 and
    // passes, 00 00 10 01 is refused before the picture is decoded.
    if (be32(16) > uint32_t(kMaxImageSide) || be32(20) > uint32_t(kMaxImageSide)) {
        r.skip(iw, "larger than 4096 x 4096");
        return nullptr;
    }
    PngDecodeResult png = decodePng(img.image, label + ":" + iw);
    if (!png.ok()) {
        r.skip(iw, png.error);
        return nullptr;
    }
    if (png.picture->width() > kMaxImageSide || png.picture->height() > kMaxImageSide) {
        r.skip(iw, "larger than 4096 x 4096");
        return nullptr;
    }
    auto tex = Texture::create(std::move(*png.picture), img.name.empty() ? iw : img.name);
    if (!tex) return nullptr;
    if (t.sampler >= 0 && static_cast<size_t>(t.sampler) < g.samplers.size()) {
        const tinygltf::Sampler& s = g.samplers[static_cast<size_t>(t.sampler)];
        // Just the horizontal wrap mode is looked at, and any mode but clamp becomes Repeat,
        // mirrored repeat included. A texture without a sampler repeats too, which is the glTF
        // default.
        tex->setWrapMode(s.wrapS == TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE ? TextureWrapMode::Clamp
                                                                        : TextureWrapMode::Repeat);
        if (s.magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST) tex->setFilterMode(FilterMode::Point);
    } else {
        tex->setWrapMode(TextureWrapMode::Repeat);
    }
    return tex;
}

// Maps a glTF material onto one of the two mesh shaders. Blending and double-sidedness are written
// as float switches, which MeshRenderer::collect3D compares with 0.5, so 1 turns them on. A
// texture that cannot be read is left unset and the material still loads.
std::shared_ptr<Material> readMaterial(const tinygltf::Model& g, size_t i, const Reader& r,
                                       const std::string& label) {
    const tinygltf::Material& gm = g.materials[i];
    bool unlit = gm.extensions.count("KHR_materials_unlit") > 0;
    auto m = Material::create(unlit ? "Mesh/Unlit" : "Mesh/Lit");
    m->setName(gm.name.empty() ? "Material" + std::to_string(i) : gm.name);
    const auto& f = gm.pbrMetallicRoughness.baseColorFactor;
    if (f.size() == 4)
        m->setColor("_Color", Color{static_cast<float>(f[0]), static_cast<float>(f[1]),
                                    static_cast<float>(f[2]), static_cast<float>(f[3])});
    if (auto t = readTexture(g, gm.pbrMetallicRoughness.baseColorTexture.index, r, label))
        m->setTexture("_MainTex", t);
    if (gm.alphaMode == "BLEND") m->setFloat("_Transparent", 1);
    if (gm.alphaMode == "MASK") m->setFloat("_Cutoff", static_cast<float>(gm.alphaCutoff));
    if (gm.doubleSided) m->setFloat("_DoubleSided", 1);
    return m;
}

bool finite(const std::vector<float>& v) {
    return std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); });
}

// One glTF mesh: its triangle primitives as submeshes over one vertex list.
ModelMesh readMesh(const tinygltf::Model& g, size_t mi, const Reader& r,
                   const std::vector<std::shared_ptr<Material>>& mats) {
    // Works in two passes: the first learns which attributes and shapes occur, the second appends
    // one primitive after another. A primitive that is skipped fails its check before any of it is
    // appended, so vertices, attributes, submeshes and out.materials stay in step.
    const tinygltf::Mesh& gm = g.meshes[mi];
    ModelMesh out;
    auto mesh = std::make_shared<Mesh>();
    mesh->name = gm.name.empty() ? "Mesh" + std::to_string(mi) : gm.name;
    std::vector<std::vector<uint32_t>> subs;
    bool anyNormals = false, anyUv = false, anyUv1 = false, anyColor = false, anyTangent = false;
    // An attribute that one primitive carries is filled with a default for those that lack it,
    // because a list must be empty or as long as vertices; MeshRenderer::collect draws nothing
    // when normals, uv or colours break that rule.
    for (const auto& p : gm.primitives) {
        anyNormals |= p.attributes.count("NORMAL") > 0;
        anyUv |= p.attributes.count("TEXCOORD_0") > 0;
        anyUv1 |= p.attributes.count("TEXCOORD_1") > 0;
        anyColor |= p.attributes.count("COLOR_0") > 0;
        anyTangent |= p.attributes.count("TANGENT") > 0;
    }
    size_t shapeCount = gm.primitives.empty() ? 0 : gm.primitives[0].targets.size();
    std::vector<BlendShape> shapes(shapeCount);
    std::vector<std::string> targetNames;
    // glTF has no field of its own for shape names, and exporters commonly put them in the mesh's
    // extras. An entry that is not a string becomes an empty name, so the later names keep their
    // positions.
    if (gm.extras.Has("targetNames") && gm.extras.Get("targetNames").IsArray()) {
        const auto& tn = gm.extras.Get("targetNames");
        for (size_t k = 0; k < tn.ArrayLen(); ++k)
            targetNames.push_back(
                tn.Get(static_cast<int>(k)).IsString() ? tn.Get(static_cast<int>(k)).Get<std::string>() : "");
    }
    // Missing or empty names fall back to the shape's number, as clip tracks address shapes by
    // name: with targetNames ["Smile"] and two targets, the second is "shape1".
    for (size_t k = 0; k < shapeCount; ++k)
        shapes[k].name =
            k < targetNames.size() && !targetNames[k].empty() ? targetNames[k] : "shape" + std::to_string(k);
    // Once false it stays false and the mesh loads with no shapes at all, since a partial set
    // would leave deltas for some of the vertices only.
    bool shapesOk = shapeCount > 0;

    for (size_t pi = 0; pi < gm.primitives.size(); ++pi) {
        const tinygltf::Primitive& p = gm.primitives[pi];
        std::string where = "meshes[" + std::to_string(mi) + "].primitives[" + std::to_string(pi) + "]";
        // The -1 is a mode left unset, which glTF defines as triangles. Strips, fans, lines and
        // points are skipped.
        if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) {
            r.skip(where, "mode " + std::to_string(p.mode) + " is not triangles");
            continue;
        }
        auto pos = p.attributes.find("POSITION");
        if (pos == p.attributes.end()) {
            r.skip(where, "no POSITION");
            continue;
        }
        std::vector<float> P, N, T, UV, UV1, C;
        if (!r.floats(pos->second, 3, P, where + ".attributes.POSITION")) continue;
        if (!finite(P)) {
            r.skip(where + ".attributes.POSITION", "positions are not finite");
            continue;
        }
        size_t n = P.size() / 3;
        // Adds what earlier primitives brought, so that several of them cannot together pass the
        // limit the reader puts on each.
        if (mesh->vertices.size() + n > kMaxVertices) {
            r.skip(where, "over 4 million vertices");
            continue;
        }
        // Reads an optional attribute. A missing, unreadable or wrongly sized one leaves v empty
        // and the defaults further down take its place, so a bad normal list does not cost the
        // primitive.
        auto attr = [&](const char* name, int comps, std::vector<float>& v) {
            auto it = p.attributes.find(name);
            if (it == p.attributes.end()) return;
            if (!r.floats(it->second, comps, v, where + ".attributes." + name) ||
                v.size() != n * static_cast<size_t>(comps)) {
                if (!v.empty()) r.skip(where + ".attributes." + name, "count does not match POSITION");
                v.clear();
            }
        };
        attr("NORMAL", 3, N);
        attr("TANGENT", 4, T);
        attr("TEXCOORD_0", 2, UV);
        attr("TEXCOORD_1", 2, UV1);
        // Colours may have three or four parts. The accessor's type is looked up only when count()
        // is not zero, which proves the index valid; otherwise four parts are assumed and the
        // usual checks in attr follow.
        if (auto it = p.attributes.find("COLOR_0"); it != p.attributes.end()) {
            int comps = tinygltf::GetNumComponentsInType(
                static_cast<uint32_t>(r.count(it->second) ? g.accessors[static_cast<size_t>(it->second)].type
                                                          : TINYGLTF_TYPE_VEC4));
            attr("COLOR_0", comps == 3 ? 3 : 4, C);
            if (comps == 3 && !C.empty()) {
                std::vector<float> c4;
                for (size_t k = 0; k < n; ++k)
                    c4.insert(c4.end(), {C[k * 3], C[k * 3 + 1], C[k * 3 + 2], 1.f});
                C = std::move(c4);
            }
        }
        std::vector<uint32_t> idx;
        if (p.indices >= 0) {
            if (!r.indices(p.indices, idx, where + ".indices")) continue;
        } else {
            idx.resize(n);
            for (size_t k = 0; k < n; ++k) idx[k] = static_cast<uint32_t>(k);
        }
        // The indices still count from this primitive's first vertex, so they are compared with n
        // and not with the mesh's total.
        if (idx.size() % 3 != 0 || std::any_of(idx.begin(), idx.end(), [&](uint32_t i) { return i >= n; })) {
            r.skip(where + ".indices", "an index past the vertex count or not whole triangles");
            continue;
        }
        // Must be taken before the vertices are appended: it is the offset that turns the
        // primitive's own indices into indices of the shared list.
        uint32_t base = static_cast<uint32_t>(mesh->vertices.size());
        // Right-handed to left-handed: x negated, each winding reversed.
        for (size_t k = 0; k < n; ++k) {
            mesh->vertices.push_back({-P[k * 3], P[k * 3 + 1], P[k * 3 + 2]});
            if (anyNormals)
                mesh->normals.push_back(N.empty() ? Vec3(0, 1, 0)
                                                  : Vec3(-N[k * 3], N[k * 3 + 1], N[k * 3 + 2]));
            // The w part gives the side of the bitangent, cross(normal, tangent) * w. Mirroring x
            // flips the sign of that cross product, so w is negated along with x.
            if (anyTangent)
                mesh->tangents.push_back(T.empty()
                                             ? Vec4(1, 0, 0, 1)
                                             : Vec4(-T[k * 4], T[k * 4 + 1], T[k * 4 + 2], -T[k * 4 + 3]));
            if (anyUv) mesh->uv.push_back(UV.empty() ? Vec2(0) : Vec2(UV[k * 2], UV[k * 2 + 1]));
            if (anyUv1) mesh->uv1.push_back(UV1.empty() ? Vec2(0) : Vec2(UV1[k * 2], UV1[k * 2 + 1]));
            if (anyColor)
                mesh->colors.push_back(C.empty() ? Color{1, 1, 1, 1}
                                                 : Color{C[k * 4], C[k * 4 + 1], C[k * 4 + 2], C[k * 4 + 3]});
        }
        std::vector<uint32_t> tri(idx.size());
        // The last two corners change places, since mirroring x alone would turn the front faces
        // away. With base 4 the triangle 0, 1, 2 becomes 4, 6, 5.
        for (size_t k = 0; k + 2 < idx.size(); k += 3) {
            tri[k] = base + idx[k];
            tri[k + 1] = base + idx[k + 2];
            tri[k + 2] = base + idx[k + 1];
        }
        // Blend shapes: every primitive must carry the same targets.
        if (shapesOk && p.targets.size() != shapeCount) {
            r.skip(where + ".targets", "a different number of morph targets; shapes dropped");
            shapesOk = false;
        }
        // Appends n deltas per shape for this primitive, which keeps the shape lists as long as
        // vertices. A target without POSITION moves nothing and gets zeros; one that cannot be
        // read drops all the shapes.
        for (size_t k = 0; shapesOk && k < shapeCount; ++k) {
            std::vector<float> dp, dn;
            std::string tw = where + ".targets[" + std::to_string(k) + "]";
            auto tp = p.targets[k].find("POSITION");
            if (tp != p.targets[k].end() &&
                (!r.floats(tp->second, 3, dp, tw + ".POSITION") || dp.size() != n * 3)) {
                r.skip(tw, "wrong count; shapes dropped");
                shapesOk = false;
                break;
            }
            // Unreadable normal deltas are treated as absent: zeros are used and the shape keeps
            // its movement.
            auto tn = p.targets[k].find("NORMAL");
            if (tn != p.targets[k].end() &&
                (!r.floats(tn->second, 3, dn, tw + ".NORMAL") || dn.size() != n * 3))
                dn.clear();
            for (size_t v = 0; v < n; ++v) {
                shapes[k].deltaVertices.push_back(
                    dp.empty() ? Vec3(0) : Vec3(-dp[v * 3], dp[v * 3 + 1], dp[v * 3 + 2]));
                shapes[k].deltaNormals.push_back(dn.empty() ? Vec3(0)
                                                            : Vec3(-dn[v * 3], dn[v * 3 + 1], dn[v * 3 + 2]));
            }
        }
        subs.push_back(std::move(tri));
        // A primitive without a material index gets a default lit one, and an index outside the
        // list leaves null. An entry is pushed either way, so that materials and submeshes share
        // their numbering.
        std::shared_ptr<Material> mat;
        if (p.material >= 0 && static_cast<size_t>(p.material) < mats.size())
            mat = mats[static_cast<size_t>(p.material)];
        if (p.material < 0) mat = Material::create("Mesh/Lit");
        out.materials.push_back(mat);
    }
    // With no usable primitive the mesh still gets one empty submesh, while out.materials stays
    // empty.
    if (subs.empty()) subs.emplace_back();
    mesh->setSubMeshCount(static_cast<int>(subs.size()));
    for (size_t s = 0; s < subs.size(); ++s) mesh->setSubmesh(static_cast<int>(s), std::move(subs[s]));
    // Weights are turned from 0..1 into 0..100, so 0.25 becomes 25, and one that is not finite
    // becomes 0.
    if (shapesOk) {
        mesh->blendShapes = std::move(shapes);
        // The mesh's default weights (0..1 in the file), when there is one per shape.
        if (gm.weights.size() == mesh->blendShapes.size())
            for (double w : gm.weights)
                out.weights.push_back(std::isfinite(w) ? static_cast<float>(w) * 100.f : 0.f);
        else if (!gm.weights.empty())
            r.skip("meshes[" + std::to_string(mi) + "].weights", "not one weight per morph target");
    }
    out.mesh = mesh;
    return out;
}

// The track property a clip uses for a blend-shape weight of the renderer on the node it targets.
std::string shapeWeightProperty(const std::string& shape) {
    // A shape "Smile" gives "SkinnedMeshRenderer.blendShape.Smile". The prefix names the renderer
    // that instantiate adds to nodes whose mesh has shapes.
    return "SkinnedMeshRenderer.blendShape." + shape;
}

// One animation as a clip: translation, rotation and scale channels become localPosition, localRotation
// (x, y, z, w) and localScale tracks in the engine's frame; morph weights become one shape-weight track per
// shape of the node's mesh (0..1 in the file, 0..100 here). Cubic-spline tangents stay per second: the
// track scales them by each key interval.
std::shared_ptr<AnimationClip> readClip(const tinygltf::Model& g, size_t ai, const Reader& r,
                                        const std::vector<int>& nodeOf, const std::vector<std::string>& paths,
                                        const Model& model) {
    // Channels that fail a check are skipped one at a time, so the clip can come back with fewer
    // tracks than the file has, or with none.
    const tinygltf::Animation& a = g.animations[ai];
    auto clip = std::make_shared<AnimationClip>();
    clip->name = a.name.empty() ? "Clip" + std::to_string(ai) : a.name;
    for (size_t ci = 0; ci < a.channels.size(); ++ci) {
        const tinygltf::AnimationChannel& ch = a.channels[ci];
        std::string where = "animations[" + std::to_string(ai) + "].channels[" + std::to_string(ci) + "]";
        // nodeOf turns the file's node number into the model's; it holds -1 for a node that the
        // loaded scene does not reach.
        if (ch.target_node < 0 || static_cast<size_t>(ch.target_node) >= nodeOf.size() ||
            nodeOf[static_cast<size_t>(ch.target_node)] < 0) {
            r.skip(where, "no target node");
            continue;
        }
        const int node = nodeOf[static_cast<size_t>(ch.target_node)];
        // Shapes of the node's mesh, for weight channels.
        const std::vector<BlendShape>* shapes = nullptr;
        // The shapes are taken from the mesh as loaded, so a mesh whose shapes were dropped gets
        // no weight tracks. This is why fromGlb has to read the meshes before the clips.
        if (ch.target_path == "weights") {
            int mi = model.nodes[static_cast<size_t>(node)].mesh;
            if (mi >= 0 && model.meshes[static_cast<size_t>(mi)].mesh)
                shapes = &model.meshes[static_cast<size_t>(mi)].mesh->blendShapes;
            if (!shapes || shapes->empty()) {
                r.skip(where, "morph weights for a node without blend shapes");
                continue;
            }
        }
        int dims = ch.target_path == "rotation" ? 4 : ch.target_path == "weights" ? 1 : 3;
        const char* property = ch.target_path == "translation" ? "localPosition"
                               : ch.target_path == "rotation"  ? "localRotation"
                               : ch.target_path == "scale"     ? "localScale"
                               : ch.target_path == "weights"   ? "weights"
                                                               : nullptr;
        if (!property || ch.sampler < 0 || static_cast<size_t>(ch.sampler) >= a.samplers.size()) {
            r.skip(where, "no sampler or an unknown path");
            continue;
        }
        const tinygltf::AnimationSampler& s = a.samplers[static_cast<size_t>(ch.sampler)];
        std::vector<float> times, values;
        if (!r.floats(s.input, 1, times, where + ".input") ||
            !r.floats(s.output, shapes ? 1 : dims, values, where + ".output"))
            continue;
        bool cubic = s.interpolation == "CUBICSPLINE";
        size_t per = cubic ? 3 : 1;
        // Weight outputs hold every shape's value per key: shapes x keys (x 3 for cubic splines).
        size_t channels = shapes ? shapes->size() : 1;
        // Two shapes with three cubic keys need 3 * 3 * 2 * 1 = 18 values. The exact match is what
        // lets the pointer arithmetic below go without further checks.
        if (times.empty() || values.size() != times.size() * per * channels * static_cast<size_t>(dims)) {
            r.skip(where, "output count does not match the key times");
            continue;
        }
        bool increasing = true;
        // Times must rise strictly, as two equal neighbours would make a key interval of zero
        // length.
        for (size_t k = 1; k < times.size(); ++k) increasing = increasing && times[k] > times[k - 1];
        if (!increasing ||
            !std::all_of(times.begin(), times.end(), [](float t) { return std::isfinite(t); })) {
            r.skip(where, "key times do not increase");
            continue;
        }
        if (!finite(values)) {
            r.skip(where + ".output", "values are not finite");
            continue;
        }
        const KeyInterpolation interpolation = s.interpolation == "STEP" ? KeyInterpolation::Constant
                                               : cubic                   ? KeyInterpolation::Cubic
                                                                         : KeyInterpolation::Linear;
        // A transform channel makes one pass and a weight channel one per shape; each shape gets
        // its own track, all with the same key times.
        for (size_t sh = 0; sh < channels; ++sh) {
            AnimationTrack tr;
            tr.path = paths[static_cast<size_t>(node)];
            tr.property = shapes ? shapeWeightProperty((*shapes)[sh].name) : std::string(property);
            tr.dims = dims;
            tr.interpolation = interpolation;
            // Right-handed to left-handed: positions' x negated, rotations (x, -y, -z, w); weights x 100.
            auto convert = [&](const float* in, float* out) {
                // Tangents go through this as well, because a slope is mirrored and scaled just as
                // its value is. Scale tracks pass unchanged: mirroring an axis does not alter
                // sizes along it.
                for (int d = 0; d < dims; ++d) out[d] = in[d];
                if (shapes) out[0] *= 100.f;
                if (dims == 3 && tr.property == "localPosition") out[0] = -out[0];
                if (dims == 4) {
                    out[1] = -out[1];
                    out[2] = -out[2];
                }
            };
            // Stride of one key's element in the output, and of the in-tangent / value / out-tangent
            // blocks of a cubic key.
            const size_t block = channels * static_cast<size_t>(dims);
            for (size_t k = 0; k < times.size(); ++k) {
                AnimationKey key;
                key.time = times[k];
                // With two shapes a cubic key takes 3 * 2 = 6 floats. For key 1 of shape 1 the
                // base is 1 * 3 * 2 + 1 = 7, so the in-tangent is at 7, the value at 9 and the
                // out-tangent at 11.
                const float* base = values.data() + k * per * block + sh * static_cast<size_t>(dims);
                if (cubic) {
                    convert(base, key.inTangent);
                    convert(base + block, key.value);
                    convert(base + 2 * block, key.outTangent);
                    key.hasTangents = true;
                } else {
                    convert(base, key.value);
                }
                tr.keys.push_back(key);
            }
            clip->tracks.push_back(std::move(tr));
        }
        clip->length = std::max(clip->length, times.back());
    }
    return clip;
}

// Names of one kind of sub-asset must be unique for "#<kind>/<name>" to pick one: a repeat warns and the
// first keeps the name.
template <class List, class NameOf>
void warnRepeatedNames(const List& list, const char* jsonList, const char* kind, NameOf nameOf,
                       const std::string& label) {
    // Each name is compared with those before it and the break stops at the first match. For the
    // names A, B, A, A, entries 2 and 3 log one line each, both pointing at entry 0, the one that
    // the find methods return.
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t k = 0; k < i; ++k)
            if (nameOf(list[i]) == nameOf(list[k])) {
                log::warning(
                    format("{0}: {1}[{2}]: the {3} name \"{4}\" is taken by {1}[{5}], which \"#{3}/{4}\" "
                           "names",
                           label, jsonList, i, kind, nameOf(list[i]), k));
                break;
            }
}

}  // namespace

// Refuses the file as a whole for a bad container, outside addresses, an unknown required
// extension or a broken node tree. After that the parts load in a fixed order, as meshes take the
// materials and clips take the meshes' shapes, and what cannot be read in them is logged and left
// out.
std::shared_ptr<Model> Model::fromGlb(std::span<const uint8_t> bytes, const std::string& label,
                                      std::string& error) {
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(keepImageBytes, nullptr);
    tinygltf::Model g;
    std::string err, warn;
    // The parser takes the size as an unsigned int, and the cast below would cut a larger one
    // short.
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<unsigned int>::max())) {
        error = "file too large";
        return nullptr;
    }
    // The container's version: the parser reads any, and a later version may lay chunks out otherwise.
    if (bytes.size() >= 12 && (bytes[4] != 2 || bytes[5] != 0 || bytes[6] != 0 || bytes[7] != 0)) {
        // The version is stored low byte first, so the bytes 1, 0, 0, 0 are reported as version 1.
        error = "container version " +
                std::to_string(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24) + ", 2 expected";
        return nullptr;
    }
    if (!loader.LoadBinaryFromMemory(&g, &err, &warn, bytes.data(),
                                     static_cast<unsigned int>(bytes.size()))) {
        error = err.empty() ? "not a glTF binary file" : err;
        while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
        return nullptr;
    }
    // Everything comes from the file itself: external and data: addresses are refused.
    for (size_t i = 0; i < g.buffers.size(); ++i)
        if (!g.buffers[i].uri.empty()) {
            error = "buffers[" + std::to_string(i) + "]: external or data: addresses are not read";
            return nullptr;
        }
    for (size_t i = 0; i < g.images.size(); ++i)
        if (!g.images[i].uri.empty()) {
            error = "images[" + std::to_string(i) + "]: external or data: addresses are not read";
            return nullptr;
        }
    for (const std::string& ext : g.extensionsRequired)
        if (ext != "KHR_materials_unlit") {
            error = "extensionsRequired: " + ext + " is not supported";
            return nullptr;
        }
    // The node tree: each node reached once, no deeper than 256.
    auto model = std::make_shared<Model>();
    model->name = label;
    std::vector<int> roots;
    // Without a default scene the first one is loaded. Nodes that the chosen scene does not reach
    // are left out of the model.
    int sceneIndex = g.defaultScene >= 0 ? g.defaultScene : 0;
    if (sceneIndex < static_cast<int>(g.scenes.size())) {
        roots = g.scenes[static_cast<size_t>(sceneIndex)].nodes;
    } else {
        // No scene: every node no other node names as a child.
        std::vector<bool> child(g.nodes.size());
        for (const auto& n : g.nodes)
            for (int c : n.children)
                if (c >= 0 && static_cast<size_t>(c) < child.size()) child[static_cast<size_t>(c)] = true;
        for (size_t i = 0; i < g.nodes.size(); ++i)
            if (!child[i]) roots.push_back(static_cast<int>(i));
    }
    std::vector<bool> seen(g.nodes.size());
    // Maps the file's node numbers to positions in model->nodes, which follow the order of the
    // visit. If the scene starts at node 2 and its child is node 0, nodeOf[2] is 0 and nodeOf[0]
    // is 1.
    std::vector<int> nodeOf(g.nodes.size(), -1);
    std::function<bool(int, int, int, const std::string&)> visit = [&](int ni, int parent, int depth,
                                                                       const std::string& where) {
        if (ni < 0 || static_cast<size_t>(ni) >= g.nodes.size()) {
            error = where + ": node " + std::to_string(ni) + " does not exist";
            return false;
        }
        // Catches a node with two parents and a cycle alike, because seen is set before the
        // children are visited.
        if (seen[static_cast<size_t>(ni)]) {
            error = "nodes[" + std::to_string(ni) + "] is reached twice";
            return false;
        }
        if (depth > kMaxDepth) {
            error = "nodes[" + std::to_string(ni) + "] is deeper than 256";
            return false;
        }
        seen[static_cast<size_t>(ni)] = true;
        const tinygltf::Node& n = g.nodes[static_cast<size_t>(ni)];
        ModelNode mn;
        mn.name = n.name.empty() ? "Node" + std::to_string(ni) : n.name;
        mn.parent = parent;
        if (n.translation.size() == 3)
            mn.position = {-static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                           static_cast<float>(n.translation[2])};
        // Mirroring x keeps turns about x and reverses those about y and z. The file stores x, y,
        // z, w, while the Quat constructor takes w first.
        if (n.rotation.size() == 4)
            mn.rotation =
                glm::normalize(Quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                    -static_cast<float>(n.rotation[1]), -static_cast<float>(n.rotation[2])));
        if (n.scale.size() == 3)
            mn.scale = {static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]),
                        static_cast<float>(n.scale[2])};
        mn.mesh = n.mesh >= 0 && static_cast<size_t>(n.mesh) < g.meshes.size() ? n.mesh : -1;
        if (n.skin >= 0) log::info(label + ": nodes[" + std::to_string(ni) + "]: skins are ignored");
        // The node is stored before its children, so a parent's index is lower than theirs; the
        // path loop below and instantiate both rely on it. An index is passed down because the
        // vector may move its elements as it grows.
        int me = static_cast<int>(model->nodes.size());
        nodeOf[static_cast<size_t>(ni)] = me;
        model->nodes.push_back(std::move(mn));
        for (int c : n.children)
            if (!visit(c, me, depth + 1, "nodes[" + std::to_string(ni) + "].children")) return false;
        return true;
    };
    for (int root : roots)
        if (!visit(root, -1, 0, "scenes[" + std::to_string(sceneIndex) + "].nodes")) return nullptr;

    Reader r(g, label);
    // One entry is added per entry in the file, even when parts of it could not be read, so the
    // file's material and mesh numbers index these lists directly.
    for (size_t i = 0; i < g.materials.size(); ++i) model->materials.push_back(readMaterial(g, i, r, label));
    for (size_t i = 0; i < g.meshes.size(); ++i) model->meshes.push_back(readMesh(g, i, r, model->materials));
    // Node paths from the instance's root, for the clips' tracks.
    std::vector<std::string> paths(model->nodes.size());
    // The instance's root is not part of a path: a top node Hips with a child Spine gives "Hips"
    // and "Hips/Spine".
    for (size_t i = 0; i < model->nodes.size(); ++i) {
        const ModelNode& n = model->nodes[i];
        paths[i] = n.parent >= 0 ? paths[static_cast<size_t>(n.parent)] + "/" + n.name : n.name;
    }
    // A model of one top node moves as a whole by that node's translation under root motion.
    int tops = 0;
    for (const ModelNode& n : model->nodes) tops += n.parent < 0;
    for (size_t ai = 0; ai < g.animations.size(); ++ai) {
        model->clips.push_back(readClip(g, ai, r, nodeOf, paths, *model));
        // A single top node was visited first, so it is nodes[0] and paths[0] is its path.
        if (tops == 1) model->clips.back()->rootMotionPath = paths[0];
    }
    warnRepeatedNames(
        model->meshes, "meshes", "mesh",
        [](const ModelMesh& m) { return m.mesh ? m.mesh->name : std::string(); }, label);
    warnRepeatedNames(
        model->materials, "materials", "material",
        [](const std::shared_ptr<Material>& m) { return m ? m->name() : std::string(); }, label);
    warnRepeatedNames(
        model->clips, "animations", "clip",
        [](const std::shared_ptr<AnimationClip>& c) { return c ? c->name : std::string(); }, label);
    return model;
}

// Makes one extra object as the root and puts the file's top nodes under it, each node with its
// pose in local space. Meshes and materials are passed on as shared pointers, so instances start
// out sharing them.
Object* Model::instantiate(Transform* parent, const std::string& rootName) const {
    Object* root = Object::create(rootName.empty() ? name + "(Clone)" : rootName, parent);
    std::vector<Object*> made(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        const ModelNode& n = nodes[i];
        // made is filled in node order, so the parent's object is already there when a child asks
        // for it.
        Transform* p = n.parent >= 0 ? &made[static_cast<size_t>(n.parent)]->transform() : &root->transform();
        Object* o = Object::create(n.name, p);
        o->transform().setLocalPosition(n.position);
        o->transform().setLocalRotation(n.rotation);
        o->transform().setLocalScale(n.scale);
        if (n.mesh >= 0) {
            const ModelMesh& mm = meshes[static_cast<size_t>(n.mesh)];
            // Sub-asset references, so copies of the instance carry the same mesh and materials.
            auto ref = [this](const char* kind, const std::string& part) {
                return name + "#" + kind + "/" + part;
            };
            o->addComponent<MeshFilter>()->setSharedMesh(
                AssetRef<Mesh>(mm.mesh, mm.mesh ? ref("mesh", mm.mesh->name) : std::string()));
            MeshRenderer* mr = nullptr;
            if (mm.mesh && !mm.mesh->blendShapes.empty())
                mr = o->addComponent<SkinnedMeshRenderer>();
            else
                mr = o->addComponent<MeshRenderer>();
            // The holder received its mesh before this renderer was added, so the renderer is
            // handed the mesh here as well.
            mr->takeHolderMesh(mm.mesh);
            std::vector<AssetRef<Material>> mats;
            for (const auto& m : mm.materials)
                mats.emplace_back(m, m ? ref("material", m->name()) : std::string());
            // The first material becomes the renderer's own, the one submeshMaterial prefers for
            // submesh 0. Its reference is set separately because setMaterial is given just the
            // asset.
            if (!mats.empty()) {
                mr->setMaterial(mats[0].asset);
                mr->sharedMaterial.reference = mats[0].reference;
            }
            mr->setMaterialRefs(mats);
            // The weights are already in 0..100. The list is empty for a mesh without shapes, so a
            // plain renderer misses nothing.
            if (auto* smr = dynamic_cast<SkinnedMeshRenderer*>(mr))
                for (size_t k = 0; k < mm.weights.size(); ++k)
                    if (mm.weights[k] != 0) smr->setBlendShapeWeight(static_cast<int>(k), mm.weights[k]);
        }
        made[i] = o;
    }
    return root;
}

// The first match in file order wins; a mesh without a name in the file is found as "Mesh<i>".
std::shared_ptr<Mesh> Model::findMesh(const std::string& n) const {
    for (const ModelMesh& m : meshes)
        if (m.mesh && m.mesh->name == n) return m.mesh;
    return nullptr;
}

std::shared_ptr<AnimationClip> Model::findClip(const std::string& n) const {
    for (const auto& c : clips)
        if (c && c->name == n) return c;
    return nullptr;
}

std::shared_ptr<Material> Model::findMaterial(const std::string& n) const {
    for (const auto& m : materials)
        if (m && m->name() == n) return m;
    return nullptr;
}

namespace {
std::shared_ptr<Model> loadModel(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open";
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string label = path;
    // Keeps the last folder and the file name: "assets/Models/Cow.glb" becomes "Models/Cow.glb". A
    // path with a single folder stays whole.
    if (auto slash = label.find_last_of('/'); slash != std::string::npos) {
        auto prev = label.find_last_of('/', slash - 1);
        label = label.substr(prev == std::string::npos ? 0 : prev + 1);
    }
    auto m = Model::fromGlb(bytes, label, error);
    if (!m) error = label + ": " + error;  // the caller's one line names the file
    if (m) {
        // Without a slash find_last_of gives npos, and npos + 1 is 0, so the whole path counts as
        // the file name. The last dot ends the stem: "Cow.v2.glb" gives "Cow.v2".
        std::string stem = path.substr(path.find_last_of('/') + 1);
        m->name = stem.substr(0, stem.rfind('.'));
    }
    return m;
}

// "<model>#mesh/<name>", "#material/<name>", "#clip/<name>": the first of that name, as the type asked for.
std::shared_ptr<void> modelPart(const Model& m, const std::string& part, std::type_index type,
                                std::string& error) {
    // Splits at the first slash, so the name may hold more of them: "mesh/Body/Left" asks for the
    // mesh "Body/Left". Without a slash the whole part is the kind and the name is empty.
    auto slash = part.find('/');
    std::string kind = part.substr(0, slash), name = slash == std::string::npos ? "" : part.substr(slash + 1);
    std::shared_ptr<void> found;
    std::type_index is = typeid(void);
    if (kind == "mesh") {
        found = m.findMesh(name);
        is = typeid(Mesh);
    } else if (kind == "material") {
        found = m.findMaterial(name);
        is = typeid(Material);
    } else if (kind == "clip") {
        found = m.findClip(name);
        is = typeid(AnimationClip);
    } else {
        error = "names \"" + kind + "\", not a mesh, material or clip of model " + m.name;
        return nullptr;
    }
    // The result is returned without its type, so the type asked for has to match the kind found;
    // typeid(void) accepts any of the three. This comes before the null check, so a wrong kind is
    // reported even when the name does not exist either.
    if (type != is && type != std::type_index(typeid(void))) {
        error = "names a " + kind + ", not the kind of asset this field holds";
        return nullptr;
    }
    if (!found) error = "names no " + kind + " \"" + name + "\" of model " + m.name;
    return found;
}

// Runs during static initialisation, so no other code has to call it. Sub-assets are registered
// after the loader, and only if that returned true.
[[maybe_unused]] const bool kModelLoader =
    registerAssetLoader<Model>("model", loadModel) && registerSubAssets<Model>("model", modelPart);
}  // namespace

}  // namespace engine
