/*
 * Reads and writes field values as JSON, with read problems reported against the file, object and
 * field being read. The codecs for vectors, colours and rectangles share readFloats and
 * writeFloats, which accept or produce either an array or an object with named keys; recordStyle
 * picks the object form when writing. A codec copies the current value into a temporary, lets
 * readFloats overwrite what the content supplies, and stores the result only on success.
 */
#include "engine/core/FieldCodec.hpp"

#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/core/MathUtil.hpp"

namespace engine {

void ReadContext::warn(const std::string& message) {
    log::warning(file + ": " + objectPath + (field.empty() ? "" : " field " + field) + ": " + message);
}
void ReadContext::error(const std::string& message) {
    log::error(file + ": " + objectPath + (field.empty() ? "" : " field " + field) + ": " + message);
}
void ReadContext::deferObject(std::string path, std::function<void(Object*)> assign) {
    (void)path;
    // Nothing is looked up here: the callback runs at once with null, before this call returns, so
    // it must accept null.
    assign(nullptr);
}
std::shared_ptr<void> ReadContext::loadAsset(const std::string&, std::type_index) { return nullptr; }
std::string WriteContext::pathOf(const Object*) { return {}; }
std::string WriteContext::assetReference(const void*) { return {}; }

EnumRegistry& EnumRegistry::get() {
    // Built on first use, so types can be registered during static initialisation whatever the
    // order of the source files.
    static EnumRegistry r;
    return r;
}
void EnumRegistry::add(std::type_index t, std::vector<std::pair<std::string, int>> members) {
    // Adding a type again replaces its earlier member list.
    map_[t] = std::move(members);
}
const std::vector<std::pair<std::string, int>>* EnumRegistry::members(std::type_index t) const {
    auto it = map_.find(t);
    return it == map_.end() ? nullptr : &it->second;
}

namespace detail {
const char* const kXYZW[4] = {"x", "y", "z", "w"};
const char* const kRGBA[4] = {"r", "g", "b", "a"};

double floatForJson(float f) {
    // JSON has no infinity or NaN, so these are written as 0.
    if (!std::isfinite(f)) return 0.0;
    char buf[32];
    // Goes through the shortest text that reads back as the same float. Widening 0.1f directly
    // would write 0.10000000149011612; this way it is 0.1.
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    double d = 0;
    std::from_chars(buf, res.ptr, d);
    return d;
}

bool readNumber(const nlohmann::json& j, double& out) {
    if (!j.is_number()) return false;
    out = j.get<double>();
    return true;
}

// The old contents of out serve as defaults. With n = 3, [1, 2] sets two values and keeps the
// third, and extra elements are ignored. A non-number in an array fails the read, possibly after
// earlier elements were stored, while in an object it is skipped like a missing key.
bool readFloats(const nlohmann::json& j, float* out, int n, const char* const* keys) {
    if (j.is_array()) {
        for (int i = 0; i < n && i < static_cast<int>(j.size()); ++i) {
            if (!j[static_cast<size_t>(i)].is_number()) return false;
            checkedToFloat(j[static_cast<size_t>(i)].get<double>(), out[i], out[i]);
        }
        return true;
    }
    if (j.is_object()) {
        for (int i = 0; i < n; ++i) {
            auto it = j.find(keys[i]);
            if (it != j.end() && it->is_number()) checkedToFloat(it->get<double>(), out[i], out[i]);
        }
        return true;
    }
    return false;
}

nlohmann::json writeFloats(const float* v, int n, const char* const* keys, bool asObject) {
    if (asObject) {
        nlohmann::json o = nlohmann::json::object();
        for (int i = 0; i < n; ++i) o[keys[i]] = floatForJson(v[i]);
        return o;
    }
    nlohmann::json a = nlohmann::json::array();
    for (int i = 0; i < n; ++i) a.push_back(floatForJson(v[i]));
    return a;
}
}  // namespace detail

bool FieldCodec<Quat>::read(Quat& q, const nlohmann::json& j, ReadContext&) {
    // Only an object with "w" is taken as a raw quaternion. An array is read as Euler angles even
    // if it has four numbers, of which the last is ignored.
    if (j.is_object() && j.contains("w")) {
        float f[4] = {q.x, q.y, q.z, q.w};
        detail::readFloats(j, f, 4, detail::kXYZW);
        // This constructor takes w first, while the array holds it last.
        q = Quat(f[3], f[0], f[1], f[2]);
        return true;
    }
    // Unlike the quaternion form, angles left out become 0 instead of keeping their current value.
    float e[3] = {0, 0, 0};
    if (!detail::readFloats(j, e, 3, detail::kXYZW)) return false;
    q = math::euler({e[0], e[1], e[2]});
    return true;
}
nlohmann::json FieldCodec<Quat>::write(const Quat& q, WriteContext& ctx) {
    Vec3 e = math::eulerAngles(q);
    // The angles are passed as a pointer to x, which relies on x, y and z lying next to each other
    // in Vec3.
    return detail::writeFloats(&e.x, 3, detail::kXYZW, ctx.recordStyle);
}

bool FieldCodec<Color32>::read(Color32& c, const nlohmann::json& j, ReadContext&) {
    // Channels are on the 0 to 255 scale, not 0 to 1, and those left out keep their current value.
    float f[4] = {float(c.r), float(c.g), float(c.b), float(c.a)};
    if (!detail::readFloats(j, f, 4, detail::kRGBA)) return false;
    // Clamps before the cast, which would be undefined out of range: 300 gives 255, -5 gives 0.
    auto b = [](float v) { return static_cast<uint8_t>(!(v > 0) ? 0 : v > 255 ? 255 : std::nearbyint(v)); };
    c = {b(f[0]), b(f[1]), b(f[2]), b(f[3])};
    return true;
}
nlohmann::json FieldCodec<Color32>::write(const Color32& c, WriteContext& ctx) {
    // The JSON library makes an object from a list of pairs that each begin with a string, and an
    // array from other lists.
    if (ctx.recordStyle) return {{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}};
    return {c.r, c.g, c.b, c.a};
}

bool FieldCodec<Vec2i>::read(Vec2i& v, const nlohmann::json& j, ReadContext& ctx) {
    float f[2] = {static_cast<float>(v.x), static_cast<float>(v.y)};
    if (!detail::readFloats(j, f, 2, detail::kXYZW)) return false;
    for (int i = 0; i < 2; ++i) {
        int n = v[i];
        // The first test catches values outside the int range, the second those with a fraction:
        // 2.5 is stored as 2, with a warning.
        if (!checkedToInt(static_cast<double>(std::nearbyint(f[i])), n, v[i]) || std::nearbyint(f[i]) != f[i])
            ctx.warn("integer pair " + j.dump() + " has a fraction or is out of range; rounded or clamped");
        v[i] = n;
    }
    return true;
}
nlohmann::json FieldCodec<Vec2i>::write(const Vec2i& v, WriteContext& ctx) {
    if (ctx.recordStyle) return {{"x", v.x}, {"y", v.y}};
    return {v.x, v.y};
}

bool FieldCodec<Rect>::read(Rect& r, const nlohmann::json& j, ReadContext&) {
    static const char* const keys[4] = {"x", "y", "width", "height"};
    // Reading into a copy leaves r untouched when the content is malformed.
    float f[4] = {r.x, r.y, r.width, r.height};
    if (!detail::readFloats(j, f, 4, keys)) return false;
    r = {f[0], f[1], f[2], f[3]};
    return true;
}
nlohmann::json FieldCodec<Rect>::write(const Rect& r, WriteContext& ctx) {
    static const char* const keys[4] = {"x", "y", "width", "height"};
    float f[4] = {r.x, r.y, r.width, r.height};
    return detail::writeFloats(f, 4, keys, ctx.recordStyle);
}

}  // namespace engine
