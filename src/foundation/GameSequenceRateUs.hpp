#pragma once
// The count of activities started since the last rate-us prompt. The ordered sequence handler
// derives from this, so the count reads as GameSequenceHandler::rateUsCounter there and here.
struct GameSequenceHandlerStatics {
    static inline int rateUsCounter = 0;
};
