/*
 * Lays out a fixed sheet of the plugin's widgets, with states such as toggled, disabled, hovered
 * and pressed set by code instead of the mouse. The constructor creates and configures the
 * children, then sets the size, which makes resized() place them. resized() also computes the
 * disc, its shadow path and the slider track, which have no component of their own and are drawn
 * by paint(). The button grid relies on the constructor and resized() agreeing on creation order
 * and on the number of styles and states.
 */
#include "WidgetGallery.h"

#include "BinaryData.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/ThreeSliceImage.h"

namespace rumblix::test
{
WidgetGallery::WidgetGallery (RumblixAudioProcessorEditor& editor)
{
    // Holds because paint() starts by filling the whole area; an opaque component must leave no
    // pixel undrawn.
    setOpaque (true);

    const auto downArrow = juce::Drawable::createFromImageData (BinaryData::arrowdownicon_svg,
                                                                BinaryData::arrowdownicon_svgSize);
    // One drawable serves both the rounded buttons with icons and the icon buttons, which are
    // handed plain pointers to it.
    closeIcon = juce::Drawable::createFromImageData (BinaryData::closexicon_svg, BinaryData::closexicon_svgSize);

    // Seven styles in four states each: at rest, toggled on, disabled, with icons.
    for (int state = 0; state < 4; ++state)
        for (int style = 0; style <= 6; ++style)
        {
            // State is the outer loop and style the inner one, so the index is state * 7 + style;
            // resized() undoes exactly this to find the row and column.
            auto button = std::make_unique<orv::RoundedButton> (editor, "Style " + juce::String (style));
            button->style = style;
            button->pill = style == 1 || style == 5;
            button->setClickingTogglesState (true);
            if (state == 1)
                button->setToggleState (true, juce::dontSendNotification);
            if (state == 2)
                button->setEnabled (false);
            if (state == 3)
            {
                button->setIcon (closeIcon.get(), 2);
                button->setShowDropdownArrow (true);
            }
            addAndMakeVisible (*button);
            roundedButtons.push_back (std::move (button));
        }

    for (int style = 0; style <= 5; ++style)
        for (bool on : { false, true })
        {
            // Off and on versions of a style are created next to each other, so they also end up
            // side by side in the row of twelve.
            auto button = std::make_unique<orv::Button> ((on ? "On " : "Off ") + juce::String (style), style, style);
            button->setClickingTogglesState (true);
            button->setToggleState (on, juce::dontSendNotification);
            addAndMakeVisible (*button);
            textButtons.push_back (std::move (button));
        }

    for (int i = 0; i < 3; ++i)
    {
        auto button = std::make_unique<IconButtonWithHover> (editor, "icon " + juce::String (i));
        button->setImages (closeIcon.get());
        button->setEdgeIndent (6);
        // The last of the three shows the disabled look.
        button->setEnabled (i != 2);
        addAndMakeVisible (*button);
        iconButtons.push_back (std::move (button));
    }

    for (int i = 0; i < 4; ++i)
    {
        auto handle = std::make_unique<ControlHandle> (editor);
        // The four handles show, in order: at rest, hovered, pressed, and at rest with a shadow.
        // All get the shadow image, but only the last has drawShadow set.
        handle->drawShadow = i == 3;
        handle->shadowImage = juce::ImageCache::getFromMemory (BinaryData::handle_shadow_png,
                                                               BinaryData::handle_shadow_pngSize);
        if (i == 1)
            handle->startHover (true);
        if (i == 2)
            handle->startPress (true);
        addAndMakeVisible (*handle);
        handles.push_back (std::move (handle));
    }

    for (auto* combo : { &minimalCombo, &filterCombo, &emptyCombo })
    {
        // Ids count from 1 because JUCE keeps 0 for no selection; id 1 is "Low pass" and id 2
        // "Band pass".
        combo->addItemList ({ "Low pass", "Band pass", "High pass" }, 1);
        addAndMakeVisible (*combo);
    }
    minimalCombo.setLookAndFeel (&minimalLook);
    minimalCombo.setSelectedId (1, juce::dontSendNotification);
    filterCombo.setLookAndFeel (&filterLook);
    filterCombo.setSelectedId (2, juce::dontSendNotification);
    emptyCombo.setLookAndFeel (&minimalLook);
    // No id is selected in this box, so this text is what it shows.
    emptyCombo.setTextWhenNothingSelected ("Choose a type");

    filterResponse = std::make_unique<FilterResponse> (editor);
    addAndMakeVisible (*filterResponse);
    // The four ids go in the order attack, decay, sustain, release, followed by the stage and
    // level outputs.
    envelope = std::make_unique<ADSRParamControl> (
        editor,
        std::array<juce::String, 4> { "synth0-voice0-ADSR1-attack", "synth0-voice0-ADSR1-decay",
                                      "synth0-voice0-ADSR1-sustain", "synth0-voice0-ADSR1-release" },
        "synth0-voice0-ADSR1-stageOut", "synth0-voice0-ADSR1-levelOut", ThemePalette::accent);
    addAndMakeVisible (*envelope);

    // The filter's cutoff and resonance drive the pads and the list.
    const juce::String filter { "synth0-voice0-AnalogFilter1-" };
    twoAxisPad = std::make_unique<XYParamControl> (editor, filter + "cutoff", filter + "res", "Tone");
    twoAxisPad->enableArrowIcons();
    twoAxisPad->setGradient (ThemePalette::tectra.withAlpha (0.4f), ThemePalette::tectra.withAlpha (0.0f));
    twoAxisPad->setThemeColours (ThemePalette::tectra, ThemePalette::tectra, ThemePalette::windowBackground,
                                 ThemePalette::windowBackground);
    // Built from a single parameter id, the same resonance that the two-axis pad takes as its
    // second parameter.
    oneAxisPad = std::make_unique<XYParamControl> (editor, filter + "res", "Sub");
    oneAxisPad->enableArrowIcons();
    addAndMakeVisible (*twoAxisPad);
    addAndMakeVisible (*oneAxisPad);

    // The list as it shows on hover, without its fade.
    paramList = std::make_unique<PopupParamList> (editor, this);
    // The parameters are fetched from the two-axis pad, so the pad has to exist before the list is
    // filled.
    paramList->addParameter (twoAxisPad->getXParameter(), "Freq.");
    paramList->addParameter (twoAxisPad->getYParameter(), "Res.");
    addAndMakeVisible (*paramList);

    sliderShadow = juce::ImageCache::getFromMemory (BinaryData::slider_shadow_3_slice_2x_png,
                                                    BinaryData::slider_shadow_3_slice_2x_pngSize);
    // Must stay last: setSize() calls resized() at once, and that dereferences the filter display,
    // envelope, pads and list without checking for null.
    setSize (width, height);
}

WidgetGallery::~WidgetGallery()
{
    // A component does not own its look-and-feel, and JUCE asserts if one is destroyed while still
    // in use. Detaching here makes the order in which boxes and looks are destroyed irrelevant.
    for (auto* combo : { &minimalCombo, &filterCombo, &emptyCombo })
        combo->setLookAndFeel (nullptr);
}

void WidgetGallery::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::windowBackground);

    g.setColour (ThemePalette::innerPanelBackground);
    // The panel reaches 24 pixels past the disc on each side, giving a 116-pixel square for the
    // 68-pixel disc, so the shadow falls on the panel colour.
    g.fillRoundedRectangle (disc.expanded (24.0f), 12.0f);
    // Drawn before the disc, which then covers the middle and leaves the shadow showing around the
    // edge. The shadow's path starts at the origin, so the disc's position is supplied here.
    discShadow.draw (g, disc.getPosition());
    g.setColour (ThemePalette::accent);
    g.fillEllipse (disc);

    guihelpers::drawThreeSliceImage (g, sliderTrack, sliderShadow);
}

void WidgetGallery::resized()
{
    constexpr int margin = 16, buttonWidth = 120, buttonHeight = 30, gap = 8;

    for (size_t i = 0; i < roundedButtons.size(); ++i)
    {
        // Index 16 gives state 2 and style 2, so that button sits at x = 16 + 2 * 128 = 272 and y
        // = 16 + 2 * 38 = 92.
        const int state = (int) i / 7, style = (int) i % 7;
        roundedButtons[i]->setBounds (margin + style * (buttonWidth + gap), margin + state * (buttonHeight + gap),
                                      buttonWidth, buttonHeight);
    }

    // The 4 is the number of state rows made in the constructor; with it the text buttons start at
    // y = 184 and the next row at 232. Later rows are offsets from these, so another state row
    // would push them down, but not the disc, whose position is absolute.
    const int textTop = margin + 4 * (buttonHeight + gap) + 16;
    for (size_t i = 0; i < textButtons.size(); ++i)
        textButtons[i]->setBounds (margin + (int) i * 80, textTop, 72, 24);

    const int lowerTop = textTop + 48;
    for (size_t i = 0; i < iconButtons.size(); ++i)
        iconButtons[i]->setBounds (margin + (int) i * 40, lowerTop, 32, 32);
    // The offset of 140 starts the handles at x = 156, clear of the three icon buttons, which end
    // at 128.
    for (size_t i = 0; i < handles.size(); ++i)
        handles[i]->setBounds (margin + 140 + (int) i * 40, lowerTop, 32, 32);

    minimalCombo.setBounds (margin, lowerTop + 56, 180, 32);
    filterCombo.setBounds (margin + 200, lowerTop + 56, 180, 32);
    emptyCombo.setBounds (margin + 400, lowerTop + 56, 180, 32);

    disc = { 880.0f, 330.0f, 68.0f, 68.0f };
    juce::Path discPath;
    // Moved to the origin because paint() adds the disc's position when drawing; keeping it in the
    // path would shift the shadow twice.
    discPath.addEllipse (disc.withPosition (0.0f, 0.0f));
    discShadow.setPath (discPath);

    sliderTrack = { margin, lowerTop + 120, 560, 12 };

    filterResponse->setBounds (margin, lowerTop + 148, 324, 164);
    envelope->setBounds (margin + 340, lowerTop + 148, 224, 164);

    const int padTop = lowerTop + 330;
    twoAxisPad->setBounds (margin, padTop, 260, 120);
    oneAxisPad->setBounds (margin + 280, padTop, 140, 120);
    paramList->positionAtArea ({ margin + 440, padTop, 100, 0 }, PopupComponent::below);
    // Overrides whatever position positionAtArea() chose, while keeping the list's size, so its
    // top edge lines up with the pads.
    paramList->setTopLeftPosition (margin + 440, padTop);
}
} // namespace rumblix::test
