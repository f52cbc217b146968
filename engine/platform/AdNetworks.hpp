#pragma once
// Local stand-ins for the two ad networks. Ads are house cards on the service overlay; nothing
// leaves the machine. Every call is recorded (ServiceStandIn::calls) and scriptable by its call
// name (ServiceStandIn::push / setDefault); completions come on a later frame, on the main loop.
//
// Call names and what a scripted answer means:
//   "Ads.start"               latency; the adapter map is adapters()
//   "Ads.bannerLoad"          fail: failed with `error`; else loaded with `value` (or a stock response)
//   "Ads.interstitialLoad"    fail: no ad, `error`; else an ad (response `value`)
//   "Ads.interstitialShow"    fail: failed to open with `error`; else opened, impression, card shown
//   "Ads.rewardedLoad" / "Ads.rewardedShow"   as the interstitial
//   "Regional.init" / "Regional.load" / "Regional.show"   latency, fail (load: load failed `error`)
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.hpp"

namespace engine::MainAdNetwork {

// The stand-in's own test units: always filled, never a real network's ids.
inline constexpr const char* kBannerTestUnitId = "standin/test/banner";
inline constexpr const char* kInterstitialTestUnitId = "standin/test/interstitial";
inline constexpr const char* kRewardedTestUnitId = "standin/test/rewarded";

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// Sizes in dp; pixels are dp times density() (default 2).
struct AdSize {
    int widthDp = 320;
    int heightDp = 50;
    static AdSize Banner() { return {320, 50}; }
    static AdSize MediumRectangle() { return {300, 250}; }
    static AdSize LeaderBoard() { return {728, 90}; }
    // Anchored adaptive: 50 dp high below 468 dp of width, 60 dp from 468, 90 dp from 728.
    static AdSize Adaptive(int widthDp);
    // Adaptive at the full logical screen width.
    static AdSize FullWidthAdaptive();
};
float density();
void setDensity(float pixelsPerDp);

struct AdapterStatus {
    std::string name;
    bool ready = true;
};
const std::vector<AdapterStatus>& adapters();
void setAdapters(std::vector<AdapterStatus> adapters);

void setRaiseAdEventsOnMainThread(bool on);
void setRequestConfiguration(bool tagForChildDirectedTreatment);
void start(std::function<void(const std::vector<AdapterStatus>&)> done);

class BannerView : public std::enable_shared_from_this<BannerView> {
  public:
    static std::shared_ptr<BannerView> create(const std::string& unitId, AdSize size, AdPosition position);
    void load();
    void show();
    void hide();
    void destroy();
    float widthInPixels() const;
    float heightInPixels() const;
    bool visible() const { return visible_; }
    bool loaded() const { return loaded_; }
    bool destroyed() const { return destroyed_; }
    // Where the placeholder is drawn, in screen pixels with a top-left origin.
    Rect screenRect() const;
    const std::string& unitId() const { return unitId_; }

    std::function<void(const std::string& response)> onLoaded;
    std::function<void(const std::string& error)> onFailed;
    std::function<void()> onOpened, onClosed, onImpression, onClick;
    std::function<void(int64_t value, const std::string& currency)> onPaid;

  private:
    void redraw();
    std::string unitId_;
    std::string stripName_;
    AdSize size_;
    AdPosition position_ = AdPosition::Bottom;
    bool visible_ = true;
    bool loaded_ = false;
    bool destroyed_ = false;
};
// Views created and not destroyed.
std::vector<std::shared_ptr<BannerView>> liveBanners();

// An interstitial or rewarded ad: loaded once, shown once.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
  public:
    bool canShow() const { return !shown_ && !destroyed_; }
    void show();
    void destroy();
    bool rewarded() const { return rewarded_; }

    std::function<void()> onOpened, onClosed, onImpression, onClick;
    std::function<void(const std::string& error)> onFailedToOpen;
    std::function<void(int64_t value, const std::string& currency)> onPaid;
    // Rewarded ads only: type and amount.
    std::function<void(const std::string& type, double amount)> onReward;

  private:
    friend struct FullScreenAccess;
    void close();
    bool rewarded_ = false;
    bool shown_ = false;
    bool destroyed_ = false;
    bool open_ = false;
};
using LoadDone = std::function<void(std::shared_ptr<FullScreenAd> ad, const std::string& error)>;
void loadInterstitial(const std::string& unitId, LoadDone done);
// showReward is the closure run when the reward is earned (see rewardBeforeClose()).
void loadRewarded(const std::string& unitId, LoadDone done);

// Reward given by the rewarded card, and whether it comes before or after the close.
void setReward(const std::string& type, double amount, bool beforeClose);

// Headless runs: a shown card closes itself after this many seconds (default 2) unless tapped first.
double autoCloseSeconds();
void setAutoCloseSeconds(double s);
// The card on screen, if any: "Interstitial", "Rewarded" or "".
std::string showingCard();

}  // namespace engine::MainAdNetwork

namespace engine::RegionalAdNetwork {

struct Listener {
    std::function<void()> initializationCompleted, ready, opened, closed;
    std::function<void(const std::string& error)> loadFailed;
    std::function<void(const std::string& data)> impressionData;
};
int subscribe(Listener l);
void unsubscribe(int id);

void init(const std::string& appKey);
void loadInterstitial();
bool isInterstitialReady();
void showInterstitial();
void setPaused(bool paused);
bool showing();

}  // namespace engine::RegionalAdNetwork
