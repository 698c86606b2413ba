#pragma once
// Peer tools (praat, sox, soxi, soffice, espeak-ng, a D-Bus session ...) that interoperability tests
// run. A test that needs one starts with QV_REQUIRE_TOOL("sox") (a program looked up on PATH) or
// QV_REQUIRE_PEER(condition, "a D-Bus session") (anything else). Without the peer the test is
// skipped on a developer's machine, but FAILS when the environment variable CI is set: CI installs
// every peer, so a missing one there is a broken install step, not a reason to skip.
#include <gtest/gtest.h>

#include <string>

namespace testkit {
// True when the program is found on PATH.
bool HaveTool(const std::string& program);
// True when the environment variable CI is set to anything but "" / "0" / "false".
bool RunningInCi();
} // namespace testkit

#define QV_REQUIRE_PEER(available, what)                                                                     \
    do {                                                                                                     \
        if (!(available)) {                                                                                  \
            if (::testkit::RunningInCi())                                                                    \
                FAIL() << (what) << " is missing; CI must install it (scripts/install-deps.sh --test)";      \
            GTEST_SKIP() << (what) << " is missing (scripts/install-deps.sh --test installs it)";            \
        }                                                                                                    \
    } while (0)

#define QV_REQUIRE_TOOL(program) QV_REQUIRE_PEER(::testkit::HaveTool(program), std::string(program))
