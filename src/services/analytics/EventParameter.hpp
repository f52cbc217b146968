#pragma once
// One analytics event parameter: a name and a string, 64-bit integer or double value. Parameters
// keep the caller's order and repeated names.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

struct EventParameter {
    using Value = std::variant<std::string, std::int64_t, double>;
    std::string name;
    Value value;

    EventParameter(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
    EventParameter(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
    EventParameter(std::string n, std::int64_t v) : name(std::move(n)), value(v) {}
    EventParameter(std::string n, int v) : name(std::move(n)), value(std::int64_t{v}) {}
    EventParameter(std::string n, double v) : name(std::move(n)), value(v) {}
    EventParameter(std::string n, float v) : name(std::move(n)), value(double{v}) {}

    bool isString() const { return std::holds_alternative<std::string>(value); }
    bool isInt() const { return std::holds_alternative<std::int64_t>(value); }
    bool isDouble() const { return std::holds_alternative<double>(value); }
    // The value as text: integers in decimal, doubles in the shortest form that reads back.
    std::string ToString() const;
    bool operator==(const EventParameter&) const = default;
};
