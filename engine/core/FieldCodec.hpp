/*
 * Maps C++ field types to JSON and back. The compiler picks a FieldCodec specialisation from the
 * field's type, and each offers a kind tag, a read and a write. A read returns false when the JSON
 * has a form the type does not take; a number that is merely out of range is reported through the
 * ReadContext and still counts as read. The vector codec calls its element's codec with the same
 * context, so nested arrays need no code of their own. On writing, recordStyle in the WriteContext
 * selects between the two file forms.
 */
#pragma once
// How field values are read from and written to content files. Scene files write vectors and colours
// as arrays and enums by name; record files (recordStyle) write {"x","y","z"}, {"r","g","b","a"} and
// enum integers. Reading accepts both forms.
#include <charconv>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/CheckedCast.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Types.hpp"

namespace engine {

class Object;

// Each codec publishes one of these as a compile-time constant. Different C++ types can share a
// tag: integers of up to four bytes are Int, whether signed or not.
enum class FieldKind {
    Bool,
    Int,
    Int64,
    Float,
    Double,
    String,
    Enum,
    Vec2,
    Vec3,
    Vec4,
    Vec2Int,
    Quat,
    Color,
    Color32,
    Rect,
    LayerMask,
    Curve,
    Gradient,
    Array,
    Record,
    ObjectRef,
    ComponentRef,
    AssetRef,
    Callback,
    Other
};

// What a codec may ask of the loader: diagnostics naming the file, object and field, and deferred
// resolution of references once every object of the file exists.
struct ReadContext {
    std::string file;
    std::string objectPath;
    std::string field;
    bool recordStyle = false;
    virtual ~ReadContext() = default;
    virtual void warn(const std::string& message);
    virtual void error(const std::string& message);
    // The assign callback receives the resolved object, or null (then the reference stays empty).
    virtual void deferObject(std::string path, std::function<void(Object*)> assign);
    // Loads an asset by catalogue address or resource path; null when missing.
    virtual std::shared_ptr<void> loadAsset(const std::string& reference, std::type_index type);
};

struct WriteContext {
    bool recordStyle = false;
    virtual ~WriteContext() = default;
    // The path under which an object is written; empty when it lies outside what is being written.
    virtual std::string pathOf(const Object* o);
    virtual std::string assetReference(const void* asset);
};

// The general template has no body, so using a field type without a codec fails to compile. Enable
// is the slot that lets a specialisation match a whole family of types through enable_if.
template <class T, class Enable = void>
struct FieldCodec;  // specialised per field type

// Enums register their member names (including names starting with "_").
class EnumRegistry {
  public:
    static EnumRegistry& get();
    void add(std::type_index t, std::vector<std::pair<std::string, int>> members);
    // The codec below treats a null result as an enum without registered names.
    const std::vector<std::pair<std::string, int>>* members(std::type_index t) const;

  private:
    std::map<std::type_index, std::vector<std::pair<std::string, int>>> map_;
};

// The constant result lets the initialiser of a namespace-scope variable make the call, which
// registers the names during static initialisation.
template <class E>
bool registerEnum(std::vector<std::pair<std::string, int>> members) {
    EnumRegistry::get().add(typeid(E), std::move(members));
    return true;
}

namespace detail {
// The double nearest the shortest decimal that reads back as the same float.
double floatForJson(float f);
bool readNumber(const nlohmann::json& j, double& out);
bool readFloats(const nlohmann::json& j, float* out, int n, const char* const* keys);
nlohmann::json writeFloats(const float* v, int n, const char* const* keys, bool asObject);
// The addresses of these tables are template arguments further down, so they are extern: one
// object for the whole program.
extern const char* const kXYZW[4];
extern const char* const kRGBA[4];
}  // namespace detail

template <>
struct FieldCodec<bool> {
    static constexpr FieldKind kind = FieldKind::Bool;
    // Numbers count as true unless they equal zero, so 0.5 reads as true.
    static bool read(bool& v, const nlohmann::json& j, ReadContext&) {
        if (j.is_boolean())
            v = j.get<bool>();
        else if (j.is_number())
            v = j.get<double>() != 0;
        else
            return false;
        return true;
    }
    static nlohmann::json write(const bool& v, WriteContext&) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr FieldKind kind = sizeof(T) > 4 ? FieldKind::Int64 : FieldKind::Int;
    static bool read(T& v, const nlohmann::json& j, ReadContext& ctx) {
        // This test must come first: is_number_integer is true for unsigned values too, and the
        // parser stores non-negative integers as unsigned. The comparison is made in 64 bits
        // before narrowing, so 300 read into a uint8_t becomes 255 with a warning and does not
        // wrap to 44.
        if (j.is_number_unsigned()) {
            uint64_t u = j.get<uint64_t>();
            v = u > static_cast<uint64_t>(std::numeric_limits<T>::max()) ? std::numeric_limits<T>::max()
                                                                         : static_cast<T>(u);
            if (u > static_cast<uint64_t>(std::numeric_limits<T>::max()))
                ctx.warn("integer " + j.dump() + " out of range; clamped");
        } else if (j.is_number_integer()) {
            int64_t i = j.get<int64_t>();
            // Unsigned fields (bit masks) take negative integers of their width as two's complement.
            using S = std::make_signed_t<T>;
            // For a uint32_t, -1 gives 0xffffffff, every bit set. A negative number below the
            // signed range of the same width goes on to the range check instead.
            if (std::is_unsigned_v<T> && i >= std::numeric_limits<S>::min() && i < 0)
                v = static_cast<T>(static_cast<S>(i));
            else if (!checkedToInt(static_cast<double>(i), v))
                ctx.warn("integer " + j.dump() + " out of range; clamped");
            else
                v = static_cast<T>(i);
        } else if (j.is_number()) {
            // The range check takes a double, which holds integers exactly only up to 2^53. In the
            // integer branch above, v is therefore assigned again from i: -9007199254740993 would
            // otherwise end in 992.
            if (!checkedToInt(j.get<double>(), v)) ctx.warn("number " + j.dump() + " out of range; clamped");
        } else if (j.is_boolean())
            v = j.get<bool>() ? 1 : 0;
        else
            return false;
        return true;
    }
    static nlohmann::json write(const T& v, WriteContext&) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static constexpr FieldKind kind = sizeof(T) > 4 ? FieldKind::Double : FieldKind::Float;
    static bool read(T& v, const nlohmann::json& j, ReadContext& ctx) {
        double d;
        if (!detail::readNumber(j, d)) return false;
        // Only the narrowing to a four-byte float needs a range check; a double field takes the
        // parsed number as it is.
        if constexpr (sizeof(T) == 4) {
            if (!checkedToFloat(d, v, v)) ctx.warn("number " + j.dump() + " out of range; clamped");
        } else {
            v = static_cast<T>(d);
        }
        return true;
    }
    // Widening 0.1f directly would write 0.10000000149011612; the helper gives 0.1, which still
    // reads back as the same float.
    static nlohmann::json write(const T& v, WriteContext&) {
        if constexpr (sizeof(T) == 4)
            return detail::floatForJson(v);
        else
            return v;
    }
};

template <>
struct FieldCodec<std::string> {
    static constexpr FieldKind kind = FieldKind::String;
    // An explicit null is a successful read that empties the string, so it overrides any value the
    // field held before.
    static bool read(std::string& v, const nlohmann::json& j, ReadContext&) {
        if (j.is_string())
            v = j.get<std::string>();
        else if (j.is_null())
            v.clear();
        else
            return false;
        return true;
    }
    static nlohmann::json write(const std::string& v, WriteContext&) { return v; }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr FieldKind kind = FieldKind::Enum;
    static bool read(E& v, const nlohmann::json& j, ReadContext& ctx) {
        if (j.is_number()) {
            int i = 0;
            // The second comparison catches fractions: no int equals 2.5, so that value is refused
            // and v stays as it was. The result is still true, because the form was acceptable and
            // the error has been reported here.
            if (!checkedToInt(j.get<double>(), i, static_cast<int>(v)) || i != j.get<double>()) {
                ctx.error("enum value " + j.dump() +
                          " is not an integer in range; the field keeps its value");
                return true;
            }
            v = static_cast<E>(i);
            return true;
        }
        if (j.is_string()) {
            // Names must match exactly, including case. An enum that was never registered ends at
            // the same error as a misspelt name, and both return false with v unchanged.
            if (auto* m = EnumRegistry::get().members(typeid(E))) {
                for (auto& [name, value] : *m)
                    if (name == j.get<std::string>()) {
                        v = static_cast<E>(value);
                        return true;
                    }
            }
            ctx.error("unknown enum member \"" + j.get<std::string>() + "\"");
        }
        return false;
    }
    // Falls back to the integer in record style, for an unregistered enum and for a value without
    // a name. If several names share a value, the first in the registered list is written, and it
    // reads back as the same value.
    static nlohmann::json write(const E& v, WriteContext& ctx) {
        if (!ctx.recordStyle)
            if (auto* m = EnumRegistry::get().members(typeid(E)))
                for (auto& [name, value] : *m)
                    if (value == static_cast<int>(v)) return name;
        return static_cast<int>(v);
    }
};

// Handles any type laid out as N consecutive floats from its first byte. V must keep that layout,
// and its member order must match Keys, because values and keys are paired by position alone.
template <int N, class V, const char* const* Keys, FieldKind K>
struct FloatVectorCodec {
    static constexpr FieldKind kind = K;
    static bool read(V& v, const nlohmann::json& j, ReadContext&) {
        // The buffer limits N to four. It starts with the current components, so one that
        // readFloats leaves alone keeps its value, and it is copied back only after success, so a
        // failed read never leaves v half changed.
        float f[4] = {0, 0, 0, 0};
        for (int i = 0; i < N; ++i) f[i] = reinterpret_cast<const float*>(&v)[i];
        if (!detail::readFloats(j, f, N, Keys)) return false;
        for (int i = 0; i < N; ++i) reinterpret_cast<float*>(&v)[i] = f[i];
        return true;
    }
    static nlohmann::json write(const V& v, WriteContext& ctx) {
        return detail::writeFloats(reinterpret_cast<const float*>(&v), N, Keys, ctx.recordStyle);
    }
};

// The three vector sizes share one key table; N tells the helpers how many of its entries to use.
template <>
struct FieldCodec<Vec2> : FloatVectorCodec<2, Vec2, detail::kXYZW, FieldKind::Vec2> {};
template <>
struct FieldCodec<Vec3> : FloatVectorCodec<3, Vec3, detail::kXYZW, FieldKind::Vec3> {};
template <>
struct FieldCodec<Vec4> : FloatVectorCodec<4, Vec4, detail::kXYZW, FieldKind::Vec4> {};
template <>
struct FieldCodec<Color> : FloatVectorCodec<4, Color, detail::kRGBA, FieldKind::Color> {};

// Integer pairs (pixel positions): [x, y] or {"x", "y"}; a fraction or an out-of-range value is rounded or
// clamped with a warning.
template <>
struct FieldCodec<Vec2i> {
    static constexpr FieldKind kind = FieldKind::Vec2Int;
    static bool read(Vec2i& v, const nlohmann::json& j, ReadContext& ctx);
    static nlohmann::json write(const Vec2i& v, WriteContext& ctx);
};

template <>
struct FieldCodec<Quat> {
    static constexpr FieldKind kind = FieldKind::Quat;
    static bool read(Quat& q, const nlohmann::json& j, ReadContext& ctx);
    static nlohmann::json write(const Quat& q, WriteContext& ctx);
};

template <>
struct FieldCodec<Color32> {
    static constexpr FieldKind kind = FieldKind::Color32;
    static bool read(Color32& c, const nlohmann::json& j, ReadContext& ctx);
    static nlohmann::json write(const Color32& c, WriteContext& ctx);
};

template <>
struct FieldCodec<Rect> {
    static constexpr FieldKind kind = FieldKind::Rect;
    static bool read(Rect& r, const nlohmann::json& j, ReadContext& ctx);
    static nlohmann::json write(const Rect& r, WriteContext& ctx);
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static constexpr FieldKind kind = FieldKind::Array;
    // Replaces the old contents entirely. An element that cannot be read keeps its default and the
    // others are still filled: [1, "x", 3] into a vector of int gives 1, 0, 3 and returns false.
    static bool read(std::vector<T>& v, const nlohmann::json& j, ReadContext& ctx) {
        if (!j.is_array()) return false;
        // Sized first, so deferred references keep pointing at the final elements.
        v.assign(j.size(), T{});
        bool ok = true;
        for (size_t i = 0; i < j.size(); ++i) {
            if constexpr (std::is_same_v<T, bool>) {
                // vector<bool> packs its elements as bits and v[i] is a proxy object, which cannot
                // bind to the bool& that read takes, hence the local copy.
                bool b = false;
                ok = FieldCodec<bool>::read(b, j[i], ctx) && ok;
                v[i] = b;
            } else {
                // The read stands before ok so that it runs even after an earlier failure; the
                // other way round, && would skip the remaining elements.
                ok = FieldCodec<T>::read(v[i], j[i], ctx) && ok;
            }
        }
        return ok;
    }
    static nlohmann::json write(const std::vector<T>& v, WriteContext& ctx) {
        nlohmann::json a = nlohmann::json::array();
        for (size_t i = 0; i < v.size(); ++i) {
            if constexpr (std::is_same_v<T, bool>)
                a.push_back(static_cast<bool>(v[i]));
            else
                a.push_back(FieldCodec<T>::write(v[i], ctx));
        }
        return a;
    }
};

}  // namespace engine
