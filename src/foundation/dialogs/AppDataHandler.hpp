#pragma once
// App-wide flags that live for one run (never stored).
struct AppDataHandler {
    // Occasions for a rate-us prompt since the last one; starts at 0 at every launch.
    static inline int RateUsCounter = 0;
};
