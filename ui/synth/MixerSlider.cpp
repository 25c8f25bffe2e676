/*
 * Ties a JUCE slider to a float parameter and draws it from separate parts: a painted bar, a live
 * meter, a thumb and a value text. A value change from the attachment or a drag reaches
 * placeThumb() through onValueChange, while paint() fills the bar from the same proportion. The
 * thumb and value text report their mouse events here as listener calls, so handlers must expect
 * coordinates of another component. resized() sets the rectangles the other methods read. The
 * macro badge lives outside the slider, in its parent's parent, and is placed from here too.
 */
#include "MixerSlider.h"

#include "BinaryData.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/Message.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/ParamPopMenu.h"
#include "ui/main/HelpComponent.h"
#include "ui/main/MainWindow.h"
#include "ui/main/macros/MacroDot.h"

#include <cmath>

namespace
{
constexpr int thumbSize = 34;
constexpr int badgeSize = 36;
} // namespace

MixerSlider::MixerSlider (RumblixAudioProcessorEditor& e, const juce::String& volumeId, const juce::String& levelId,
                          const juce::String& captionText, juce::Colour stripColour)
    : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox),
      MacroDropTarget (e, volumeId),
      editorRef (e),
      thumb (e),
      valueLabel (e, volumeId),
      caption (captionText),
      colour (stripColour),
      levelValueId (levelId)
{
    // Null when the identifier names no float parameter; the later uses of parameter test for
    // that.
    parameter = dynamic_cast<juce::AudioParameterFloat*> (e.getProcessor().getParamManager().getParameter (volumeId));
    if (parameter != nullptr)
        range = parameter->getNormalisableRange();

    // The level is looked up by identifier on each call. The lambda may hold this because the
    // meter is a member and can't outlive the slider.
    meter.getLevel = [this] {
        const float v = editorRef.getProcessor().getSynthManager().getModuleValue (levelValueId);
        return parameter != nullptr ? levelToProportion (v, range) : 0.0f;
    };

    // Makes drags relative to the press, which is also what lets the drag sensitivity set in
    // resized() take effect.
    setSliderSnapsToMousePosition (false);
    if (parameter != nullptr)
        attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, *this, nullptr);
    // Set after the attachment has pushed the parameter's current value, so that first value
    // doesn't come through here; the placeThumb() call below covers it.
    onValueChange = [this] { placeThumb(); };
    addAndMakeVisible (meter);

    background = juce::Drawable::createFromImageData (BinaryData::mixer_slider_background_4x_png,
                                                      BinaryData::mixer_slider_background_4x_pngSize);
    valueLabel.setJustificationType (juce::Justification::topLeft);
    valueLabel.addMouseListener (this, false);
    // Added hidden: mouseEnter() shows it. The thumb is added after it and the meter, and so lies
    // in front of both.
    addChildComponent (valueLabel);

    thumb.drawShadow = true;
    thumb.shadowImage = juce::ImageCache::getFromMemory (BinaryData::handle_shadow_png, BinaryData::handle_shadow_pngSize);
    thumb.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    thumb.addMouseListener (this, false);
    thumb.centreColour = ThemePalette::controlBackground;
    thumb.ringColour = ThemePalette::textPrimary;
    addAndMakeVisible (thumb);
    placeThumb();

    badge = std::make_unique<MacroDot> (e, volumeId);
    // A second, non-owning pointer to the badge; the destructor clears it before the badge is
    // deleted.
    macroDot = badge.get();
    e.getProcessor().getMacroManager().addListener (this, true);

    meter.setColour (colour);
    valueLabel.setTextColours (colour, colour);
    valueLabel.setColour (juce::Label::textColourId, colour);
    valueLabel.setColour (juce::Label::outlineWhenEditingColourId, colour);
    valueLabel.setColour (juce::TextEditor::focusedOutlineColourId, colour);
    valueLabel.setColour (juce::CaretComponent::caretColourId, colour);
    valueLabel.setUnderlineColour (colour);
}

// The order matters: listeners go first, so no callback meets a half-dismantled slider, and the
// menu goes before the badge whose pointer it was given.
MixerSlider::~MixerSlider()
{
    editorRef.getProcessor().getMacroManager().removeListener (this);
    thumb.removeMouseListener (this);
    valueLabel.removeMouseListener (this);
    menu.reset();
    macroDot = nullptr;
    badge.reset();
    attachment.reset();
}

// Example with a linear range of -60 to 6 dB: a level of 0.5 is about -6.02 dB, which maps to
// 53.98 / 66, about 0.82. A level of 1.0 is 0 dB and maps to about 0.91.
float MixerSlider::levelToProportion (float linearLevel, const juce::NormalisableRange<float>& volumeRange)
{
    // Zero, negative and NaN levels all fail the comparison and take the -100 dB floor, which
    // keeps them away from the logarithm.
    float dB = linearLevel > 0.0f ? 20.0f * std::log10 (linearLevel) : -100.0f;
    if (std::isnan (dB) || dB < -100.0f)
        dB = -100.0f;
    // An empty range would make the conversion below divide by zero.
    if (volumeRange.end <= volumeRange.start)
        return 0.0f;
    dB = juce::jlimit (volumeRange.start, volumeRange.end, dB);
    return juce::jlimit (0.0f, 1.0f, volumeRange.convertTo0to1 (dB));
}

// Uses the slider's own mapping, so a skewed parameter range moves the thumb and the fill alike.
// An empty range gives 0.
float MixerSlider::valueProportion()
{
    if (getMaximum() <= getMinimum())
        return 0.0f;
    return (float) juce::jlimit (0.0, 1.0, valueToProportionOfLength (getValue()));
}

// Centres the thumb on the value's point of the track. In a slider 200 px wide and at least 34
// high the track is x 12, y 18, 176 x 16, so a proportion of 0.5 puts the thumb at (83, 9). Before
// the first resized() the track is empty and the position is provisional.
void MixerSlider::placeThumb()
{
    const float p = valueProportion();
    thumb.setBounds (juce::roundToInt (thumbTrack.getX() + p * thumbTrack.getWidth() - (float) thumbSize * 0.5f),
                     juce::roundToInt (thumbTrack.getY() + (thumbTrack.getHeight() - (float) thumbSize) * 0.5f), thumbSize,
                     thumbSize);
    // The ring's dimming is mixed here, which is why fadeChanged() has to call this method.
    thumb.ringColour = ThemePalette::textPrimary.interpolatedWith (ThemePalette::mutedB, fadeAmount);
    thumb.repaint();
}

void MixerSlider::resized()
{
    juce::Slider::resized();

    const int w = getWidth();
    // Splits the height from the top into 16 px for the text, a 2 px gap and 16 px for the track;
    // a short slider loses the track first, then the gap. Height beyond 34 stays unused.
    int rest = juce::jmax (getHeight(), 0);
    const int a = juce::jmin (rest, 16);
    rest -= a;
    const int b = juce::jmin (rest, 2);
    rest -= b;
    const int c = juce::jmin (rest, 16);

    // Clamps sizes at zero, as the insets below go negative in a small slider.
    auto box = [] (int x, int y, int width, int height) {
        return juce::Rectangle<float> ((float) x, (float) y, (float) juce::jmax (width, 0), (float) juce::jmax (height, 0));
    };
    labelArea = box (6, 0, w - 12, a);
    thumbTrack = box (12, a + b, w - 24, c);
    backgroundArea = box (4, a + b + 2, w - 8, c - 4);
    barArea = box (9, a + b + 6, w - 18, c - 12);

    valueLabel.setBounds (6, 0, juce::jlimit (0, 50, w - 12), 15);
    meter.setBounds (barArea.toNearestInt());
    // Equals the track's width, so the thumb keeps pace with the pointer. At least 1, because the
    // drag distance is divided by it.
    setMouseDragSensitivity (juce::jmax (w - 24, 1));
    placeThumb();

    // The badge is laid out in its target parent's coordinates, and skipped while it has none. For
    // a slider at (100, 50) there, 200 x 47, it lands at (270, 36): 6 px past the right edge and
    // 14 px above the top.
    if (auto* parent = badge->getTargetParent())
    {
        const auto r = parent->getLocalArea (this, getLocalBounds());
        const int mw = juce::jmin (r.getWidth(), badgeSize);
        const int mh = juce::jmin (r.getHeight(), 16);
        badge->setBounds (r.getX() + r.getWidth() - mw - (badgeSize - mw) / 2 + 6, r.getY() - (badgeSize - mh) / 2 - 4,
                          badgeSize, badgeSize);
    }
}

void MixerSlider::paint (juce::Graphics& g)
{
    if (background != nullptr && ! backgroundArea.isEmpty())
        background->drawWithin (g, backgroundArea, juce::RectanglePlacement::centred, 1.0f);

    const float fillWidth = valueProportion() * barArea.getWidth();
    if (fillWidth > 0.0f && barArea.getHeight() > 0.0f)
    {
        g.setColour (colour.withMultipliedAlpha (0.5f).interpolatedWith (ThemePalette::mutedB, fadeAmount));
        // A corner radius of half the height gives the bar round ends.
        g.fillRoundedRectangle (barArea.withWidth (fillWidth), barArea.getHeight() * 0.5f);
    }

    paintDropHighlight (g, { 0, 8, juce::jmax (getWidth(), 0), juce::jmax (getHeight() - 10, 0) }, 10);
}

// Passes the new fade amount to the children, which keep their own colours, and repaints because
// the bar fill is mixed in paint().
void MixerSlider::fadeChanged()
{
    valueLabel.setFadeAmount (fadeAmount);
    meter.setColour (colour.interpolatedWith (ThemePalette::textSecondary, fadeAmount));
    thumb.setFadeAmount (fadeAmount);
    placeThumb();
    repaint();
}

void MixerSlider::refreshBadge (bool onlyWhenAssigned)
{
    badge->updateLabel();
    // An unbound slider passes false whatever the badge's state.
    badge->showIf (parameter != nullptr && (badge->isAssigned || ! onlyWhenAssigned));
}

// A held button on the slider or its thumb (or a touch) keeps the hover state, as does
// typing into the value text.
bool MixerSlider::isHeldOrEdited()
{
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        auto* under = source.getComponentUnderMouse();
        // A touch source counts even when it isn't dragging, because a finger has no hovering
        // state to fall back on.
        if (under == this || under == &thumb)
            if (source.isDragging() || ! source.isMouse())
                return true;
    }
    // Focus on the label alone (a window handing focus to its first child) is not use.
    return valueLabel.isBeingEdited();
}

// Also runs when the pointer enters the thumb or the value text. Moving between them and the
// slider sends an exit first, then this, which brings the text and badge back.
void MixerSlider::mouseEnter (const juce::MouseEvent&)
{
    valueLabel.setVisible (true);
    // A string_view need not end in a null character, so its length is passed along.
    if (! helpText.empty())
        editorRef.getMainWindow().showHelpTip (juce::String::fromUTF8 (helpText.data(), (int) helpText.size()));
    refreshBadge (true);
    placeThumb();
    repaint();
}

void MixerSlider::mouseExit (const juce::MouseEvent&)
{
    // Leaves the text, badge and help tip up during a drag or edit; a later exit that finds
    // neither clears them.
    if (isHeldOrEdited())
        return;
    valueLabel.setVisible (false);
    badge->hide (true, true);
    if (! helpText.empty())
        HelpComponent::hideHelpTip (editorRef.getMainWindow().getHelpComponent());
    placeThumb();
    repaint();
}

void MixerSlider::mouseDown (const juce::MouseEvent& e)
{
    // Outside macOS isPopupMenu() means the right button only, so Ctrl is tested separately.
    if (e.mods.isPopupMenu() || e.mods.isCtrlDown())
    {
        // Built on first use and kept; update() refreshes it before each showing.
        if (menu == nullptr)
            menu = std::make_unique<ParamPopMenu> (&editorRef, parameterID, badge.get());
        menu->update();
        // The menu closes asynchronously, possibly after the slider has been deleted, so the
        // callback checks a safe pointer.
        juce::Component::SafePointer<MixerSlider> safeThis (this);
        menu->showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), [safeThis] (int) {
            if (safeThis != nullptr)
                safeThis->repaint();
        });
    }
    // The press may come from the thumb or value text, with positions relative to them. Converting
    // it, here and in mouseDrag(), gives the base class one coordinate system to measure the drag
    // in.
    juce::Slider::mouseDown (e.getEventRelativeTo (this));
    placeThumb();
}

void MixerSlider::mouseDrag (const juce::MouseEvent& e)
{
    bool enabled = true;
    // A disabled component anywhere up the parent chain stops the drag from changing the value.
    for (auto* c = static_cast<juce::Component*> (this); c != nullptr; c = c->getParentComponent())
        enabled = enabled && c->isEnabled();
    if (enabled)
        juce::Slider::mouseDrag (e.getEventRelativeTo (this));
    placeThumb();
}

void MixerSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The thumb and the value text pass their wheel events up and also report them as
    // listener calls: take each movement once.
    if (e.eventComponent == this)
        juce::Slider::mouseWheelMove (e, wheel);
}

// JUCE calls this when any ancestor changes too, so the badge finds its target even if the parent
// is added to its own parent later. Hosting it there lets it extend beyond the parent's edges.
void MixerSlider::parentHierarchyChanged()
{
    if (auto* parent = getParentComponent())
    {
        badge->setTargetParent (parent->getParentComponent());
        badge->hide (true, true);
    }
}

void MixerSlider::handleMessage (const orv::Message& message)
{
    // resized() is handed over as the callback because it holds the badge's placement.
    badge->followMacroMessage (message, isShowing(), [this] { resized(); });
}
