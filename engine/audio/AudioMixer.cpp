/*
 * Mixes the playing clips into interleaved stereo, split between a control side that starts, stops
 * and seeks voices and a render side that may run on an audio thread. Control calls claim a slot
 * in voiceMain_ and queue commands; render drains them into voiceRender_, mixes, and reports
 * cursors and endings through atomics in voices_. Bus settings skip the queue and are read
 * directly by render. A generation number ties each VoiceId and command to one use of a slot, so
 * stale ones are ignored. The queue allows one pushing thread and one rendering thread.
 */
#include "engine/audio/AudioMixer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"

namespace engine::audio {

Mixer& Mixer::get() {
    static Mixer m;
    return m;
}

Mixer::Mixer()
    : buses_(new BusShared[kMaxBuses]),
      busUsed_(kMaxBuses, false),
      voices_(new VoiceShared[kMaxVoices]),
      voiceMain_(kMaxVoices),
      voiceRender_(kMaxVoices) {
    busUsed_[0] = true;  // bus 0 is "none"
}

void Mixer::record(AudioEvent::Kind k, int bus, const std::string& clip, float volume, float pitch,
                   bool oneShot) {
    // The event list has no lock, so recording must be on only while render runs on the same
    // thread as the control calls.
    if (!recording_) return;
    AudioEvent e;
    e.kind = k;
    e.clip = clip;
    e.time = Time::realtimeAsDouble();
    e.volume = volume;
    e.pitch = pitch;
    e.bus = bus;
    e.oneShot = oneShot;
    // Long headless runs keep only the recent record.
    if (events_.size() >= 8192) events_.erase(events_.begin(), events_.begin() + 4096);
    // At 8192 events the oldest 4096 go in one step, which keeps the costly front erase rare.
    // Indexes and iterators into the list are invalid afterwards.
    events_.push_back(std::move(e));
}

// Returns 0 when no bus is free, which play and the bus setters ignore. A reused bus gets default
// settings, so nothing carries over from its previous owner.
int Mixer::allocBus() {
    for (int i = 1; i < kMaxBuses; ++i)
        if (!busUsed_[static_cast<size_t>(i)]) {
            busUsed_[static_cast<size_t>(i)] = true;
            BusShared& b = buses_[i];
            b.volume = 1;
            b.pitch = 1;
            b.muted = false;
            b.paused = false;
            return i;
        }
    log::error("Audio: no free mixer bus for another audio source");
    return 0;
}

void Mixer::freeBus(int bus) {
    if (bus <= 0 || bus >= kMaxBuses) return;
    // Voices are stopped while the bus is still marked used, before another source can be given
    // it.
    stopBus(bus);
    busUsed_[static_cast<size_t>(bus)] = false;
}

void Mixer::setBusVolume(int bus, float v) {
    if (bus <= 0 || bus >= kMaxBuses) return;
    v = std::max(0.f, v);
    // exchange returns the old value, so setting the same volume every frame adds no events. Pitch
    // and pause work the same way.
    if (buses_[bus].volume.exchange(v) != v)
        record(AudioEvent::Kind::Volume, bus, {}, v, buses_[bus].pitch, false);
}
void Mixer::setBusPitch(int bus, float p) {
    if (bus <= 0 || bus >= kMaxBuses) return;
    if (buses_[bus].pitch.exchange(p) != p)
        record(AudioEvent::Kind::Pitch, bus, {}, buses_[bus].volume, p, false);
}
void Mixer::setBusMuted(int bus, bool m) {
    // A muted voice keeps advancing in silence, while a paused one holds its position. Muting is
    // not recorded as an event.
    if (bus > 0 && bus < kMaxBuses) buses_[bus].muted = m;
}
void Mixer::setBusPaused(int bus, bool p) {
    if (bus <= 0 || bus >= kMaxBuses) return;
    if (buses_[bus].paused.exchange(p) != p)
        record(p ? AudioEvent::Kind::Pause : AudioEvent::Kind::Resume, bus, {}, buses_[bus].volume,
               buses_[bus].pitch, false);
}
float Mixer::busVolume(int bus) const { return bus > 0 && bus < kMaxBuses ? buses_[bus].volume.load() : 0.f; }
float Mixer::busPitch(int bus) const { return bus > 0 && bus < kMaxBuses ? buses_[bus].pitch.load() : 1.f; }

void Mixer::setMasterVolume(float v) { master_ = std::clamp(v, 0.f, 1.f); }

// One queue slot stays empty so that full (next equals tail) differs from empty (head equals
// tail), leaving room for kQueue - 1 commands. The command is written before the release store of
// head, which pairs with the acquire load in drain, so the render side never sees a half-written
// one.
bool Mixer::push(const Cmd& c) {
    size_t h = head_.load(std::memory_order_relaxed);
    size_t next = (h + 1) % kQueue;
    if (next == tail_.load(std::memory_order_acquire)) {
        log::error("Audio: the mixer command queue is full; a command was dropped");
        return false;
    }
    queue_[h] = c;
    head_.store(next, std::memory_order_release);
    return true;
}

VoiceId Mixer::play(int bus, const std::shared_ptr<AudioClip>& clip, float volumeScale, bool loop,
                    bool oneShot, double startSeconds) {
    if (bus <= 0 || !clip) return {};
    for (uint32_t i = 1; i < static_cast<uint32_t>(kMaxVoices); ++i) {
        VoiceMain& m = voiceMain_[i];
        VoiceShared& s = voices_[i];
        // A slot is reused only once render has flagged it finished. Until then render may still
        // be reading the old clip's samples through a raw pointer.
        if (m.inUse && !s.finished.load(std::memory_order_acquire)) continue;
        m.inUse = true;
        m.stopRequested = false;
        // This shared pointer is what keeps the samples alive, since the command carries only
        // their address. It is held after the voice ends, until the slot is reused or the mixer
        // reset.
        m.clip = clip;
        m.bus = bus;
        m.volumeScale = volumeScale;
        m.oneShot = oneShot;
        uint32_t gen = s.generation.load() + 1;
        s.generation.store(gen);
        m.generation = gen;
        s.cursor.store(startSeconds * kMixRate);
        // Cleared before the push: done later, it could overwrite the ending of a very short clip,
        // and the slot would stay busy.
        s.finished.store(false, std::memory_order_release);
        Cmd c;
        c.type = CmdType::Play;
        c.slot = i;
        c.generation = gen;
        c.bus = bus;
        c.data = clip->samples().data();
        c.frames = clip->frames();
        c.volumeScale = volumeScale;
        c.loop = loop;
        c.start = startSeconds * kMixRate;
        // Render never heard of this voice, so the slot can be given back at once.
        if (!push(c)) {
            s.finished = true;
            m.inUse = false;
            m.clip.reset();
            return {};
        }
        record(AudioEvent::Kind::Play, bus, clip->name(), buses_[bus].volume * volumeScale, buses_[bus].pitch,
               oneShot);
        return {i, gen};
    }
    log::warning("Audio: every voice is busy; " + clip->name() + " was not played");
    return {};
}

void Mixer::stop(VoiceId v) {
    // A stale or already stopped id returns here, so repeated stops add no events or commands.
    if (!isPlaying(v)) return;
    Cmd c;
    c.type = CmdType::Stop;
    c.slot = v.slot;
    c.generation = v.generation;
    VoiceMain& m = voiceMain_[v.slot];
    record(AudioEvent::Kind::Stop, m.bus, m.clip ? m.clip->name() : std::string(), buses_[m.bus].volume,
           buses_[m.bus].pitch, m.oneShot);
    // Reads as stopped at once; the slot is reused once the render side has let go of it.
    m.stopRequested = true;
    push(c);
}

void Mixer::stopBus(int bus) {
    if (bus <= 0) return;
    for (uint32_t i = 1; i < static_cast<uint32_t>(kMaxVoices); ++i) {
        VoiceMain& m = voiceMain_[i];
        if (m.inUse && m.bus == bus) stop(VoiceId{i, m.generation});
    }
}

void Mixer::seek(VoiceId v, double seconds) {
    if (!isPlaying(v)) return;
    Cmd c;
    c.type = CmdType::Seek;
    c.slot = v.slot;
    c.generation = v.generation;
    c.start = std::max(0.0, seconds) * kMixRate;
    // The target is published at once so that position reports it before render handles the
    // command. It isn't limited to the clip's length: a voice that doesn't loop and is sent past
    // the end finishes when next mixed.
    voices_[v.slot].cursor.store(c.start);
    push(c);
}

// The generation must match: an id for slot 3, generation 7, stops counting as playing once the
// slot is reused as generation 8.
bool Mixer::isPlaying(VoiceId v) const {
    if (!v || v.slot >= static_cast<uint32_t>(kMaxVoices)) return false;
    const VoiceMain& m = voiceMain_[v.slot];
    return m.inUse && m.generation == v.generation && !m.stopRequested &&
           !voices_[v.slot].finished.load(std::memory_order_acquire);
}

double Mixer::position(VoiceId v) const {
    if (!isPlaying(v)) return 0;
    return voices_[v.slot].cursor.load() / kMixRate;
}

int Mixer::liveVoices() const {
    int n = 0;
    for (int i = 1; i < kMaxVoices; ++i)
        if (isPlaying(VoiceId{static_cast<uint32_t>(i), voiceMain_[static_cast<size_t>(i)].generation})) ++n;
    return n;
}

void Mixer::drain() {
    size_t t = tail_.load(std::memory_order_relaxed);
    // Head is read once, so commands pushed during the drain wait for the next render.
    const size_t h = head_.load(std::memory_order_acquire);
    while (t != h) {
        const Cmd& c = queue_[t];
        VoiceRender& v = voiceRender_[c.slot];
        switch (c.type) {
            case CmdType::Play:
                v.active = true;
                v.generation = c.generation;
                v.data = c.data;
                v.frames = c.frames;
                v.bus = c.bus;
                v.volumeScale = c.volumeScale;
                v.loop = c.loop;
                v.cursor = c.start;
                break;
            case CmdType::Stop:
                // The generation test keeps a late stop for an ended voice from silencing the one
                // now in its slot. Setting finished hands the slot back to play.
                if (v.active && v.generation == c.generation) {
                    v.active = false;
                    voices_[c.slot].finished.store(true, std::memory_order_release);
                }
                break;
            case CmdType::Seek:
                if (v.active && v.generation == c.generation) v.cursor = c.start;
                break;
            case CmdType::StopBus:
                break;
        }
        t = (t + 1) % kQueue;
    }
    // Tail moves only after all the commands are copied, so push can't overwrite one still being
    // read.
    tail_.store(t, std::memory_order_release);
}

// Expects room for frames * 2 floats and replaces what they held. Commands are applied first, so a
// voice queued before the call is heard in this block.
void Mixer::render(float* out, int frames) {
    drain();
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.f);
    const float master = master_.load(std::memory_order_relaxed);
    for (size_t i = 1; i < voiceRender_.size(); ++i) {
        VoiceRender& v = voiceRender_[i];
        if (!v.active) continue;
        BusShared& b = buses_[v.bus];
        if (b.paused.load(std::memory_order_relaxed)) continue;
        const float gain = b.muted.load(std::memory_order_relaxed)
                               ? 0.f
                               : b.volume.load(std::memory_order_relaxed) * v.volumeScale * master;
        // Clips are stored at the mixer rate, so pitch is directly the source frames advanced per
        // output frame: 0.5 reads positions 0, 0.5, 1. At 0 the voice holds its place and never
        // reaches its end.
        const double step =
            std::clamp(static_cast<double>(b.pitch.load(std::memory_order_relaxed)), 0.0, 8.0);
        double cur = v.cursor;
        bool ended = false;
        for (int f = 0; f < frames; ++f) {
            // Tested before each read, so the indexes below stay inside the clip. Looping keeps
            // the overshoot: 101.5 in a 100-frame clip becomes 1.5. An empty clip ends at once
            // even when looping, which avoids a modulo by zero.
            if (cur >= static_cast<double>(v.frames)) {
                if (v.loop && v.frames > 0)
                    cur = std::fmod(cur, static_cast<double>(v.frames));
                else {
                    ended = true;
                    break;
                }
            }
            const int64_t i0 = static_cast<int64_t>(cur);
            const double fr = cur - static_cast<double>(i0);
            int64_t i1 = i0 + 1;
            // At the last frame a looping voice blends towards frame 0 for a smooth join; any
            // other voice repeats the last frame.
            if (i1 >= v.frames) i1 = v.loop ? 0 : i0;
            const float* a = v.data + i0 * 2;
            const float* c = v.data + i1 * 2;
            out[f * 2] += gain * static_cast<float>(a[0] + (c[0] - a[0]) * fr);
            out[f * 2 + 1] += gain * static_cast<float>(a[1] + (c[1] - a[1]) * fr);
            cur += step;
        }
        v.cursor = cur;
        voices_[i].cursor.store(cur, std::memory_order_relaxed);
        if (ended) {
            v.active = false;
            voices_[i].finished.store(true, std::memory_order_release);
            // Recording is on only with the null backend, where render runs on the main thread.
            if (recording_) {
                const VoiceMain& m = voiceMain_[i];
                record(AudioEvent::Kind::End, v.bus, m.clip ? m.clip->name() : std::string(), b.volume,
                       b.pitch, m.oneShot);
            }
        }
    }
}

void Mixer::reset() {
    // Pending commands are dropped by moving tail up to head. Both sides' state is then rewritten
    // without locking, so render must not run at the same time.
    tail_.store(head_.load());
    for (int i = 0; i < kMaxVoices; ++i) {
        voiceRender_[static_cast<size_t>(i)] = VoiceRender{};
        voiceMain_[static_cast<size_t>(i)] = VoiceMain{};
        // The shared generation is kept, so an id from before the reset can't match a voice
        // started after it.
        voices_[i].finished = true;
        voices_[i].cursor = 0;
    }
    // Every bus is released, so numbers held from before the reset may be given to other sources.
    std::fill(busUsed_.begin(), busUsed_.end(), false);
    busUsed_[0] = true;
    master_ = 1;
    events_.clear();
}

}  // namespace engine::audio
