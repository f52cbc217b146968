#pragma once
// App-wide flags that live for one run (never stored).
struct AppDataHandler {
    // Occasions for a rate-us prompt since the last one; starts at 0 at every launch.
    static inline int RateUsCounter = 0;
    // The next explore world to load adds SelectionManager.SelectedCharacter, then clears this.
    static inline bool IsOpenSceneCreater = false;
    // Colouring was opened from a world's edit action and returns there.
    static inline bool IsEditFromSceneEditor = false;
    // The colouring screen's done button was pressed.
    static inline bool IsPLayButtionClick = false;
    static inline bool IsBackFromColoring = false;
    static inline bool IsBackFromDecor = false;
    static inline bool IsTrasitionPlay = false;
};
