/*
 * Plays two ad networks with house ads, drawn as overlay strips and cards in place of real network
 * content. A load or show call is recorded with ServiceStandIn, takes the next answer for its
 * name, and does its work in the callback given to answer, so results and events reach the caller
 * through callbacks. Banners and full-screen ads of the main network are shared objects that the
 * module's state tracks only weakly, so the caller or an open card keeps them alive. The regional
 * network has no ad objects: it keeps ready and showing flags and tells numbered listeners. Its
 * cards use the main network's auto-close time.
 */
#include "engine/platform/AdNetworks.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Log.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/ServiceOverlay.hpp"
#include "engine/platform/ServiceStandIn.hpp"

namespace engine::MainAdNetwork {
namespace {
struct State {
    float density = 2.f;
    std::vector<AdapterStatus> adapters{{"standin.HouseAdapter", true}};
    // Weak, so a banner lives only as long as its owner holds it; create() prunes the expired
    // entries.
    std::vector<std::weak_ptr<BannerView>> banners;
    int nextBanner = 0;
    // Seconds before a headless run closes a full-screen card; a negative value turns this off.
    // The regional network reads it too.
    double autoClose = 2.0;
    std::string rewardType = "coins";
    double rewardAmount = 10;
    bool rewardBeforeClose = true;
    std::weak_ptr<FullScreenAd> showing;
};
// A function-local static is built on first use, so static initialisers in other files can call in
// here at any point.
State& state() {
    static State s;
    return s;
}
// The comma expression registers the reset during static initialisation. The reset assigns a whole
// new State, so banners, reward settings and the banner counter go back to their defaults
// together.
[[maybe_unused]] const bool kReset = (registerStaticReset([] { state() = State{}; }), true);

std::string str(bool b) { return b ? "true" : "false"; }
std::string posName(AdPosition p) {
    // Indexed by the enum's value, so the order must match AdPosition and a new position needs a
    // name here.
    static const char* names[] = {"Top",        "Bottom",      "TopLeft", "TopRight",
                                  "BottomLeft", "BottomRight", "Center"};
    return names[static_cast<int>(p)];
}
}  // namespace

// Height steps with width: 728 dp or more gives 90, 468 to 727 gives 60, anything narrower 50.
AdSize AdSize::Adaptive(int widthDp) { return {widthDp, widthDp >= 728 ? 90 : widthDp >= 468 ? 60 : 50}; }
AdSize AdSize::FullWidthAdaptive() {
    // Pixels become dp by dividing by density, rounded down so the banner is not wider than the
    // screen. A 1080 pixel screen at density 2 gives 540 dp, hence a height of 60.
    return Adaptive(static_cast<int>(std::floor(static_cast<float>(Screen::width()) / density())));
}
float density() { return state().density; }
// Zero, negative and NaN values fall back to 2, which keeps the division in FullWidthAdaptive()
// valid.
void setDensity(float d) { state().density = d > 0 ? d : 2.f; }

const std::vector<AdapterStatus>& adapters() { return state().adapters; }
void setAdapters(std::vector<AdapterStatus> a) { state().adapters = std::move(a); }

void setRaiseAdEventsOnMainThread(bool on) {
    ServiceStandIn::record("Ads.raiseAdEventsOnMainThread", {str(on)});
}
void setRequestConfiguration(bool child) { ServiceStandIn::record("Ads.requestConfiguration", {str(child)}); }

void start(std::function<void(const std::vector<AdapterStatus>&)> done) {
    ServiceStandIn::record("Ads.start");
    ServiceStandIn::answer(ServiceStandIn::next("Ads.start"), [done = std::move(done)] {
        // The list is read when the answer runs, so a setAdapters() call made in the meantime is
        // seen.
        if (done) done(state().adapters);
    });
}

std::shared_ptr<BannerView> BannerView::create(const std::string& unitId, AdSize size, AdPosition position) {
    ServiceStandIn::record(
        "Ads.bannerCreate",
        {unitId, std::to_string(size.widthDp) + "x" + std::to_string(size.heightDp), posName(position)});
    // Must be owned by a shared_ptr, because load() calls weak_from_this().
    auto v = std::make_shared<BannerView>();
    v->unitId_ = unitId;
    v->size_ = size;
    v->position_ = position;
    // The counter gives each banner its own strip name, so several banners can be on screen
    // without replacing one another.
    v->stripName_ = "Banner" + std::to_string(state().nextBanner++);
    auto& list = state().banners;
    std::erase_if(list, [](const std::weak_ptr<BannerView>& w) { return w.expired(); });
    list.push_back(v);
    return v;
}

void BannerView::load() {
    if (destroyed_) return;
    ServiceStandIn::record("Ads.bannerLoad", {unitId_});
    ServiceStandIn::Answer a = ServiceStandIn::next("Ads.bannerLoad");
    // The pending answer does not keep the banner alive. If the owner drops or destroys it first,
    // no callback fires.
    std::weak_ptr<BannerView> weak = weak_from_this();
    ServiceStandIn::answer(a, [weak, a] {
        auto self = weak.lock();
        if (!self || self->destroyed_) return;
        if (a.fail) {
            if (self->onFailed) self->onFailed(a.error);
            return;
        }
        // Set before redraw(), which draws nothing for a banner that is not loaded.
        self->loaded_ = true;
        self->redraw();
        if (self->onLoaded) self->onLoaded(a.value.empty() ? "house banner " + self->unitId_ : a.value);
        // visible_ is tested afresh before each event, since the callback just run may have hidden
        // or destroyed the banner.
        if (self->visible_ && self->onImpression) self->onImpression();
        // House ads earn nothing; the event still comes, as a network's would.
        if (self->visible_ && self->onPaid) self->onPaid(0, "USD");
    });
}

void BannerView::show() {
    if (destroyed_) return;
    ServiceStandIn::record("Ads.bannerShow");
    // Showing before the load finishes only sets the flag; the strip then appears when load()
    // succeeds and redraws.
    visible_ = true;
    redraw();
}
void BannerView::hide() {
    if (destroyed_) return;
    ServiceStandIn::record("Ads.bannerHide");
    visible_ = false;
    redraw();
}
void BannerView::destroy() {
    if (destroyed_) return;
    ServiceStandIn::record("Ads.bannerDestroy");
    // Final: later load, show, hide and destroy calls return at once, and a load still pending is
    // dropped.
    destroyed_ = true;
    visible_ = false;
    redraw();
}
float BannerView::widthInPixels() const { return std::round(static_cast<float>(size_.widthDp) * density()); }
float BannerView::heightInPixels() const {
    return std::round(static_cast<float>(size_.heightDp) * density());
}

Rect BannerView::screenRect() const {
    const float w = widthInPixels(), h = heightInPixels();
    const float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
    // Starts centred along the top edge, and each case changes only what differs. A 320 x 50 dp
    // banner at density 2 is 640 x 100 pixels; on a 1080 x 1920 screen Bottom gives x = 220, y =
    // 1820.
    float x = std::round((sw - w) / 2), y = 0;
    switch (position_) {
        case AdPosition::Top:
            break;
        case AdPosition::Bottom:
            y = sh - h;
            break;
        case AdPosition::TopLeft:
            x = 0;
            break;
        case AdPosition::TopRight:
            x = sw - w;
            break;
        case AdPosition::BottomLeft:
            x = 0, y = sh - h;
            break;
        case AdPosition::BottomRight:
            x = sw - w, y = sh - h;
            break;
        case AdPosition::Center:
            y = std::round((sh - h) / 2);
            break;
    }
    return {x, y, w, h};
}

void BannerView::redraw() {
    // The placeholder covers exactly the banner's pixels while it is visible and loaded.
    if (visible_ && loaded_ && !destroyed_) {
        Rect r = screenRect();
        ServiceOverlay::setStrip(stripName_, r, {0.16f, 0.45f, 0.85f, 1},
                                 "Ad " + std::to_string(static_cast<int>(r.width)) + " x " +
                                     std::to_string(static_cast<int>(r.height)),
                                 "AdsHouseBanner");
    } else {
        ServiceOverlay::removeStrip(stripName_);
    }
}

// Returns owning pointers, so a banner stays alive while the caller keeps the result.
std::vector<std::shared_ptr<BannerView>> liveBanners() {
    std::vector<std::shared_ptr<BannerView>> out;
    for (auto& w : state().banners)
        if (auto v = w.lock(); v && !v->destroyed()) out.push_back(v);
    return out;
}

struct FullScreenAccess {
    static std::shared_ptr<FullScreenAd> make(bool rewarded) {
        auto ad = std::make_shared<FullScreenAd>();
        ad->rewarded_ = rewarded;
        return ad;
    }
    static void close(FullScreenAd& ad) { ad.close(); }
};

namespace {
// Shared by both ad kinds. The answer is taken at the call, but the ad object is made only on
// success, a new one per load. On failure done gets a null ad and the error; on success, the ad
// and an empty error.
void loadFullScreen(bool rewarded, const std::string& unitId, LoadDone done) {
    const std::string call = rewarded ? "Ads.rewardedLoad" : "Ads.interstitialLoad";
    ServiceStandIn::record(call, {unitId});
    ServiceStandIn::Answer a = ServiceStandIn::next(call);
    ServiceStandIn::answer(a, [a, rewarded, done = std::move(done)] {
        if (!done) return;
        if (a.fail)
            done(nullptr, a.error);
        else
            done(FullScreenAccess::make(rewarded), "");
    });
}

const char* cardName(bool rewarded) { return rewarded ? "Rewarded" : "Interstitial"; }
}  // namespace

void loadInterstitial(const std::string& unitId, LoadDone done) {
    loadFullScreen(false, unitId, std::move(done));
}
void loadRewarded(const std::string& unitId, LoadDone done) { loadFullScreen(true, unitId, std::move(done)); }

void FullScreenAd::show() {
    const std::string call = rewarded_ ? "Ads.rewardedShow" : "Ads.interstitialShow";
    ServiceStandIn::record(call);
    ServiceStandIn::Answer a = ServiceStandIn::next(call);
    std::weak_ptr<FullScreenAd> weak = weak_from_this();
    // An ad that cannot be shown has its answer replaced by a failure, so the refusal reaches
    // onFailedToOpen by the same route as any other.
    if (!canShow())
        a = {0, true, "The ad was already shown."};
    else
        shown_ = true;
    ServiceStandIn::answer(a, [weak, a] {
        auto self = weak.lock();
        if (!self) return;
        if (a.fail) {
            if (self->onFailedToOpen) self->onFailedToOpen(a.error);
            return;
        }
        self->open_ = true;
        state().showing = self;
        // The card holds the ad alive until it closes.
        ServiceOverlay::showCard(
            cardName(self->rewarded_),
            self->rewarded_ ? Color{0.35f, 0.2f, 0.6f, 1} : Color{0.1f, 0.55f, 0.4f, 1},
            self->rewarded_ ? "Watch and win" : "House ad",
            self->rewarded_ ? "A rewarded house card" : "An interstitial house card", {{"Close", "X"}},
            [self](const std::string&) { self->close(); },
            self->rewarded_ ? "AdsHouseRewarded" : "AdsHouseInterstitial");
        if (self->onOpened) self->onOpened();
        if (self->onImpression) self->onImpression();
        if (self->onPaid) self->onPaid(0, "USD");
        // Without a screen nobody can press Close, so a timer does it. The timer holds the ad
        // weakly, and if the card has closed already, close() returns at its open_ check.
        if (ServiceStandIn::headless() && state().autoClose >= 0)
            ServiceStandIn::later(state().autoClose, [weak] {
                if (auto s = weak.lock()) s->close();
            });
    });
}

void FullScreenAd::close() {
    // The Close button and the timer may both arrive here; only the first gets through, so closing
    // events and the reward come once.
    if (!open_) return;
    open_ = false;
    ServiceOverlay::hideCard(cardName(rewarded_));
    // Another ad may have opened since, so the pointer is cleared only if it still refers to this
    // one.
    if (state().showing.lock().get() == this) state().showing.reset();
    // Keeps the ad alive until the deferred events have run, even after the card lets go of it.
    auto self = shared_from_this();
    const bool reward = rewarded_;
    ServiceStandIn::later(0, [self, reward] {
        State& s = state();
        // Reward settings are read when the events run. By default onReward gets "coins" and 10
        // before onClosed; with rewardBeforeClose off, the two swap.
        if (reward && s.rewardBeforeClose && self->onReward) self->onReward(s.rewardType, s.rewardAmount);
        if (self->onClosed) self->onClosed();
        if (reward && !s.rewardBeforeClose && self->onReward) self->onReward(s.rewardType, s.rewardAmount);
    });
}

// Takes the card down without going through close(), so neither onClosed nor onReward follows.
void FullScreenAd::destroy() {
    destroyed_ = true;
    if (open_) {
        open_ = false;
        ServiceOverlay::hideCard(cardName(rewarded_));
    }
}

void setReward(const std::string& type, double amount, bool beforeClose) {
    state().rewardType = type;
    state().rewardAmount = amount;
    state().rewardBeforeClose = beforeClose;
}
double autoCloseSeconds() { return state().autoClose; }
void setAutoCloseSeconds(double s) { state().autoClose = s; }
std::string showingCard() {
    auto ad = state().showing.lock();
    return ad ? cardName(ad->rewarded()) : "";
}

}  // namespace engine::MainAdNetwork

namespace engine::RegionalAdNetwork {
namespace {
struct State {
    // Ordered by id, so listeners are told in the order they subscribed.
    std::map<int, Listener> listeners;
    int nextId = 1;
    bool ready = false;
    bool showing = false;
};
State& state() {
    static State s;
    return s;
}
[[maybe_unused]] const bool kReset = (registerStaticReset([] { state() = State{}; }), true);

template <class F>
void raise(F pick) {
    // Copied: a listener may subscribe or unsubscribe while being told.
    auto listeners = state().listeners;
    // Works on the copy: a listener removed during the round is still told this time, and one
    // added waits for the next event.
    for (auto& [id, l] : listeners) pick(l);
}

void close() {
    if (!state().showing) return;
    state().showing = false;
    ServiceOverlay::hideCard("RegionalInterstitial");
    // The closed event is deferred, so listeners hear it after close() has returned, with showing
    // already false.
    ServiceStandIn::later(0, [] {
        raise([](Listener& l) {
            if (l.closed) l.closed();
        });
    });
}
}  // namespace

int subscribe(Listener l) {
    // Ids count up from 1 and are not reused until a reset, so an old id cannot remove a newer
    // listener.
    int id = state().nextId++;
    state().listeners[id] = std::move(l);
    return id;
}
void unsubscribe(int id) { state().listeners.erase(id); }

void init(const std::string& appKey) {
    ServiceStandIn::record("Regional.init", {appKey, "interstitial"});
    ServiceStandIn::answer(ServiceStandIn::next("Regional.init"), [] {
        raise([](Listener& l) {
            if (l.initializationCompleted) l.initializationCompleted();
        });
    });
}

void loadInterstitial() {
    ServiceStandIn::record("Regional.load");
    ServiceStandIn::Answer a = ServiceStandIn::next("Regional.load");
    ServiceStandIn::answer(a, [a] {
        if (a.fail) {
            // A failed load also clears an ad that an earlier load had made ready.
            state().ready = false;
            raise([&](Listener& l) {
                if (l.loadFailed) l.loadFailed(a.error);
            });
            return;
        }
        state().ready = true;
        raise([](Listener& l) {
            if (l.ready) l.ready();
        });
    });
}

bool isInterstitialReady() { return state().ready && !state().showing; }

void showInterstitial() {
    ServiceStandIn::record("Regional.show");
    // With nothing ready, or a card already up, the call is recorded but raises no event.
    if (!isInterstitialReady()) return;
    // Spent before the answer comes, so one load allows one show and a repeated call stops at the
    // check above.
    state().ready = false;
    ServiceStandIn::answer(ServiceStandIn::next("Regional.show"), [] {
        state().showing = true;
        ServiceOverlay::showCard(
            "RegionalInterstitial", {0.85f, 0.35f, 0.2f, 1}, "House ad", "A card of the second network",
            {{"Close", "X"}}, [](const std::string&) { close(); }, "AdsHouseRegional");
        raise([](Listener& l) {
            if (l.opened) l.opened();
        });
        raise([](Listener& l) {
            if (l.impressionData) l.impressionData("{\"network\":\"house\"}");
        });
        if (ServiceStandIn::headless() && MainAdNetwork::autoCloseSeconds() >= 0)
            ServiceStandIn::later(MainAdNetwork::autoCloseSeconds(), [] { close(); });
    });
}

void setPaused(bool paused) { ServiceStandIn::record("Regional.paused", {paused ? "true" : "false"}); }
bool showing() { return state().showing; }

}  // namespace engine::RegionalAdNetwork
