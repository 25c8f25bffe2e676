/*
 * Offers twelve note buttons laid out like a piano octave and seven octave buttons, which together
 * choose the sample's root note. Clicking in either row stores that half of the choice and sends
 * both halves to the synth manager. On opening, if the first voice has a sample,
 * showDetectedAndRoot marks the detected pitch and selects the current root without writing
 * anything back. The buttons overlap, so each change of selection is followed by
 * updateButtonOrder, which restacks them.
 */
#include "RootNotePicker.h"

#include "engine/processor/SynthManager.h"
#include "engine/voice/Sample.h"
#include "library/SampleManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/main/HelpComponent.h"
#include "ui/main/MainWindow.h"

#include <cmath>

namespace
{
// All buttons are siblings, so the two rows need different group ids; with a shared one, choosing
// an octave would switch the note off.
constexpr int noteRadioGroup = 456;
constexpr int octaveRadioGroup = 457;
// The notes the two rows can express: 12 is C in octave 0 and 95 is B in octave 6.
constexpr int lowestNote = 12, highestNote = 95;

juce::Font bookFont()
{
    return juce::Font (orv::LookAndFeel::getBookTypeface()).withHeight (15.0f);
}

bool isSharp (int noteClass)
{
    return noteClass == 1 || noteClass == 3 || noteClass == 6 || noteClass == 8 || noteClass == 10;
}
} // namespace

//==============================================================================
RootNotePicker::RNPButton::RNPButton() : juce::Button ({}) {}

void RootNotePicker::RNPButton::configure (const juce::String& name, bool natural)
{
    setName (name);
    setButtonText (name);
    isNatural = natural;
}

void RootNotePicker::RNPButton::paintButton (juce::Graphics& g, bool, bool)
{
    const bool on = getToggleState();
    const bool over = isMouseOver (true);

    // Being selected wins over hovering; hovering then uses a different fill for the detected note
    // than for the others.
    auto fill = on ? ThemePalette::samplerChannel : ThemePalette::windowBackground;
    if (over && ! on)
        fill = isDetected ? ThemePalette::samplerChannelDim : fill.brighter (0.3f);
    g.fillAll (fill);

    if (! on)
    {
        g.setColour (isDetected ? ThemePalette::samplerChannel : ThemePalette::outline);
        g.drawRect (getLocalBounds(), 1);
    }

    if (on)
        g.setColour (ThemePalette::panelBackground);
    else if (isDetected)
        g.setColour (ThemePalette::samplerChannel);
    else
        g.setColour (over ? ThemePalette::textPrimary : ThemePalette::textSecondary);

    auto textArea = getLocalBounds();
    // The label of a natural key sits in its lowest 22 px, because the sharp keys cover part of
    // its top. In the panel that is from y = 76, and the sharps end at 74.
    if (isNatural)
        textArea = textArea.withTop (getHeight() - 22);
    g.setFont (bookFont());
    g.drawText (getButtonText(), textArea, juce::Justification::centred, true);
}

//==============================================================================
RootNotePicker::RootNotePicker (RumblixAudioProcessorEditor& ed) : editor (ed)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    auto& synth = editor.getProcessor().getSynthManager();

    for (int i = 0; i < 12; ++i)
    {
        auto& b = noteButtons[(size_t) i];
        b.configure (names[i], ! isSharp (i));
        b.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        b.setClickingTogglesState (true);
        b.setRadioGroupId (noteRadioGroup);
        addAndMakeVisible (b);
        b.onClick = [this, i, &b, &synth]
        {
            // The radio group also sends a click to the button it switches off. Without this check
            // that button would write its own note back.
            if (! b.getToggleState())
                return;
            selectedNote = i;
            synth.setSampleRootNote (i, selectedOctave);
            updateButtonOrder();
        };
        // Hovering a button does not otherwise reach the panel, whose mouseEnter and mouseExit
        // handle the help tip.
        b.addMouseListener (this, false);
    }

    for (int j = 0; j < 7; ++j)
    {
        auto& b = octaveButtons[(size_t) j];
        b.configure (juce::String (j), false);
        b.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        b.setClickingTogglesState (true);
        b.setRadioGroupId (octaveRadioGroup);
        addAndMakeVisible (b);
        b.onClick = [this, j, &b, &synth]
        {
            if (! b.getToggleState())
                return;
            selectedOctave = j;
            synth.setSampleRootNote (selectedNote, j);
            updateButtonOrder();
        };
        b.addMouseListener (this, false);
    }

    const auto& voices = synth.getVoices();
    if (! voices.empty() && voices.front()->hasSample.load())
        showDetectedAndRoot();

    // Needed even without a sample: the keys were added in note order, which leaves D in front of
    // C#.
    updateButtonOrder();
}

RootNotePicker::~RootNotePicker()
{
    // Called on destruction, so the opener hears of it however the panel was closed.
    if (onClose)
        onClose();
}

int RootNotePicker::noteForPitch (float hz)
{
    // Equal temperament with 440 Hz as note 69. A pitch of 450 Hz gives about 69.39 and rounds to
    // 69; 0 Hz gives minus infinity and ends up as 1.
    float n = 69.0f + 12.0f * std::log2 (hz / 440.0f);
    if (! (n > 0.0f)) // also catches NaN from a negative pitch
        n = 1.0f;
    // Keeps an infinite pitch within what the conversion to int can hold.
    if (n > 1000.0f)
        n = 1000.0f;
    return (int) std::floor (n + 0.5f);
}

void RootNotePicker::showDetectedAndRoot()
{
    const auto* current = editor.getProcessor().getSampleManager().currentSample.get();

    const int detected = current != nullptr ? noteForPitch ((float) current->descriptor.detectedPitch) : -1;
    // Clears the old marks in both rows; the pointer comparison picks the row's length, 12 or 7.
    for (auto* group : { noteButtons.data(), octaveButtons.data() })
        for (int k = 0; k < (group == noteButtons.data() ? 12 : 7); ++k)
        {
            group[k].isDetected = false;
            group[k].repaint();
        }

    // Clamping keeps both array indices valid. Note 69 becomes A in octave 4, 100 is shown as 95,
    // and -1, used when there is no current sample, is shown as 12.
    const int d = juce::jlimit (lowestNote, highestNote, detected);
    detectedNote = d % 12;
    detectedOctave = d / 12 - 1;
    noteButtons[(size_t) detectedNote].isDetected = true;
    octaveButtons[(size_t) detectedOctave].isDetected = true;
    noteButtons[(size_t) detectedNote].repaint();
    octaveButtons[(size_t) detectedOctave].repaint();
    updateButtonOrder();

    const int root = juce::jlimit (lowestNote, highestNote, current != nullptr ? current->rootNote : -1);
    selectedNote = root % 12;
    selectedOctave = root / 12 - 1;
    // Set without notification, so displaying the root does not run onClick and write it to the
    // synth again.
    noteButtons[(size_t) selectedNote].setToggleState (true, juce::dontSendNotification);
    octaveButtons[(size_t) selectedOctave].setToggleState (true, juce::dontSendNotification);
    updateButtonOrder();
}

// Later toFront calls end up on top, so the order here is the stacking order: naturals, then
// sharps, then a detected sharp, then a selected sharp. Within each kind the selected key comes
// after the detected one, so its edge stays whole where neighbours overlap. The false argument
// leaves keyboard focus alone.
void RootNotePicker::updateButtonOrder()
{
    auto& detected = noteButtons[(size_t) detectedNote];
    auto& selected = noteButtons[(size_t) selectedNote];

    if (detected.isNatural)
        detected.toFront (false);
    if (selected.isNatural)
        selected.toFront (false);
    for (int sharp : { 1, 3, 6, 8, 10 })
        noteButtons[(size_t) sharp].toFront (false);
    if (! detected.isNatural)
        detected.toFront (false);
    if (! selected.isNatural)
        selected.toFront (false);
    octaveButtons[(size_t) detectedOctave].toFront (false);
    octaveButtons[(size_t) selectedOctave].toFront (false);
}

juce::Point<int> RootNotePicker::panelOrigin() const
{
    return { (getWidth() - panelWidth) / 2, (getHeight() - panelHeight) / 2 };
}

void RootNotePicker::resized()
{
    const auto origin = panelOrigin();
    const int cx = origin.x, cy = origin.y;

    // A button that no longer fits is narrowed to the space left.
    auto place = [this] (juce::Button& b, int x, int y, int w, int h)
    { b.setBounds (x, y, juce::jlimit (0, w, getWidth() - x), h); };

    // Counts only the naturals, so E, the third of them, gets slot 2 and x = 16 + 50 - 1 = 65 from
    // the panel's left edge. A step of 25 with a width of 26 makes neighbours share one pixel
    // column.
    int slot = 0;
    for (int i = 0; i < 12; ++i)
        if (noteButtons[(size_t) i].isNatural)
            place (noteButtons[(size_t) i], cx + 16 + 25 * slot++ - 1, cy + 58, 26, 40);

    // Sharp slots: C#, D#, (none between E and F), F#, G#, A#.
    static constexpr std::array<std::pair<int, int>, 5> sharpSlots { { { 1, 0 }, { 3, 1 }, { 6, 3 }, { 8, 4 }, { 10, 5 } } };
    // Each sharp starts 12 px right of the natural in the same slot and so straddles two keys: F#
    // covers 102 to 128, over F at 90 and G at 115.
    for (const auto& [note, s] : sharpSlots)
        place (noteButtons[(size_t) note], cx + 28 + 25 * s - 1, cy + 36, 26, 38);

    for (int j = 0; j < 7; ++j)
        place (octaveButtons[(size_t) j], cx + 15 + 25 * j, cy + 113, 26, 25);
}

void RootNotePicker::paint (juce::Graphics& g)
{
    const auto origin = panelOrigin().toFloat();
    const juce::Rectangle<float> panel (origin.x, origin.y, (float) panelWidth, (float) panelHeight);

    g.setColour (ThemePalette::windowBackground);
    g.fillRoundedRectangle (panel, 4.0f);
    g.setColour (ThemePalette::popupOutline);
    // Trimmed by a pixel and moved by half of one, so the 1 px stroke falls on whole pixels inside
    // the panel.
    g.drawRoundedRectangle (panel.withTrimmedRight (1.0f).withTrimmedBottom (1.0f).translated (0.5f, 0.5f), 4.0f, 1.0f);

    g.setColour (ThemePalette::textSecondary);
    g.setFont (bookFont());
    g.drawText ("Root Note Picker", juce::Rectangle<float> (origin.x + 16.0f, origin.y + 14.0f, 176.0f, 16.0f),
                juce::Justification::topLeft, true);
}

void RootNotePicker::mouseEnter (const juce::MouseEvent&)
{
    editor.getMainWindow().showHelpTip (helpText);
}

void RootNotePicker::mouseExit (const juce::MouseEvent&)
{
    // The pointer is read afresh relative to the panel, since an event from a button carries that
    // button's coordinates.
    const auto pointer = getMouseXYRelative();
    if (contains (pointer))
        return; // still over the panel or one of its buttons

    HelpComponent::hideHelpTip (editor.getMainWindow().getHelpComponent());
}
