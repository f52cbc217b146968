/*
 * Gives the ads handler one interface for banners, so it need not know which network is behind it.
 * The main network's viewer holds at most one banner view, along with handles for the load routine
 * and the delayed retry, and reports a size of 0 while it has no view. The regional viewer meets
 * the same interface with empty bodies.
 */
#pragma once
// Banner viewers: the main network's (a banner view at a screen edge) and the regional network's
// (no banner at all: every operation does nothing, 0 x 0).
#include <memory>
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Routine.hpp"
#include "engine/platform/AdNetworks.hpp"
#include "services/ads/AdTypes.hpp"

class BannerAdViewer : public engine::Component {
  public:
    // Follows the last SetAdVisibility call that found a view; it does not mean an ad has loaded.
    bool IsShowing = false;
    virtual void ReloadAd() = 0;
    virtual void DestroyAd() = 0;
    virtual void SetAdVisibility(bool visible) = 0;
    virtual float GetWidthInPixels() = 0;
    virtual float GetHeightInPixels() = 0;
    // Stops any running or pending load (ads switched off).
    virtual void StopLoading() {}
};

class MainNetworkBannerAdViewer : public BannerAdViewer {
  public:
    // Seconds from a failed load to the next attempt.
    static constexpr float RELOAD_DELAY = 10.f;
    // While true, the test unit is loaded and _bannerADUnitId is ignored.
    bool _useBannerTestId = true;
    std::string _bannerADUnitId;
    engine::MainAdNetwork::AdPosition BannerAdPosition = engine::MainAdNetwork::AdPosition::Bottom;
    BannerAdSizeEnum _bannerAdSize = BannerAdSizeEnum::Banner;
    bool _bannerAdCustomWidth = false;
    int _bannerAdWidth = 0;

    void StartLoadingAndShowAd();
    void ReloadAd() override;
    void DestroyAd() override;
    void SetAdVisibility(bool visible) override;
    float GetWidthInPixels() override;
    float GetHeightInPixels() override;
    void StopLoading() override;

    engine::MainAdNetwork::AdSize RequestedSize() const;
    bool HasView() const { return static_cast<bool>(_bannerView); }
    const std::shared_ptr<engine::MainAdNetwork::BannerView>& View() const { return _bannerView; }
    bool LoadRoutineRunning() const { return _adLoadRoutine.isRunning(); }

  private:
    void _CreateBannerView();
    void ListenToAdEvents();
    void _LoadAd();
    engine::Routine LoadAdRoutine();
    // Null until _CreateBannerView runs and again after DestroyAd.
    std::shared_ptr<engine::MainAdNetwork::BannerView> _bannerView;
    engine::RoutineHandle _adLoadRoutine;
    // The pending retry, kept apart from the load routine so that StopLoading can cancel either.
    engine::RoutineHandle _reload;
};

class RegionalNetworkBannerAdViewer : public BannerAdViewer {
  public:
    void ReloadAd() override {}
    void DestroyAd() override {}
    void SetAdVisibility(bool) override {}
    float GetWidthInPixels() override { return 0; }
    float GetHeightInPixels() override { return 0; }
};
