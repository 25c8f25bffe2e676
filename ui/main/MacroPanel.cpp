/*
 * Colours and names reach the page by two routes: changes in the blob's tree go through
 * valueTreePropertyChanged to applyColours, and macro messages go through handleMessage to
 * updateLabels. Edits run the other way, from mouseDown through the label's editor to commitLabel
 * and the macro manager. The blob view is built first and its tree is let go before it is deleted,
 * because getBlobConfig reads through it. viewIsRendered decides whether the view is registered,
 * shown and laid out.
 */
#include "MacroPanel.h"

#include "engine/parameters/MacroAudioParameter.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/BlobIDs.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/visualisers/VisualiserPrograms.h"
#include "ui/visualisers/blobeditor/BlobMixerPanel.h"
#include "ui/visualisers/opengl/ContextManager.h"

namespace
{
// The property is read as hexadecimal text in alpha, red, green, blue order, so "ff336699" gives
// an opaque colour with red 0x33. A missing property parses to 0, which is fully transparent.
juce::Colour colourProperty (const juce::ValueTree& tree, const juce::Identifier& property)
{
    return juce::Colour ((juce::uint32) tree.getProperty (property).toString().getHexValue32());
}
} // namespace

MacroPanel::MacroPanel (RumblixAudioProcessorEditor& owner)
    : editor (owner), labelFont (orv::LookAndFeel::getFont (orv::LookAndFeel::display))
{
    setOpaque (true);

    blobView = std::make_unique<BlobView<float>> (editor);
    blobView->loadPackBlobOrDefault();
    blobView->trackball.friction = 0.06f;
    blobView->trackball.sensitivity = { 0.005f, 0.005f };

    if (viewIsRendered())
    {
        blobView->attachRenderProgram (VisualiserPrograms::of (editor.getProcessor()).getBlob());
        editor.getContextManager()->addView (*blobView);
        addChildComponent (*blobView);
    }

    sliderA = std::make_unique<ArcSlider> (editor, "macroA", ArcSlider::left, "A");
    addAndMakeVisible (*sliderA);
    sliderB = std::make_unique<ArcSlider> (editor, "macroB", ArcSlider::right, "B");
    addAndMakeVisible (*sliderB);

    styleLabel (labelA);
    styleLabel (labelB);
    labelA.onTextChange = [this] { commitLabel (labelA, "macroA"); };
    labelB.onTextChange = [this] { commitLabel (labelB, "macroB"); };
    updateLabels();

    // Registering does not replay the current values, so the colours are also applied once by
    // hand. Both sliders must exist by now, since applyColours dereferences them.
    getBlobConfig().addListener (this);
    const auto environment = getBlobConfig().getChildWithName (BlobIDs::ENVIRONMENT);
    applyColours (colourProperty (environment, BlobIDs::foregroundColor),
                  colourProperty (environment, BlobIDs::backgroundColor));

    editor.getProcessor().getMacroManager().addListener (this, true);
}

MacroPanel::~MacroPanel()
{
    // The render thread draws the views it finds in the list under the views mutex:
    // the view leaves the list first and is deleted only after the mutex is free.
    if (blobView != nullptr)
    {
        // Detaching comes before the view is reset, as getBlobConfig returns a member of the view.
        getBlobConfig().removeListener (this);

        if (viewIsRendered())
        {
            editor.getContextManager()->removeView (*blobView);
            blobView.reset();
        }
    }

    editor.getProcessor().getMacroManager().removeListener (this);

    // Deletes a view that was not registered for drawing; after the branch above it is already
    // null and this does nothing.
    blobView.reset();
    sliderB.reset();
    sliderA.reset();
}

bool MacroPanel::viewIsRendered() const
{
    return blobView != nullptr && editor.isOpenGLEnabled() && editor.getContextManager() != nullptr;
}

// Clicks are set not to open the editor, so mouseDown opens it through showEditor. The panel
// listens to the label without its children, so clicks inside the open text editor are not passed
// on.
void MacroPanel::styleLabel (juce::Label& label)
{
    label.setFont (labelFont);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, ThemePalette::textPrimary);
    label.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    label.setEditable (false, false, false);
    label.hideEditor (true);
    addAndMakeVisible (label);
    label.addMouseListener (this, false);
}

void MacroPanel::updateLabels()
{
    auto& params = editor.getProcessor().getParamManager();

    // Setting the text without a notification keeps onTextChange from firing, which would store
    // the name just read as if it were an edit. An id with no macro parameter leaves its label
    // unchanged.
    for (auto [label, id] : { std::pair<juce::Label*, const char*> { &labelA, "macroA" }, { &labelB, "macroB" } })
        if (auto* macro = dynamic_cast<MacroAudioParameter*> (params.getParameter (id)))
            label->setText (macro->getMacroLabel(), juce::dontSendNotification);
}

void MacroPanel::commitLabel (juce::Label& label, const juce::String& macroId)
{
    // The edit is stored, so the next label update shows it instead of dropping it.
    editor.getProcessor().getMacroManager().setMacroLabel (macroId, label.getText());
}

void MacroPanel::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        return;

    for (auto* label : { &labelA, &labelB })
        if (e.eventComponent == label)
            label->showEditor();
}

void MacroPanel::setVisible (bool shouldBeVisible)
{
    if (viewIsRendered())
    {
        // The view was added hidden, so it appears only once the page is shown.
        blobView->setVisible (shouldBeVisible);

        if (! shouldBeVisible)
            if (auto* panel = blobView->getMixerPanel(); panel != nullptr && panel->isVisible())
                panel->setVisible (false);
    }

    juce::Component::setVisible (shouldBeVisible);
}

void MacroPanel::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::windowBackground);
}

void MacroPanel::resized()
{
    const int w = getWidth(), h = getHeight();

    if (viewIsRendered())
        blobView->setBounds (0, 0, w, h);

    // The two 236-wide sliders sit at the ends of a centred block 950 wide: at w = 1200, b is 125,
    // A spans 125 to 361 and B 839 to 1075.
    const int b = (w - 950) / 2;
    const int c = (h - 562) / 2;
    sliderA->setBounds (b, c + 30, 236, 562);
    sliderB->setBounds (b + 714, c + 30, 236, 562);

    const int e = (int) labelFont.getHeight();
    const int lh = juce::jmin (e, 236);

    for (auto* label : { &labelA, &labelB })
    {
        label->setTransform ({});
        // These bounds are in the label's untransformed space; after a quarter turn the 562
        // becomes the strip's height and lh its width.
        label->setBounds (0, 0, 562, lh);
    }

    const float half = juce::MathConstants<float>::halfPi;
    labelA.setTransform (juce::AffineTransform::rotation (-half).translated ((float) (b - e + lh / 2 + 20),
                                                                            (float) (c + 311)));
    labelB.setTransform (juce::AffineTransform::rotation (half).translated ((float) (b + e - lh + lh / 2 + 930),
                                                                           (float) (c + 311)));
}

void MacroPanel::handleMessage (const orv::Message& message)
{
    if (message.id == MessageId::macroMappingsChanged || message.id == MessageId::macroLabelChanged)
        updateLabels();
}

void MacroPanel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property != BlobIDs::backgroundColor && property != BlobIDs::foregroundColor)
        return;

    // Both colours are read from the node that changed, so a change of either one refreshes both.
    applyColours (colourProperty (tree, BlobIDs::foregroundColor), colourProperty (tree, BlobIDs::backgroundColor));
}

void MacroPanel::applyColours (juce::Colour foreground, juce::Colour background)
{
    for (auto* slider : { sliderA.get(), sliderB.get() })
    {
        slider->handle.discColour = foreground;
        slider->handle.textColour = background;
        slider->handle.repaint();
    }

    for (auto* label : { &labelA, &labelB })
        label->setColour (juce::Label::textColourId, foreground);
}
