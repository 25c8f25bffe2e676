#include "ui/synth/SuperSawOptionButton.h"

#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "shared/identifiers/ThemePalette.h"
#include "tests/support/GuiFixture.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TopBar.h"
#include "ui/main/macros/MacroParamKnob.h"
#include "ui/synth/SoundPanel.h"
#include "ui/synth/SynthPanel.h"

#include <gtest/gtest.h>

namespace
{
// Desktop-wide mouse listener and popups in the main window: runs alone.
class SuperSawOptionButtonGui : public rumblix::test::GuiFixture
{
protected:
    void SetUp() override
    {
        // Menus or modal windows left by earlier suites would swallow the clicks.
        juce::PopupMenu::dismissAllActiveMenus();
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pump (50);
        // The editor opens on the synth page, whatever page an earlier test left.
        processor().getSettingsManager().state.setProperty (SettingsIDs::openPanel, 0, nullptr);
        deleteEditor();
        wave = processor().getParamManager().getParameter ("synth0-voice0-AnalogOscillator1-wavetype");
        ASSERT_NE (wave, nullptr);
        auto& page = *ed().getMainWindow().synthPanel;
        selector = &page.getSoundPanel().getSynthTab().getWaveSelector();
        ASSERT_EQ (selector->getNumButtons(), 5);
        super = dynamic_cast<SuperSawOptionButton*> (&selector->getButton (4));
        ASSERT_NE (super, nullptr);
        // A button an earlier test left held goes up before the first press.
        hover (*super, juce::Point<float> (4.0f, 4.0f));
    }
    void TearDown() override
    {
        if (super != nullptr && super->getPopup().isPopupShowing())
            super->getPopup().hide (false, false);
        if (wave != nullptr)
            wave->setValueNotifyingHost (wave->getDefaultValue());
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations (false);
        GuiFixture::TearDown();
    }
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }

    void open()
    {
        click (super->getArrow());
        ASSERT_TRUE (super->getArrow().getToggleState());
        ASSERT_TRUE (super->getPopup().isPopupShowing());
        ASSERT_TRUE (super->getCloser().isListening());
    }
    bool closed() const
    {
        return ! super->getPopup().isPopupShowing() && ! super->getArrow().getToggleState()
               && ! super->getCloser().isListening();
    }

    juce::RangedAudioParameter* wave = nullptr;
    WaveSelectorButtons* selector = nullptr;
    SuperSawOptionButton* super = nullptr;
};
} // namespace

TEST_F (SuperSawOptionButtonGui, ArrowIsTintedExactlyWhileSuperIsTheWave)
{
    for (auto [normalised, tinted] : { std::pair { 1.0f, true }, std::pair { 0.5f, false }, std::pair { 1.0f, true },
                                       std::pair { 0.0f, false } })
    {
        wave->setValueNotifyingHost (normalised);
        pumpUntil ([&] { return super->getToggleState() == tinted; }, 1000);
        EXPECT_EQ (super->getArrow().mainColour, tinted ? selector->getColour() : ThemePalette::textSecondary)
            << normalised;
    }
    click (*super);
    EXPECT_EQ (super->getArrow().mainColour, selector->getColour()) << "chosen by a click";
    EXPECT_EQ (super->getArrow().getBounds(),
               juce::Rectangle<int> ((super->getWidth() - 40) / 2, super->getHeight() - 16, 40, 16));
}

TEST_F (SuperSawOptionButtonGui, OpensCentredUnderTheButtonAndClosesOnAClickOutside)
{
    auto& window = ed().getMainWindow();
    open();
    const auto button = window.getLocalArea (super, super->getLocalBounds());
    const auto& popup = super->getPopup();
    EXPECT_EQ (popup.getParentComponent(), &window);
    EXPECT_EQ (popup.getBounds(), juce::Rectangle<int> (button.getCentreX() - 197, button.getBottom() + 4, 394, 194))
        << button.toString();

    // Inside the popup and on either macro knob: stays open.
    for (juce::Component* keep : { (juce::Component*) &super->getPopup(), (juce::Component*) window.topBar->macroKnobA.get(),
                                   (juce::Component*) window.topBar->macroKnobB.get() })
    {
        press (*keep);
        release (*keep);
        EXPECT_TRUE (super->getPopup().isPopupShowing()) << keep->getName();
        EXPECT_TRUE (super->getArrow().getToggleState());
    }

    // Anywhere else, the Super button itself included: closes and switches the arrow off.
    auto& sound = window.synthPanel->getSoundPanel();
    for (juce::Component* away : { (juce::Component*) &sound, (juce::Component*) super })
    {
        if (! super->getPopup().isPopupShowing())
            open();
        click (*away, away == &sound ? std::optional<juce::Point<float>> ({ 60.0f, 40.0f }) : std::nullopt);
        EXPECT_TRUE (closed()) << (away == super ? "Super button" : "Sound panel");
    }
}

TEST_F (SuperSawOptionButtonGui, HidingThePopupStopsTheCloserAndSwitchesTheArrowOffUnlessPointedAt)
{
    // A second click on the arrow: the closer hides the popup on the press, the
    // release switches the arrow off.
    open();
    click (super->getArrow());
    EXPECT_TRUE (closed());

    // Hidden with the pointer elsewhere: the arrow goes off with it.
    open();
    hover (ed().getMainWindow().synthPanel->getSoundPanel(), juce::Point<float> (60.0f, 40.0f));
    super->getPopup().hide (false, false);
    EXPECT_TRUE (closed());
}
