#pragma once
// Names of the shared sound effects; which clip each plays is scene data.

enum class CommonSound : int {
    MainAppBgMusic = 0,
    PlayButtonClick = 1,
    ButtonClick = 2,
    RightFeedback = 3,
    WrongFeedback = 4,
    ItemPick = 5,
    InGameBGMusic = 6,
    Error = 7,
    CameraClick = 8,
    PencilPick = 9,
    ExtraButtonClick1 = 10,
    ExtraButtonClick2 = 11,
    Brush = 12,
    Eraser = 13,
    BucketFill = 14,
    Spray = 15,
};
