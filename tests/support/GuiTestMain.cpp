#include "support/GuiFixture.h"
#include "ui/editor/PluginEntry.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Parameter trees start timers, so every test runs with JUCE's message
    // machinery alive; no display is needed for that.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    // Any test may put a window on a screen without window manager.
    rumblix::test::GuiFixture::ignoreXErrors();
    // Every processor made by a GUI test has its editor and visualiser programs.
    registerEditorFactories();
    return RUN_ALL_TESTS();
}
