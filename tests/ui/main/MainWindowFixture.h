/*
 * Gives main window tests a known start, page 0 with help tips on, and puts the user's two
 * settings back afterwards. The settings are written before a test first asks for the editor, and
 * restored only after the editor is deleted, so no open window reacts to the restoring.
 */
#pragma once

#include "support/GuiFixture.h"

#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/MainWindow.h"

/** The GUI fixture with the page and tip settings put back afterwards, and short
    ways to the editor, its main window and the settings tree. */
struct MainWindowFixture : public rumblix::test::GuiFixture
{
    void SetUp() override
    {
        auto& s = settings();
        previousPanel = s.getProperty (SettingsIDs::openPanel);
        previousTips = s.getProperty (SettingsIDs::helpTipsEnabled);
        s.setProperty (SettingsIDs::openPanel, 0, nullptr);
        s.setProperty (SettingsIDs::helpTipsEnabled, true, nullptr);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        deleteEditor();
        auto& s = settings();
        restore (s, SettingsIDs::openPanel, previousPanel);
        restore (s, SettingsIDs::helpTipsEnabled, previousTips);
        GuiFixture::TearDown();
    }

    static void restore (juce::ValueTree& s, const juce::Identifier& id, const juce::var& v)
    {
        /* A void value means the property was absent in SetUp. It is removed again, since writing
           it back would leave an entry that was not there before. */
        if (v.isVoid())
            s.removeProperty (id, nullptr);
        else
            s.setProperty (id, v, nullptr);
    }

    juce::ValueTree& settings() { return processor().getSettingsManager().state; }
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    MainWindow& window() { return ed().getMainWindow(); }
    void openPage (int page) { settings().setProperty (SettingsIDs::openPanel, page, nullptr); }

    /** Lets the desktop animator finish its fades and slides. */
    static void settle()
    {
        /* The result is not checked: after three seconds the test simply goes on. */
        pumpUntil ([] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }, 3000);
    }

    juce::var previousPanel, previousTips;
};
