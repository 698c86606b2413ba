#pragma once
// A test that needs a peer tool (praat, sox, espeak-ng) skips without it on a developer's machine
// but fails when the environment variable CI is set: CI installs the tools, so a skip there would
// hide a broken install step.
#include <gtest/gtest.h>

#include <cstdlib>

#define QV_REQUIRE_PEER_TOOLS(missing, what)                                                                 \
    do {                                                                                                     \
        if (missing) {                                                                                       \
            if (std::getenv("CI"))                                                                           \
                FAIL() << what << " is not installed, and CI installs it";                                   \
            GTEST_SKIP() << what << " is not installed";                                                     \
        }                                                                                                    \
    } while (0)
