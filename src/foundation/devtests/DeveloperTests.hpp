#pragma once
// Developer test screens: buttons that try the shared services one by one, an icon switch, a
// colour and brush switcher for the one-board colouring engine, and a button that clears stickers.
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {
class ColoringManager;
}

class TestingPluginHandler : public engine::Component {
  public:
    void OpenParentalGate();
    void ShowSettings();
    void ShowPopUpWithNoButton();
    void ShowPopUpWithSingleButton();
    void ShowPopUpWithDoubleButton();
};

class Test : public engine::Component {
  public:
    void SwitchIcon(std::string iconName);
};

class ColoringTest : public engine::Component {
  public:
    engine::Ref<OrvoBase::Core::GameTemplates::Coloring::ColoringManager> ColoringManager;

    // 0 red, 1 green, 2 blue; another value is logged as an argument error naming "color" after the
    // size is set, and colour and pattern stay.
    void ChangeColor(int color);
    void ChangeBrush(int brush);
    void UseTexture();
};

class DestroyAllObjects : public engine::Component {
  public:
    // Every "Sticker"-tagged object shrinks to zero in 0.2 s and is destroyed when it gets there.
    void DeleteStickers();
};
