#pragma once

#include "engine/voice/SampleDescriptor.h"
#include "ui/foundation/Drawable.h"
#include "ui/foundation/IconButtonWithHover.h"
#include "ui/foundation/RoundedButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class RumblixAudioProcessorEditor;

/** One library sample in the sample menu: a speaker button that plays the whole
    sample, the name, and a star that marks it as a favourite (stored at once for that
    row only). Clicking elsewhere on the row chooses it. Highlighting a row with the
    Up or Down key held plays its first 2 s when "playSamplePreviews" is on (JUCE's
    highlight setter is not virtual, so paint notices the change). Rows are 30 px high.

    The buttons and their icons are made when the row is first drawn: a submenu of
    thousands of rows draws only those in view, and every other row stays a bare
    component with its name and descriptor. Message thread only.
*/
class SamplePopMenuItem : public juce::PopupMenu::CustomComponent
{
public:
    SamplePopMenuItem (RumblixAudioProcessorEditor& editor, const juce::String& sampleName, const orv::SampleDescriptor& sample);
    ~SamplePopMenuItem() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void getIdealSize (int& idealWidth, int& idealHeight) override;

    void mouseDown (const juce::MouseEvent& e) override;

    /** Shows the row as the sample the sampler holds (icon in the highlight colour). */
    void markAsCurrentSample();

    /** Makes the preview button, the star and the icons, once (the first paint does). */
    void makeButtons();

    /** Stores only the favourite flag of the row with that uuid; false for an empty
        uuid or when the database refused it. */
    static bool storeFavourite (const juce::String& uuid, bool isFavourite);

    /** Called when a press lands near the row's edges, where its buttons sit: the menu
        must not take it as a choice. */
    std::function<void()> onButtonAreaPress;

    bool iconNeedsUpdate = true;

private:
    RumblixAudioProcessorEditor& editor;

public:
    bool isCurrentSample = false;
    // Null until makeButtons.
    std::unique_ptr<IconButtonWithHover> previewButton;
    std::unique_ptr<orv::Drawable> previewIcon, previewIconCurrent;
    std::unique_ptr<orv::RoundedButton> favouriteButton;
    juce::String sampleName;
    orv::SampleDescriptor sample;

private:
    void highlightMayHaveChanged();

    bool highlighted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplePopMenuItem)
};
