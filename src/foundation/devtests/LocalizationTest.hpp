#pragma once
// A localisation browser for developers: one row per language showing the text of the key chosen in
// the dropdown (the first key at start), each row in that language's font.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Routine.hpp"

namespace engine {
class Dropdown;
class Object;
class Transform;
}  // namespace engine

namespace OrvoPlugin::Modules::Localization {

class LocalizationTest : public engine::Component {
  public:
    std::string _mainTable = "MainTable";
    engine::Ref<engine::Dropdown> _dropdown;
    // Child 0 a label, child 1 the text field.
    engine::Ref<engine::Object> _localizedTextTemplate;
    engine::Ref<engine::Transform> _content;
    std::vector<std::string> _keys;

    void OnValueChange(int value);
    // Each calls onSuccess only when the request succeeded, and releases the request in every case.
    engine::Routine GetLocalizedString(std::string tableName, std::string key, std::string locale,
                                       std::function<void(const std::string&)> onSuccess);
    engine::Routine GetLocalizedFont(std::string tableName, std::string key, std::string locale,
                                     std::function<void(const std::string&)> onSuccess);
    void start() override;

  private:
    engine::Routine build();
};

}  // namespace OrvoPlugin::Modules::Localization
