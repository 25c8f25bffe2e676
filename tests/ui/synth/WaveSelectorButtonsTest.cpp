/*
 * Tests the row of five wave buttons in its two modes, 0 for the oscillator's wave type and 1 for
 * the LFO's shape. Parameter and buttons are driven from both ends: a parameter change must move
 * the selection without writing anything back, and a click must write the parameter as a single
 * gesture. Layout, help texts, colours and picture positions are checked on the same component.
 * Tests that need the mouse or the help strip place the selector in the main window, while the
 * others use a loose one.
 */
#include "ui/synth/WaveSelectorButtons.h"

#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "support/GestureLog.h"
#include "tests/support/GuiFixture.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/main/HelpComponent.h"
#include "ui/main/MainWindow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The parameters belong to the first voice of the first synth, and both have five choices, so
// index i has the normalised value i / 4.
const juce::String waveID { "synth0-voice0-AnalogOscillator1-wavetype" };
const juce::String shapeID { "synth0-voice0-LFO1-shape" };

class WaveSelectorButtonsTest : public rumblix::test::GuiFixture
{
protected:
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    juce::RangedAudioParameter& param (const juce::String& id) { return *processor().getParamManager().getParameter (id); }

    // Changes the parameter the way a host or another control would, wrapped in a full gesture.
    // Each call therefore adds exactly one "begin" to any log that is listening, which the test
    // for write-backs counts on.
    static void setIndex (juce::RangedAudioParameter& p, int index)
    {
        p.beginChangeGesture();
        p.setValueNotifyingHost (p.convertTo0to1 ((float) index));
        p.endChangeGesture();
    }

    void TearDown() override
    {
        // Puts both parameters back to their defaults while the processor is still there, so that
        // no test leaves its choice behind for the next.
        for (auto* id : { &waveID, &shapeID })
            param (*id).setValueNotifyingHost (param (*id).getDefaultValue());
        GuiFixture::TearDown();
    }

    /** A selector in the main window, so hovering reaches the help strip. */
    std::unique_ptr<WaveSelectorButtons> make (int mode, juce::Rectangle<int> bounds)
    {
        auto s = std::make_unique<WaveSelectorButtons> (ed(), mode);
        // The window only refers to the selector and does not own it. The returned pointer does,
        // and a JUCE component leaves its parent when it is destroyed.
        ed().getMainWindow().addAndMakeVisible (*s);
        s->setBounds (bounds);
        return s;
    }

    // Collects the captions in button order, so that a whole row can be compared as one string.
    static juce::StringArray captions (const WaveSelectorButtons& s)
    {
        juce::StringArray names;
        for (int i = 0; i < s.getNumButtons(); ++i)
            names.add (s.getButton (i).caption);
        return names;
    }
};
} // namespace

TEST_F (WaveSelectorButtonsTest, EachModeBindsItsParameterWithItsButtonsAndColour)
{
    struct Case
    {
        int mode;
        const juce::String* id;
        const char* captions;
        juce::Colour colour;
    };
    for (const auto& c : { Case { 0, &waveID, "Sine Triangle Saw Square Super", ThemePalette::synthSpectrum },
                           Case { 1, &shapeID, "Sine Triangle Saw Square Noise", ThemePalette::pink } })
    {
        WaveSelectorButtons s (ed(), c.mode);
        EXPECT_EQ (captions (s).joinIntoString (" "), c.captions);
        EXPECT_EQ (s.getColour(), c.colour);
        ASSERT_NE (s.getParameter(), nullptr);
        EXPECT_EQ (s.getParameter()->getParameterID(), *c.id);
        for (int i = 0; i < s.getNumButtons(); ++i)
        {
            // The two modes use different radio group ids, 1 and 2.
            EXPECT_EQ (s.getButton (i).getRadioGroupId(), c.mode == 0 ? 1 : 2);
            EXPECT_TRUE (s.getButton (i).getClickingTogglesState());
            EXPECT_TRUE (s.getButton (i).isVisible());
        }
        // convertFrom0to1 turns the normalised value back into a choice index, for example 0.75
        // into 3. Reading it from the parameter keeps the check independent of which choice is the
        // default.
        EXPECT_EQ (s.getSelectedIndex(), juce::roundToInt (param (*c.id).convertFrom0to1 (param (*c.id).getValue())))
            << "exactly the current choice is on";
    }
}

TEST_F (WaveSelectorButtonsTest, LayoutSharesTheSpareWidthAsEqualGaps)
{
    const auto font = orv::LookAndFeel::getFont (orv::LookAndFeel::body);
    struct Case
    {
        int mode, w, h, rowY, rowH;
    };
    // The synth tab's slot, the LFO tab's 38 px slot (the row starts 3 px above it),
    // and one too narrow, where the buttons overlap and the last is cut at the edge.
    for (const auto& c : { Case { 0, 296, 60, 0, 60 }, Case { 1, 312, 38, -3, 44 }, Case { 0, 150, 60, 0, 60 } })
    {
        WaveSelectorButtons s (ed(), c.mode);
        s.setSize (c.w, c.h);

        std::vector<int> widths;
        int total = 0;
        for (int i = 0; i < s.getNumButtons(); ++i)
        {
            // A button is as wide as its caption rounded up, but at least the 24 px picture, plus
            // 24 px of padding. A caption of 30.2 px gives 31 + 24 = 55, and no button comes out
            // below 48.
            widths.push_back (juce::jmax ((int) std::ceil (font.getStringWidthFloat (s.getButton (i).caption)), 24) + 24);
            total += widths.back();
        }
        // Five buttons have four gaps. The division is done in double and floored because the
        // spare width can be negative: five buttons of at least 48 px need 240, so in 150 px the
        // gap is at most floor (-90 / 4.0) = -23, where integer division would give -22.
        const int gap = (int) std::floor ((c.w - total) / 4.0);

        int x = 0;
        for (int i = 0; i < s.getNumButtons(); ++i)
        {
            const auto b = s.getButton (i).getBounds();
            // Follows the row from left to right, taking each width and gap out of what is left. A
            // button that would pass the right edge is cut there, and a positive gap cannot push x
            // beyond it.
            const int w = juce::jmin (widths[(size_t) i], c.w - x);
            EXPECT_EQ (b, juce::Rectangle<int> (x, c.rowY, w, c.rowH)) << "mode " << c.mode << " w " << c.w << " #" << i;
            x += w + juce::jmin (gap, c.w - x - w);
        }
        EXPECT_LE (s.getButton (4).getRight(), c.w);
        EXPECT_EQ (gap < 0, c.w == 150) << "only the narrow row overlaps";
    }
}

TEST_F (WaveSelectorButtonsTest, ParameterValuesSelectTheButtonOfTheNearestPosition)
{
    auto s = make (0, { 100, 300, 296, 60 });
    auto& p = param (waveID);
    // The log is attached after the selector is built, so it holds only what happens from here on.
    rumblix::test::GestureLog log (&p);

    // "Pulse" is the fourth choice: its button is captioned "Square".
    for (int index : { 3, 4, 0, 2, 1 })
    {
        setIndex (p, index);
        EXPECT_EQ (s->getSelectedIndex(), index);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (s->getButton (i).getToggleState(), i == index) << "radio group keeps one on";
    }
    setIndex (p, 3);
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (p).getCurrentChoiceName(), "Pulse");
    EXPECT_EQ (s->getButton (s->getSelectedIndex()).caption, "Square");

    // A value between two choices selects the nearer one.
    for (auto [normalised, expected] : { std::pair { 0.2f, 1 }, std::pair { 0.6f, 2 }, std::pair { 0.9f, 4 } })
    {
        // With five choices the position is the value times 4: 0.2 gives 0.8 and selects 1, 0.6
        // gives 2.4 and selects 2, 0.9 gives 3.6 and selects 4. No gesture is opened here, so
        // these changes do not add to the count below.
        p.setValueNotifyingHost (normalised);
        EXPECT_EQ (s->getSelectedIndex(), expected) << normalised;
    }

    // Only the gestures made here reached the host: nothing was written back.
    int begins = 0;
    for (auto& word : juce::StringArray::fromTokens (juce::String (log.events()), false))
        begins += word == "begin" ? 1 : 0;
    // Five calls of setIndex in the loop and one for "Pulse" make six. A selector that answered a
    // parameter change with a gesture of its own would raise the number.
    EXPECT_EQ (begins, 6);
}

TEST_F (WaveSelectorButtonsTest, ClicksWriteTheWaveAsOneGestureEvenWhenUnchanged)
{
    for (int mode : { 0, 1 })
    {
        auto s = make (mode, { 100, 300, 312, 38 });
        auto& p = param (mode == 0 ? waveID : shapeID);
        // Starts from a wave that is not clicked below, and does so before the log exists, so that
        // this gesture is not recorded.
        setIndex (p, 0);
        rumblix::test::GestureLog log (&p);

        click (s->getButton (3));
        EXPECT_EQ (log.events(), "begin value end");
        EXPECT_FLOAT_EQ (p.getValue(), 0.75f);
        EXPECT_EQ (s->getSelectedIndex(), 3);

        log.clear();
        // Clicking the button that is already on must neither switch it off, which would leave the
        // group with no selection, nor skip the write: the same value, 0.75, is sent again.
        click (s->getButton (3));
        EXPECT_EQ (log.events(), "begin value end") << "the selected wave stays selected, one gesture";
        ASSERT_EQ (log.values().size(), 1u);
        EXPECT_FLOAT_EQ (log.values()[0], 0.75f);
        EXPECT_TRUE (s->getButton (3).getToggleState());

        log.clear();
        click (s->getButton (4));
        EXPECT_FLOAT_EQ (p.getValue(), 1.0f);
        EXPECT_EQ (log.events(), "begin value end");
        exit (*s);
    }
}

TEST_F (WaveSelectorButtonsTest, HoverShowsTheModesHelpTextAndLightsTheCaption)
{
    auto& strip = *ed().getMainWindow().getHelpComponent();
    auto osc = make (0, { 100, 300, 296, 60 });
    auto lfo = make (1, { 100, 400, 312, 38 });
    // Selects Super and Triangle, so that the Saw button hovered last is not the selected one and
    // the picture shows all three button states at once.
    setIndex (param (waveID), 4);
    setIndex (param (shapeID), 1);

    hover (osc->getButton (4));
    EXPECT_EQ (strip.tipText.getText(), "Sets the oscillator to Super mode. Click the dropdown to configure");
    hover (lfo->getButton (0));
    EXPECT_EQ (strip.tipText.getText(), "Sets the LFO to a sine wave");
    hover (osc->getButton (2));
    EXPECT_EQ (strip.tipText.getText(), "Sets the oscillator to a saw wave");

    // Saw hovered (primary text), Super selected (green), the rest at rest (secondary).
    const auto image = snapshot (*osc, "wave-selector-oscillator");
    // Cuts one button out of the picture, so that colours are counted for that button alone and
    // its neighbours cannot make up the number.
    auto region = [&] (int i) { return image.getClippedImage (osc->getButton (i).getBounds()); };
    EXPECT_GT (countPixelsNear (region (4), ThemePalette::synthSpectrum, 30), 20);
    EXPECT_GT (countPixelsNear (region (2), ThemePalette::textPrimary, 30), 10);
    EXPECT_EQ (countPixelsNear (region (2), ThemePalette::synthSpectrum, 30), 0);
    EXPECT_GT (countPixelsNear (region (0), ThemePalette::textSecondary, 30), 10);
    // The tolerance is narrower here than in the other counts, so fewer shades near the primary
    // text colour are counted against a button at rest.
    EXPECT_EQ (countPixelsNear (region (0), ThemePalette::textPrimary, 20), 0);
    exit (*osc);

    const auto lfoImage = snapshot (*lfo, "wave-selector-lfo");
    EXPECT_GT (countPixelsNear (lfoImage.getClippedImage (lfo->getButton (1).getBounds()), ThemePalette::pink, 30), 20);
    // The green belongs to the oscillator mode, so a single such pixel would mean that the modes
    // share a colour.
    EXPECT_EQ (countPixelsNear (lfoImage, ThemePalette::synthSpectrum, 30), 0);
}

TEST_F (WaveSelectorButtonsTest, PictureSitsInTheTopSquareLessItsInset)
{
    WaveSelectorButtons s (ed(), 0);
    s.setSize (296, 60);
    struct Case
    {
        int button;
        float inset;
    };
    for (const auto& c : { Case { 0, 3.5f }, Case { 1, 2.53f }, Case { 2, 5.43f }, Case { 3, 3.37f }, Case { 4, 3.0f } })
    {
        auto& b = s.getButton (c.button);
        const auto area = b.getImageBounds();
        // The 24 px square is centred with integer division, so an odd spare pixel goes to the
        // right: a width of 57 gives 33 / 2 = 16. The inset is then added on both axes and taken
        // twice from the side, 24 - 2 * 3.5 = 17 for the first button.
        EXPECT_FLOAT_EQ (area.getX(), (float) ((b.getWidth() - 24) / 2) + c.inset) << c.button;
        EXPECT_FLOAT_EQ (area.getY(), c.inset);
        EXPECT_FLOAT_EQ (area.getWidth(), 24.0f - 2.0f * c.inset);
        EXPECT_FLOAT_EQ (area.getHeight(), area.getWidth());
    }
    // A button shorter than the square moves the picture up by half the shortfall.
    auto& first = s.getButton (0);
    // Sized directly, past the selector's own layout. The height of 10 is 14 short of the square,
    // so the picture moves up by 7.
    first.setSize (40, 10);
    EXPECT_FLOAT_EQ (first.getImageBounds().getY(), 3.5f - 7.0f);
}
