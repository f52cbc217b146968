/*
 * Turns an event parameter into text, testing for a string, then an integer, and otherwise reading
 * a double.
 */
#include "services/analytics/EventParameter.hpp"

#include "engine/core/TextFormat.hpp"

std::string EventParameter::ToString() const {
    if (auto* s = std::get_if<std::string>(&value)) return *s;
    if (auto* i = std::get_if<std::int64_t>(&value)) return engine::text::number(*i);
    return engine::text::number(std::get<double>(value));
}
