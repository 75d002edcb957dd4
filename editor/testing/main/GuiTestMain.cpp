// The main of every GUI test executable. A GUI test needs a display and fails without one: it never
// skips, so a machine without a display cannot pass untested. ./test starts Xvfb for them.
#include "editor/testing/main/X11Setup.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (the build does it) needs no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (!editor_testing::claimDisplay())
        return 1;
    if (!editor_testing::prepareX11())
    {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr,
                     "GUI tests: no display could be opened (DISPLAY=%s). Run them through ./test, which starts "
                     "its own Xvfb, or under xvfb-run -a.\n",
                     display != nullptr ? display : "unset");
        return 1;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
