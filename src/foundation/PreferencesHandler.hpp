#pragma once
// The app's two on/off switches, music and sounds, in the preferences store (1 = on).
#include <array>

namespace Plovik {

enum class PrefsAttribute : int { MusicStatus = 0, SoundsStatus = 1 };

class PreferencesHandler {
  public:
    static constexpr std::array<const char*, 2> attributes = {"music", "sounds"};
    // A missing key is first stored as on; then true when the stored int is 1.
    static bool GetStatus(PrefsAttribute attribute);
    // Stores 1 or 0 and saves the store at once.
    static void SetPrefValue(PrefsAttribute attribute, bool status);
};

}  // namespace Plovik
