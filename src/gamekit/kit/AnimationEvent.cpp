/*
 * Turns configured frames into timed events on animation clips and routes the calls back to the
 * right callback list. At start each entry's clip is resolved, its events are checked, and the
 * valid ones are added with a number that encodes their place in _clipData. When a clip reaches
 * such an event, InvokeEventAtIndex decodes that number. The order of _clipData and its event
 * lists must therefore not change after start, or the numbers stored in the clips point to other
 * callbacks.
 */
#include "gamekit/kit/AnimationEvent.hpp"

#include "engine/anim/Animator.hpp"
#include "engine/anim/AnimatorController.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TextFormat.hpp"
#include "engine/core/TypeRegistry.hpp"

namespace {
// True for an empty string as well as for one made only of spaces, tabs or line breaks.
bool blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }
}  // namespace

// A directly set asset wins. Otherwise the reference is compared with the clip names of the
// animator controller on this object, and the first match is used. Gives null when there is no
// reference, animator, controller or match.
std::shared_ptr<engine::AnimationClip> AnimationEvent::clipOf(ClipEventData& entry) const {
    if (entry.Clip.asset) return entry.Clip.asset;
    if (entry.Clip.reference.empty()) return nullptr;
    if (auto* a = object().getComponent<engine::Animator>())
        if (auto& c = a->controller())
            for (auto& clip : c->clips())
                if (clip && clip->name == entry.Clip.reference) {
                    // Kept in the entry, so later calls skip the search and GetAnimationClips can
                    // return the clip.
                    entry.Clip.asset = clip;
                    return clip;
                }
    return nullptr;
}

void AnimationEvent::start() {
    for (size_t i = 0; i < _clipData.size(); ++i) {
        ClipEventData& entry = _clipData[i];
        auto clip = clipOf(entry);
        if (!clip) {
            engine::log::error(engine::format(
                "AnimationEvent on \"{0}\": _clipData[{1}] has no clip; skipped", object().path(), i));
            continue;
        }
        if (entry.EventData.size() > static_cast<size_t>(MaxEventsPerClip))
            engine::log::error(
                engine::format("AnimationEvent on \"{0}\": _clipData[{1}] has {2} events; only the first {3} "
                               "are addressable",
                               object().path(), i, entry.EventData.size(), MaxEventsPerClip));
        // An event number of 100000 or more would run into the range of the next entry when
        // encoded, so the rest are left out.
        const size_t count = std::min(entry.EventData.size(), static_cast<size_t>(MaxEventsPerClip));
        for (size_t j = 0; j < count; ++j) {
            const AnimationEventData& ev = entry.EventData[j];
            // Frame 90 becomes 1.5 seconds.
            const float time = static_cast<float>(ev.Frame) / 60.f;
            // The small tolerance keeps an event on the very last frame from being rejected by
            // rounding. A clip with length 0 gets no upper check.
            if (ev.Frame < 0 || (clip->length > 0.f && time > clip->length + 1e-4f)) {
                engine::log::error(
                    engine::format("AnimationEvent on \"{0}\": _clipData[{1}].EventData[{2}] Frame {3} is "
                                   "outside the clip; skipped",
                                   object().path(), i, j, ev.Frame));
                continue;
            }
            bool duplicate = false;
            // The clip's present events are compared, including those added earlier in this loop.
            // Blank ids never count as duplicates, so events without an id are all added.
            for (const auto& existing : clip->events())
                if (!blank(existing.stringParameter) && existing.stringParameter == ev.EventId)
                    duplicate = true;
            if (duplicate) {
                engine::log::info("Duplicate event id. Ignoring current event.");
                continue;
            }
            engine::AnimationEvent e;
            e.time = time;
            e.function = FunctionName;
            e.intParameter = static_cast<int>(i) * MaxEventsPerClip + static_cast<int>(j);
            e.stringParameter = ev.EventId;
            clip->addEvent(std::move(e));
        }
    }
}

void AnimationEvent::InvokeEventAtIndex(int index) {
    if (index < 0) return;
    // Reverses the encoding: 200003 gives entry 2, event 3. Numbers that fit no entry or event are
    // ignored.
    const size_t i = static_cast<size_t>(index / MaxEventsPerClip);
    const size_t j = static_cast<size_t>(index % MaxEventsPerClip);
    if (i >= _clipData.size() || j >= _clipData[i].EventData.size()) return;
    _clipData[i].EventData[j].Event.invoke();
}

std::vector<std::shared_ptr<engine::AnimationClip>> AnimationEvent::GetAnimationClips() const {
    std::vector<std::shared_ptr<engine::AnimationClip>> out;
    // One element per entry in the same order, null where no clip has been resolved.
    for (auto& e : _clipData) out.push_back(e.Clip.asset);
    return out;
}

// Searches the first entry only and gives null when the id is not there. The pointer leads into
// _clipData, so it is valid only while those vectors are not resized.
engine::CallbackList<>* AnimationEvent::GetEventById(const std::string& id) {
    if (_clipData.empty()) return nullptr;
    for (auto& e : _clipData[0].EventData)
        if (e.EventId == id) return &e.Event;
    return nullptr;
}

using ClipEvent = AnimationEvent::AnimationEventData;
ENGINE_RECORD(ClipEvent, "AnimationEventData") {
    t.field("EventId", &ClipEvent::EventId);
    t.field("Frame", &ClipEvent::Frame);
    t.field("Event", &ClipEvent::Event);
}

using ClipEntry = AnimationEvent::ClipEventData;
ENGINE_RECORD(ClipEntry, "ClipEventData") {
    t.field("Clip", &ClipEntry::Clip);
    t.field("EventData", &ClipEntry::EventData);
}

ENGINE_COMPONENT(AnimationEvent, "AnimationEvent") {
    t.field("_clipData", &AnimationEvent::_clipData);
    t.op("InvokeEventAtIndex", &AnimationEvent::InvokeEventAtIndex);
}
