/*
 * Filters 2D trigger contacts by tag and passes the matching ones on as events. Each contact is
 * judged when it arrives, so disabling either relay or changing one tag during an overlap also
 * silences the exit that would have ended it. Listeners that pair enters with exits must allow for
 * that.
 */
#include "gamekit/kit/Rigidbody2DTriggers.hpp"

#include <charconv>
#include <system_error>

#include "engine/core/Object.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"

using namespace engine;

// The other relay must sit on the collider's own object; one on a parent is not found. Two empty
// tags match.
bool Rigidbody2DTriggers::matches(Collider2D* other) const {
    if (!other || !isEnabled || !enabled()) return false;
    auto* relay = other->object().getComponent<Rigidbody2DTriggers>();
    return relay && relay->isEnabled && relay->enabled() && relay->_tagToCompare == _tagToCompare;
}

void Rigidbody2DTriggers::onTriggerEnter2D(Collider2D* other) {
    if (matches(other)) OnOverlapEnter.invoke(other);
}
void Rigidbody2DTriggers::onTriggerStay2D(Collider2D* other) {
    if (matches(other)) OnOverlapStay.invoke(other);
}
void Rigidbody2DTriggers::onTriggerExit2D(Collider2D* other) {
    if (matches(other)) OnOverlapExit.invoke(other);
}

std::string Rigidbody2DTriggers::RandomString(int length) {
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 abcdefghijklmnopqrstuvwxyz";
    static_assert(sizeof(kChars) - 1 == 63);
    std::string s;
    if (length < 1) return s;
    s.reserve(static_cast<size_t>(length));
    // 63 is the size of the character set, so a change to the set must change both the assert and
    // this bound.
    for (int i = 0; i < length; ++i) s.push_back(kChars[Random::range(0, 63)]);
    return s;
}

void Rigidbody2DTriggers::RandomizeTagToCompare() {
    // Invariant form: the shortest round-trip text, a point as the separator whatever the locale.
    char buf[32];
    // to_chars writes no terminator, so the text is cut at end. At time 12.5 the tag ends in
    // "_12.5".
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, Time::time());
    _tagToCompare = RandomString(15) + "_" + std::string(buf, ec == std::errc() ? end : buf);
}

ENGINE_COMPONENT(Rigidbody2DTriggers, "Rigidbody2DTriggers") {
    t.field("_tagToCompare", &Rigidbody2DTriggers::_tagToCompare);
    t.field("OnOverlapEnter", &Rigidbody2DTriggers::OnOverlapEnter);
    t.field("OnOverlapStay", &Rigidbody2DTriggers::OnOverlapStay);
    t.field("OnOverlapExit", &Rigidbody2DTriggers::OnOverlapExit);
    t.field("isEnabled", &Rigidbody2DTriggers::isEnabled);
    t.op("SetEnabled", &Rigidbody2DTriggers::SetEnabled);
    t.op("UpdateTagToCompare", &Rigidbody2DTriggers::UpdateTagToCompare);
    t.op("RandomizeTagToCompare", &Rigidbody2DTriggers::RandomizeTagToCompare);
}
