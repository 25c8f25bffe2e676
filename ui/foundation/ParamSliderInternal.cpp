/*
 * Binds a framework slider to one parameter and paints its track. The constructor looks the
 * parameter up and connects it through an attachment, which carries drags to the host and host
 * changes back to the slider. The mouse handlers put the parameter menu in front of the
 * framework's own drag, and paint derives the fill from the slider's current value.
 */
#include "ParamSliderInternal.h"

#include "BinaryData.h"
#include "ParamPopMenu.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/WidgetHost.h"

ParamSliderInternal::ParamSliderInternal (WidgetHost& e, const juce::String& id, MacroBadge* macroBadge)
    : parameterID (id), editor (&e), badge (macroBadge)
{
    parameter = e.getProcessor().getParamManager().getParameter (id);

    // Debug builds stop here on an unknown identifier; release builds carry on with the disabled
    // branch below.
    jassert (parameter != nullptr);
    if (parameter != nullptr)
        attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, *this, nullptr);
    else
        setEnabled (false);

    background = juce::Drawable::createFromImageData (BinaryData::SliderBGx4_png, BinaryData::SliderBGx4_pngSize);
    setSize (104, 16);
    setSliderStyle (juce::Slider::LinearHorizontal);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setSliderSnapsToMousePosition (false);
    // Relies on setSize above: 104 - 16 gives 88 pixels of drag for the full range.
    setMouseDragSensitivity (getWidth() - 16);
    setOpaque (false);
}

ParamSliderInternal::~ParamSliderInternal()
{
    menu.reset();
    attachment.reset();
}

void ParamSliderInternal::mouseDown (const juce::MouseEvent& event)
{
    if (juce::ModifierKeys::currentModifiers.isPopupMenu() && parameter != nullptr && isEnabled())
    {
        if (menu == nullptr)
            menu = std::make_unique<ParamPopMenu> (editor, parameterID, badge);
        menu->update();
        // The menu closes asynchronously, possibly after this slider is deleted; the safe pointer
        // is null by then.
        juce::Component::SafePointer<ParamSliderInternal> safeThis (this);
        menu->showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), [safeThis] (int) {
            if (safeThis != nullptr)
                safeThis->repaint();
        });
    }
    juce::Slider::mouseDown (event.getEventRelativeTo (this));
}

void ParamSliderInternal::mouseDrag (const juce::MouseEvent& event)
{
    // A right-button drag (the menu's button) changes nothing.
    if (isEnabled() && ! event.mods.isRightButtonDown())
        juce::Slider::mouseDrag (event.getEventRelativeTo (this));
}

void ParamSliderInternal::paint (juce::Graphics& g)
{
    if (background != nullptr)
        background->drawWithin (g, { 2.0f, 0.0f, 104.0f, 12.0f },
                                juce::RectanglePlacement::xMid | juce::RectanglePlacement::yTop, 1.0f);

    g.setColour (ThemePalette::accent.interpolatedWith (ThemePalette::mutedB, fadeAmount));
    const double proportion = juce::jlimit (0.0, 1.0, valueToProportionOfLength (getValue()));
    // At width 104 the fill ends at x = 7 for proportion 0, 52 for 0.5 and 97 for 1. At 0 it has
    // no width, so only the dot below shows.
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (7.0f, 6.0f, fillEnd (proportion), 10.0f));
    g.fillEllipse (5.0f, 6.0f, 4.0f, 4.0f);
}
