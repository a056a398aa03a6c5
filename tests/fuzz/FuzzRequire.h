#pragma once

#include <cstdio>
#include <cstdlib>

// Checks an invariant of a fuzz target. A broken one names itself before it ends the run, so the
// finding explains itself.
#define Require(condition)                                                                         \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "invariant broken: %s (line %d)\n", #condition, __LINE__);        \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
