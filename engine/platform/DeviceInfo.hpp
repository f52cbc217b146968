#pragma once
// What the app knows about itself and the device, and the app-wide settings it can change.
// Every value can be overridden (tests, headless runs).
#include <string>

namespace engine {

struct DeviceInfoValues {
    std::string productName = "Coloring";
    std::string versionName = "1.0.0";
    std::string packageId = "coloring-pages";  // also the data folder's name on the desktop
    std::string installerName = "";            // empty when side-loaded
    std::string installMode = "Developer";
    std::string deviceModel;      // detected
    std::string processorType;    // detected
    std::string operatingSystem;  // detected, e.g. "Linux 6.1.0 x86_64"
    int systemMemoryMB = 0;       // detected
    std::string region;           // two letters, from the locale ("US")
    std::string systemLanguage;   // a language name, from the locale ("English")
    int apiLevel = 33;            // a constant above 28 on the desktop
    bool isMobile = false;
    bool developmentBuild = false;
};

namespace DeviceInfo {
// Detected values (once) merged with the override, if any.
const DeviceInfoValues& get();
// Replaces every value until reset().
void set(const DeviceInfoValues& values);
// The detected values, to start an override from.
DeviceInfoValues detected();
void reset();

inline const std::string& productName() { return get().productName; }
inline const std::string& versionName() { return get().versionName; }
inline const std::string& packageId() { return get().packageId; }
inline const std::string& installerName() { return get().installerName; }
inline const std::string& deviceModel() { return get().deviceModel; }
inline const std::string& operatingSystem() { return get().operatingSystem; }
inline int systemMemoryMB() { return get().systemMemoryMB; }
inline const std::string& region() { return get().region; }
inline const std::string& systemLanguage() { return get().systemLanguage; }
inline int apiLevel() { return get().apiLevel; }
inline bool isMobile() { return get().isMobile; }
inline bool developmentBuild() { return get().developmentBuild; }

// "en_GB.UTF-8" -> "GB" and "English"; unknown parts give "" and "Unknown".
std::string regionFromLocale(const std::string& locale);
std::string languageFromLocale(const std::string& locale);
}  // namespace DeviceInfo

enum class ThreadPriority { Low, BelowNormal, Normal, High };

namespace AppSettings {
inline constexpr int kSleepNever = -1;
inline constexpr int kSleepSystemSetting = -2;

// -1: the platform default. The frame loop reads it to pace frames.
int targetFrameRate();
void setTargetFrameRate(int fps);
bool multiTouchEnabled();
void setMultiTouchEnabled(bool on);
int sleepTimeout();
void setSleepTimeout(int value);
// Recorded only; loading on the desktop does not change pace.
ThreadPriority backgroundLoadingPriority();
void setBackgroundLoadingPriority(ThreadPriority p);
// The desktop has no app icons to switch: the request is logged and remembered.
void setAlternateIcon(const std::string& name);
const std::string& alternateIcon();
// Back to the defaults (tests).
void reset();
}  // namespace AppSettings

}  // namespace engine
