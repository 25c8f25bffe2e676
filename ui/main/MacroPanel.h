#pragma once

#include "engine/processor/MessageListener.h"
#include "ui/main/ArcSlider.h"
#include "ui/visualisers/blob/BlobView.h"
#include "ui/visualisers/opengl/ValueTreePropertyChangeListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class RumblixAudioProcessorEditor;

/** The macro page (page 1): the two macros as large arc knobs left and right of the
    3-D blob, with their names running vertically beside them. It owns the blob view,
    whose live "BLOB_CONFIG" tree tints the knobs, the labels, the bars and the preset
    browser; with OpenGL on it attaches the processor's blob program to the view and
    registers the view with the context manager, without it the page shows knobs and
    labels over its background. A right click on a name edits it; the edit is stored as
    the macro's label.

    Message thread only; the render thread reaches the view only through the context
    manager's view list.
*/
class MacroPanel : public juce::Component,
                   public vtutil::ValueTreePropertyChangeListener,
                   public orv::MessageListener
{
public:
    explicit MacroPanel (RumblixAudioProcessorEditor& editor);
    ~MacroPanel() override;

    /** The live blob configuration; it stays the same tree for the page's life. */
    juce::ValueTree& getBlobConfig() noexcept { return blobView->tree; }

    void mouseDown (const juce::MouseEvent& e) override;
    void setVisible (bool shouldBeVisible) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void handleMessage (const orv::Message& message) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    RumblixAudioProcessorEditor& editor;
    juce::Font labelFont;
    juce::Label labelA;
    std::unique_ptr<ArcSlider> sliderA;
    juce::Label labelB;
    std::unique_ptr<ArcSlider> sliderB;
    std::unique_ptr<BlobView<float>> blobView;

private:
    bool viewIsRendered() const;
    void styleLabel (juce::Label& label);
    void updateLabels();
    void commitLabel (juce::Label& label, const juce::String& macroId);
    void applyColours (juce::Colour foreground, juce::Colour background);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroPanel)
};
