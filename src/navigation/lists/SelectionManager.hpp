#pragma once
// The chosen character category, character and explore world, handed between scenes in statics.
#include <optional>
#include <string>

struct SelectionManager {
    static const std::optional<std::string>& SelectedCategory() { return selectedCategory_; }
    static void SetSelectedCategory(std::optional<std::string> v) { selectedCategory_ = std::move(v); }
    static const std::optional<std::string>& SelectedCharacter() { return selectedCharacter_; }
    static void SetSelectedCharacter(std::optional<std::string> v) { selectedCharacter_ = std::move(v); }
    static const std::optional<std::string>& SelectedSceneCategory() { return selectedSceneCategory_; }
    static void SetSelectedSceneCategory(std::optional<std::string> v) {
        selectedSceneCategory_ = std::move(v);
    }
    static void Reset() { selectedCategory_ = selectedCharacter_ = selectedSceneCategory_ = std::nullopt; }

  private:
    static inline std::optional<std::string> selectedCategory_, selectedCharacter_, selectedSceneCategory_;
};
