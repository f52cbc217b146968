#pragma once
// Scenes by build index (0 is the start-up scene and has no name; 5 is not used) and the kinds of
// loading overlay.

enum class GameScenes : int {
    HomeScene = 1,
    SelectionScene = 2,
    SubSelectionScene = 3,
    GameScene = 4,
    MoreAppsScene = 6,
    ColoringPages = 7,
    ExploreScreen = 8,
    BlankPageColoring = 9,
    WiggleColoringScene = 10,
    GlowMandalaColoring = 11,
    StickerSelectionScene = 12,
    StickerColoringScene = 13,
    HouseColoring3DScene = 14,
};

enum class LoadingTransitionType : int {
    DefaultTransition = 0,
    FadeTransition = 1,
    CustomTransition1 = 2,
    CustomTransition2 = 3,
    CustomTransition3 = 4,
    CustomTransition4 = 5,
    CustomTransition5 = 6,
};
