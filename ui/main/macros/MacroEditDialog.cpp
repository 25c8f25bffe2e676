/*
 * Keeps the list of macro assignments current and shows either that list or a picture with two
 * hints. Messages from the macro manager lead through handleMessage() to refresh(), which rebuilds
 * the list unless a name is being typed; in that case it only sets refreshPending, and
 * runDeferredRefresh() does the work later. hasAssignments, set by refresh(), decides both whether
 * the list is visible and what paint() draws.
 */
#include "MacroEditDialog.h"

#include "BinaryData.h"
#include "engine/parameters/MacroAudioParameter.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"

MacroEditDialog::MacroEditDialog (RumblixAudioProcessorEditor& owner)
    : editor (owner),
      macrosConfig (owner),
      infographic (juce::ImageCache::getFromMemory (BinaryData::macro_edit_infographic_png,
                                                     BinaryData::macro_edit_infographic_pngSize))
{
    // An opaque component must cover its whole area, which the fillAll at the start of paint()
    // does.
    setOpaque (true);
    // Added hidden, to match hasAssignments, which is false until the first refresh().
    addChildComponent (macrosConfig);
    editor.getProcessor().getMacroManager().addListener (this, true);
}

MacroEditDialog::~MacroEditDialog()
{
    editor.getProcessor().getMacroManager().removeListener (this);
}

void MacroEditDialog::refresh()
{
    // Rebuilding would delete the label being typed in, and the typing with it.
    if (macrosConfig.isEditingLabel())
    {
        refreshPending = true;
        return;
    }
    // Cleared as soon as a rebuild can go ahead, since this one also covers the request that was
    // held back.
    refreshPending = false;

    // True when the rebuild gave a macro a name. Only then is a message sent below; as this dialog
    // hears that message too and refreshes again, sending it every time would never end.
    const bool namedAMacro = macrosConfig.rebuild();
    auto& manager = editor.getProcessor().getMacroManager();

    // The knobs read the name on the same message that brought us here, maybe before
    // the list gave the macro its default name: tell them the name now.
    if (namedAMacro)
        manager.sendMessage (new orv::Message (MessageId::macroLabelChanged), orv::MessageBroadcaster::posted);
    hasAssignments = manager.getNumMappings ("macroA") > 0 || manager.getNumMappings ("macroB") > 0;
    macrosConfig.setVisible (hasAssignments);
    repaint();
}

// Has to be called after the typing has ended: while the label is still being edited, refresh()
// just leaves the request pending.
void MacroEditDialog::runDeferredRefresh()
{
    if (refreshPending)
        refresh();
}

void MacroEditDialog::handleMessage (const orv::Message& message)
{
    // Hover and drag messages (28, 29, 32, 33) change nothing in the list.
    if (message.id == MessageId::macroMappingsChanged || message.id == MessageId::macroLabelChanged)
        refresh();
}

void MacroEditDialog::resized()
{
    const int w = getWidth(), h = getHeight();
    // The list starts 24 pixels in but reaches 15 pixels into the right margin: at a width of 400
    // it is 367 wide and ends 9 pixels before the edge.
    macrosConfig.setBounds (24, 24, juce::jmax (0, w - 48) + 15, juce::jmax (0, h - 48));
}

void MacroEditDialog::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::panelBackground);
    if (hasAssignments)
        return;

    const int w = getWidth();
    auto area = getLocalBounds();
    // Rows are cut from the top in order, so each height moves the ones after it: the picture
    // starts at 30, the first hint at 200 and the second at 236. In a low panel the cuts run out
    // and leave empty rows.
    area.removeFromTop (30);
    const auto imageArea = area.removeFromTop (150);
    area.removeFromTop (20);
    const auto firstHint = area.removeFromTop (26);
    area.removeFromTop (10);
    const auto secondHint = area.removeFromTop (15);

    if (infographic.isValid() && ! imageArea.isEmpty())
    {
        // The smaller ratio makes the whole picture fit without distortion. A 600 x 300 image in a
        // panel 400 wide gets min (0.67, 0.5) and is drawn at 300 x 150.
        const float scale = juce::jmin ((float) w / (float) infographic.getWidth(),
                                        (float) imageArea.getHeight() / (float) infographic.getHeight());
        const auto placed = juce::Rectangle<float> ((float) infographic.getWidth() * scale,
                                                    (float) infographic.getHeight() * scale)
                                .withCentre (imageArea.toFloat().getCentre());
        g.drawImage (infographic, placed);
    }

    g.setColour (ThemePalette::textPrimary);
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::title));
    g.drawText ("Drag and Drop to Assign Macros", firstHint, juce::Justification::centred, false);
    g.setFont (juce::Font (orv::LookAndFeel::getBookTypeface()).withHeight (15.0f));
    g.drawText ("Come back here to manage all your macro assignments.", secondHint, juce::Justification::centred, false);
}
