/*
 * Checks the device values, application settings and network status that the engine keeps as
 * process-wide state. Each group is read through static calls, changed through setters and put
 * back by a reset or by setting the old value. Because the state outlives a test, a test that
 * changes it has to restore it, or the tests expecting defaults would depend on the order they run
 * in.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/Reachability.hpp"

using namespace engine;

TEST(DeviceInfo, DesktopDefaults) {
    DeviceInfo::reset();
    EXPECT_GT(DeviceInfo::apiLevel(), 28);
    EXPECT_FALSE(DeviceInfo::isMobile());
    EXPECT_FALSE(DeviceInfo::productName().empty());
    EXPECT_FALSE(DeviceInfo::operatingSystem().empty());
    EXPECT_GT(DeviceInfo::systemMemoryMB(), 0);
    EXPECT_FALSE(DeviceInfo::systemLanguage().empty());
}

TEST(DeviceInfo, EveryValueCanBeOverridden) {
    // Starts from the detected values, so the fields not set here keep sensible contents when the
    // whole set is replaced.
    DeviceInfoValues v = DeviceInfo::detected();
    v.versionName = "2.3.4";
    v.deviceModel = "Tablet X";
    v.region = "DE";
    v.systemLanguage = "German";
    v.apiLevel = 30;
    v.isMobile = true;
    v.systemMemoryMB = 2048;
    DeviceInfo::set(v);
    EXPECT_EQ(DeviceInfo::versionName(), "2.3.4");
    EXPECT_EQ(DeviceInfo::deviceModel(), "Tablet X");
    EXPECT_EQ(DeviceInfo::region(), "DE");
    EXPECT_EQ(DeviceInfo::systemLanguage(), "German");
    EXPECT_EQ(DeviceInfo::apiLevel(), 30);
    EXPECT_TRUE(DeviceInfo::isMobile());
    EXPECT_EQ(DeviceInfo::systemMemoryMB(), 2048);
    DeviceInfo::reset();
    EXPECT_FALSE(DeviceInfo::isMobile());
}

// The region is the part after the underscore, without an encoding or "@" suffix: "fr_FR@euro"
// gives FR. A single lowercase letter, as in "en_u", is no region. "C" counts as English, and a
// language code not recognised gives "Unknown".
TEST(DeviceInfo, RegionAndLanguageFromTheLocale) {
    struct Case {
        const char* locale;
        const char* region;
        const char* language;
    };
    for (const Case& c :
         {Case{"en_GB.UTF-8", "GB", "English"}, Case{"pt_BR", "BR", "Portuguese"},
          Case{"fr_FR@euro", "FR", "French"}, Case{"C", "", "English"}, Case{"xx_YY", "YY", "Unknown"},
          Case{"de", "", "German"}, Case{"en_u", "", "English"}}) {
        EXPECT_EQ(DeviceInfo::regionFromLocale(c.locale), c.region) << c.locale;
        EXPECT_EQ(DeviceInfo::languageFromLocale(c.locale), c.language) << c.locale;
    }
}

TEST(AppSettings, ValuesAreRecordedAndTheIconChangeIsLogged) {
    AppSettings::reset();
    EXPECT_EQ(AppSettings::targetFrameRate(), -1);
    AppSettings::setTargetFrameRate(300);
    AppSettings::setMultiTouchEnabled(false);
    AppSettings::setSleepTimeout(AppSettings::kSleepNever);
    AppSettings::setBackgroundLoadingPriority(ThreadPriority::Low);
    EXPECT_EQ(AppSettings::targetFrameRate(), 300);
    EXPECT_FALSE(AppSettings::multiTouchEnabled());
    EXPECT_EQ(AppSettings::sleepTimeout(), AppSettings::kSleepNever);
    EXPECT_EQ(AppSettings::backgroundLoadingPriority(), ThreadPriority::Low);
    // Opened just before the icon change, so the lines captured come from that call and not from
    // the setters above.
    log::Capture capture;
    AppSettings::setAlternateIcon("Winter");
    EXPECT_TRUE(capture.contains("Winter"));
    EXPECT_EQ(AppSettings::alternateIcon(), "Winter");
    AppSettings::reset();
    EXPECT_TRUE(AppSettings::multiTouchEnabled());
}

TEST(Reachability, IsSettable) {
    // Relies on the initial status, which is why the test ends by setting it again.
    EXPECT_EQ(Reachability::status(), NetworkReachability::ViaLocalArea);
    Reachability::set(NetworkReachability::NotReachable);
    EXPECT_FALSE(Reachability::reachable());
    Reachability::set(NetworkReachability::ViaLocalArea);
    EXPECT_TRUE(Reachability::reachable());
}
