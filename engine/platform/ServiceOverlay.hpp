#pragma once
// The engine-owned canvas the outside-service stand-ins draw on: banner placeholders and full-screen
// cards (ads, consent forms). It survives scene loads and sorts above every app canvas, the loading
// overlay included. Objects have stable names scripts can tap: "ServiceOverlay/<Card>/<Button>".
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Types.hpp"

namespace engine {
class Object;
}

namespace engine::ServiceOverlay {

inline constexpr const char* kName = "ServiceOverlay";
inline constexpr int kSortingOrder = 30000;

struct CardButton {
    std::string name;   // object name
    std::string label;  // text shown
};

// Shows (or replaces) a full-screen card. onButton gets the tapped button's name. art: the catalogue
// address of the card's picture in the content pack, drawn once loaded (the background colour until then,
// and without a catalogue).
Object* showCard(const std::string& name, Color background, const std::string& title, const std::string& text,
                 const std::vector<CardButton>& buttons, std::function<void(const std::string&)> onButton,
                 const std::string& art = {});
void hideCard(const std::string& name);
bool cardShowing(const std::string& name);
// Taps a card's button as a user would (tests); false when the card or button is not there.
bool pressCardButton(const std::string& card, const std::string& button);

// A plain strip of the given screen-pixel rectangle (top-left origin), labelled with its size.
void setStrip(const std::string& name, Rect pixelsTopLeft, Color color, const std::string& label,
              const std::string& art = {});
void removeStrip(const std::string& name);

// The overlay root, created on first use.
Object* root();

}  // namespace engine::ServiceOverlay
