/*
 * Builds a two-fader column for the master output and polls the synth for what the meter between
 * the faders shows. Each fader is tied to its parameter by an attachment, while the constructor
 * passes `this` as mouse listener, so that hovering a child arrives in mouseEnter and mouseExit
 * here. The timer runs only while the component is showing: each tick refreshes meterValues, and
 * paint draws from that array without reading the synth. resized derives all areas, and the macro
 * dots and the threshold popup, which sit in other components' coordinates, are placed from them.
 * Attachments, styles and dots refer to one another, so the destructor takes them apart in a fixed
 * order.
 */
#include "MasterVolumeLimiterSlider.h"

#include "engine/parameters/RangeHelpers.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/foundation/PopupValueLabel.h"
#include "ui/main/HelpComponent.h"
#include "ui/main/MainWindow.h"
#include "ui/main/macros/MacroDot.h"

#include <cmath>

namespace
{
// Checks every mouse source, since a touch screen can have several pointers at once. A pointer
// over any nested child counts as well, because isParentOf looks through all levels.
bool isUnderPointer (juce::Component& c)
{
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        auto* under = source.getComponentUnderMouse();
        if (under != nullptr && (under == &c || c.isParentOf (under)))
            return true;
    }
    return false;
}

// The test for v > 0 keeps zero and negative input away from log10, and the floor limits tiny
// values. For example 0.5 gives about -6.02 dB, while 0.000001 would be -120 dB and comes back as
// -100.
float linearToDecibels (float v) noexcept
{
    return v > 0.0f ? juce::jmax (20.0f * std::log10 (v), -100.0f) : -100.0f;
}
} // namespace

// ---------------------------------------------------------------------------------------------

MasterVolumeLimiterSlider::MacroDropTargetSlider::MacroDropTargetSlider (RumblixAudioProcessorEditor& e,
                                                                         const juce::String& parameterId, MacroDot* dot)
    : juce::Slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox), MacroDropTarget (e, parameterId)
{
    useMainWindowHighlight = 0;
    macroDot = dot;
}

// The owner destroys the dot before this slider, so the pointer is stale by now. Clearing it keeps
// the MacroDropTarget destructor, which runs next, from seeing it.
MasterVolumeLimiterSlider::MacroDropTargetSlider::~MacroDropTargetSlider()
{
    macroDot = nullptr;
}

void MasterVolumeLimiterSlider::MacroDropTargetSlider::paint (juce::Graphics& g)
{
    // The slider goes first, so that the drop highlight lies on top of it.
    juce::Slider::paint (g);
    paintDropHighlight (g, getLocalBounds(), 10);
}

// ---------------------------------------------------------------------------------------------

MasterVolumeLimiterSlider::MasterVolumeLimiterSlider (RumblixAudioProcessorEditor& e, juce::String levelId,
                                                      juce::String thresholdId, juce::String peakId0, juce::String peakId1,
                                                      juce::String rmsId0, juce::String rmsId1, juce::String gainId0,
                                                      juce::String gainId1)
    : editor (e)
{
    // A parameter may be null for an unknown id. The code below then leaves out the attachment and
    // keeps the slider as a plain control, so later uses of levelParam and thresholdParam must
    // test for null.
    auto& params = e.getProcessor().getParamManager();
    levelParam = params.getParameter (levelId);
    thresholdParam = params.getParameter (thresholdId);
    peakValueIds = { peakId0, peakId1 };
    rmsValueIds = { rmsId0, rmsId1 };
    gainValueIds = { gainId0, gainId1 };

    levelMacroDot = std::make_unique<MacroDot> (e, levelId);
    levelSlider = std::make_unique<MacroDropTargetSlider> (e, levelId, levelMacroDot.get());
    if (levelParam != nullptr)
        levelAttachment = std::make_unique<juce::SliderParameterAttachment> (*levelParam, *levelSlider, nullptr);
    // volumeStyle is a member that the slider only points to, so the destructor has to detach it
    // again.
    levelSlider->setLookAndFeel (&volumeStyle);
    levelSlider->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    levelSlider->addMouseListener (this, false);
    // A click does not make the handle jump. Dragging changes the value relative to where it was,
    // which is why resized sets a matching drag sensitivity.
    levelSlider->setSliderSnapsToMousePosition (false);
    addAndMakeVisible (*levelSlider);

    if (levelParam != nullptr)
        levelLabelAttachment = std::make_unique<orv::LabelParameterAttachment> (*levelParam, levelLabel, false, nullptr);
    levelLabel.setEditable (levelParam != nullptr, false, false);
    levelLabel.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::body));
    levelLabel.setJustificationType (juce::Justification::centred);
    levelLabel.setColour (juce::Label::textColourId, ThemePalette::outline);
    levelLabel.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    levelLabel.addMouseListener (this, false);
    addAndMakeVisible (levelLabel);

    // The threshold's range follows the level's decibel curve in the parameter layout,
    // so the arrows, the fader and the meter share one scale without any change here.
    thresholdMacroDot = std::make_unique<MacroDot> (e, thresholdId);
    thresholdSlider = std::make_unique<MacroDropTargetSlider> (e, thresholdId, thresholdMacroDot.get());
    if (thresholdParam != nullptr)
        thresholdAttachment = std::make_unique<juce::SliderParameterAttachment> (*thresholdParam, *thresholdSlider, nullptr);
    thresholdSlider->setLookAndFeel (&maximizerStyle);
    addAndMakeVisible (*thresholdSlider);
    // The threshold slider is wider than the level slider and covers the same height. Placed
    // behind it, it receives the mouse only at the sides, and the middle stays with the level
    // fader.
    thresholdSlider->toBack();
    thresholdSlider->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    thresholdSlider->setSliderSnapsToMousePosition (false);
    thresholdSlider->addMouseListener (this, false);

    thresholdPopup = std::make_unique<PopupValueLabel> (thresholdParam, &e.getMainWindow());
    thresholdPopup->setTextFunction ([] (float v) { return formatThreshold (v); });
    thresholdPopup->refreshText();
    // The popup's callback holds a SafePointer rather than `this`, so a call after the component
    // is gone does nothing. The help tip stays if the pointer has meanwhile moved to another part
    // of the control.
    juce::Component::SafePointer<MasterVolumeLimiterSlider> safeThis (this);
    thresholdPopup->onHide = [safeThis] {
        if (safeThis != nullptr && ! safeThis->isAnyPartInUse())
            HelpComponent::hideHelpTip (safeThis->editor.getMainWindow().getHelpComponent());
    };

    // Set only now because the placement dereferences both the popup and the dot. It also runs
    // when the attachment moves the slider after a parameter change from elsewhere, so the two
    // follow automation.
    thresholdSlider->onValueChange = [this] { placeThresholdPopupAndDot(); };

    // valueToY works in this copy of the level's range. Without a level parameter the default
    // range of 0 to 1 remains.
    if (levelParam != nullptr)
        levelRange = RangeHelpers::normRangeFromFloatToDouble (levelParam->getNormalisableRange());

    // The meter starts from the values of now, not from 0 dB.
    updateMeterValues();
    // A component without a parent is not showing, so this normally leaves the timer stopped.
    // showingWatcher's callback runs the same method later.
    updateTimer();
    e.getProcessor().getMacroManager().addListener (this, true);
}

// Incoming calls are cut off first: macro messages, timer ticks and mouse events. The sliders then
// let go of the two styles, which are members and must not be destroyed while in use. Each
// attachment is reset before its slider, because its destructor still removes itself from that
// slider as a listener.
MasterVolumeLimiterSlider::~MasterVolumeLimiterSlider()
{
    editor.getProcessor().getMacroManager().removeListener (this);
    stopTimer();
    levelSlider->removeMouseListener (this);
    thresholdSlider->removeMouseListener (this);
    levelLabel.removeMouseListener (this);
    levelSlider->setLookAndFeel (nullptr);
    thresholdSlider->setLookAndFeel (nullptr);

    thresholdMacroDot.reset();
    thresholdPopup.reset();
    thresholdAttachment.reset();
    thresholdSlider.reset();
    levelMacroDot.reset();
    levelLabelAttachment.reset();
    levelAttachment.reset();
    levelSlider.reset();
}

// The cases are tested from the top down, so each one needs only its lower bound. 2.1 still prints
// as "+ 2.1 dB", 0 prints as "0.0 dB" without a sign, and exactly -60 already falls through to
// minus infinity.
juce::String MasterVolumeLimiterSlider::formatThreshold (float v)
{
    if (v > maximizerOffAbove)
        return "Off";
    if (v > 0.0f)
        return "+ " + juce::String (v, 1) + " dB";
    if (v > -60.0f)
        return juce::String (v, 1) + " dB";
    return juce::String ("-\t") + juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e")) + " dB";
}

// Returns plain decibels, converted from the normalised 0 to 1 value. The fallback of 0 dB would
// count as "on" in isMaximizerOn, so paint checks the parameter for null separately.
float MasterVolumeLimiterSlider::thresholdValue() const
{
    return thresholdParam != nullptr ? thresholdParam->convertFrom0to1 (thresholdParam->getValue()) : 0.0f;
}

void MasterVolumeLimiterSlider::updateTimer()
{
    if (isShowing())
    {
        // A running timer is left alone, since starting it again would reset its countdown and its
        // current pace. A fresh start asks for the interval that follows a change.
        if (! isTimerRunning())
            startTimer (pace.next (true));
    }
    else
    {
        stopTimer();
    }
}

float MasterVolumeLimiterSlider::readValue (const juce::String& valueId)
{
    return editor.getProcessor().getSynthManager().getModuleValue (valueId);
}

bool MasterVolumeLimiterSlider::updateMeterValues()
{
    // Slots 0 and 1 hold the peaks, 2 and 3 the RMS levels, 4 and 5 the gains. The first four are
    // converted from linear to decibels, whereas the gains are stored as read. paint relies on
    // this order.
    std::array<float, 6> next {};
    for (int ch = 0; ch < 2; ++ch)
    {
        next[(size_t) ch] = linearToDecibels (readValue (peakValueIds[(size_t) ch]));
        next[(size_t) (2 + ch)] = linearToDecibels (readValue (rmsValueIds[(size_t) ch]));
        next[(size_t) (4 + ch)] = readValue (gainValueIds[(size_t) ch]);
    }

    bool changed = false;
    for (size_t i = 0; i < next.size(); ++i)
        changed = changed || std::abs (next[i] - meterValues[i]) > (i < 4 ? 0.01f : 0.001f);
    // Stored even when nothing moved enough, so the next comparison is with the previous reading
    // and not with the last one painted.
    meterValues = next;
    return changed;
}

void MasterVolumeLimiterSlider::timerCallback()
{
    const bool changed = updateMeterValues();
    if (changed)
        repaint();
    // The timer is restarted only for a different interval, because startTimer begins the
    // countdown anew.
    if (const int ms = pace.next (changed); ms != getTimerInterval())
        startTimer (ms);
}

// The value is clamped to the range before conversion, so a level of -100 dB lands on the bottom
// edge instead of outside the meter. With a meter 189 px high, a proportion of 1 gives the top
// edge, or 8 px below it when inset. A proportion of 0.5 gives 94.5 px either way.
float MasterVolumeLimiterSlider::valueToY (float dB, bool inset) const
{
    const auto v = juce::jlimit (levelRange.start, levelRange.end, (double) dB);
    const auto p = (float) juce::jlimit (0.0, 1.0, levelRange.convertTo0to1 (v));
    if (inset)
        return meterArea.getY() + 8.0f + (1.0f - p) * (meterArea.getHeight() - 16.0f);
    return meterArea.getY() + (1.0f - p) * meterArea.getHeight();
}

void MasterVolumeLimiterSlider::resized()
{
    const int w = getWidth(), h = getHeight();
    // Each strip takes its height only from what is left, so no height turns negative in a small
    // component. At 237 px the margin is 10, the label 16, the gap 6, and the track gets 205.
    const int a = juce::jmin (h, 10);
    const int b = juce::jmin (h - a, 16);
    const int c = juce::jmin (h - a - b, 6);
    const int d = h - a - b - c;

    labelArea = { 12.0f, (float) a, (float) juce::jmax (w - 24, 0), (float) b };
    levelLabel.setBounds (labelArea.toNearestInt());
    trackArea = { 16.0f, (float) (a + b + c), (float) juce::jmax (w - 32, 0), (float) juce::jmax (d, 0) };
    // The meter has a fixed height of 189 and is centred on the track by half of that, 94.5. In an
    // 80 x 237 component the track starts at 32, its centre is 134.5 and the meter starts at 40.
    meterArea = { (float) w / 2.0f - 5.0f, trackArea.getCentreY() - 94.5f, 10.0f, 189.0f };
    thresholdArea = { 11.0f, meterArea.getY(), (float) (w - 22), 189.0f };

    levelSlider->setBounds (juce::Rectangle<float> (meterArea.getX() - 11.0f, meterArea.getY(), 32.0f, 189.0f).toNearestInt());
    // The sensitivity is the number of pixels for a full-range drag. Setting it to the handle's
    // travel makes the handle keep up with the pointer, and the minimum of 1 covers a slider
    // without height.
    levelSlider->setMouseDragSensitivity (juce::jmax (1, levelSlider->getHeight() - 2 * VolumeMaximizerSliderVolumeStyle::travelInset));
    thresholdSlider->setBounds (thresholdArea.toNearestInt());
    thresholdSlider->setMouseDragSensitivity (juce::jmax (1, thresholdSlider->getHeight() - 2 * VolumeMaximizerSliderVolumeStyle::travelInset));

    if (thresholdPopup->getParentComponent() != nullptr || thresholdPopup->isPopupShowing())
        thresholdPopup->positionRelativeTo (*thresholdSlider);
    placeThresholdPopupAndDot();

    if (auto* parent = levelMacroDot->getTargetParent())
    {
        // The point is converted because the dot is laid out in its target parent. At 80 px width
        // the centre is x = 72, so the 36 px dot reaches to 90, past this component's edge.
        const auto centre = parent->getLocalPoint (this, juce::Point<int> (levelSlider->getRight() + 16, levelSlider->getY() - 32));
        levelMacroDot->setBounds (juce::Rectangle<int> (36, 36).withCentre (centre));
    }
}

void MasterVolumeLimiterSlider::placeThresholdPopupAndDot()
{
    const int sliderW = thresholdSlider->getWidth(), sliderH = thresholdSlider->getHeight();
    // Reproduces the arrows' end margin so that popup and dot sit level with them. A 58 x 189
    // slider gives 7 + 2 = 9, leaving a span of 171, so a proportion of 0.5 lies 94.5 px below the
    // top.
    const float e = (float) (juce::jmin (juce::jmin (sliderH / 2, sliderW / 2), 7) + 2);
    const float span = juce::jmax (thresholdArea.getHeight() - 2.0f * e, 0.0f);
    const float p = thresholdParam != nullptr ? thresholdParam->getValue() : 0.0f;
    const float y = thresholdArea.getY() + e + (1.0f - p) * span;

    auto& window = editor.getMainWindow();
    const auto inWindow = window.getLocalPoint (this, juce::Point<float> (0.0f, y));
    // Only the vertical centre changes here. The horizontal place comes from positionRelativeTo,
    // which therefore has to run first.
    thresholdPopup->placeAt (thresholdPopup->getBounds().withCentre ({ thresholdPopup->getBounds().getCentreX(), juce::roundToInt (inWindow.y) }));

    if (auto* parent = thresholdMacroDot->getTargetParent())
    {
        const auto centre = parent->getLocalPoint (this, juce::Point<float> ((float) thresholdSlider->getRight() + 16.0f, y));
        thresholdMacroDot->setBounds (juce::Rectangle<int> (36, 36).withCentre (centre.roundToInt()));
    }
}

void MasterVolumeLimiterSlider::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto& m = meterArea;
    const float y0 = valueToY (0.0f, true);

    g.fillAll (ThemePalette::windowBackground);

    juce::Path card;
    // Only the top right corner is rounded.
    card.addRoundedRectangle (0.0f, 0.0f, w, h, 8.0f, 8.0f, false, true, false, false);
    g.setColour (ThemePalette::innerPanelBackground);
    g.fillPath (card);

    g.setColour (ThemePalette::controlBackground);
    g.fillRoundedRectangle (trackArea, 8.0f);

    g.setColour (ThemePalette::separator);
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (m.getX() - 11.0f, y0, m.getX() - 3.0f, y0 + 1.0f));
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (m.getRight() + 3.0f, y0, m.getRight() + 11.0f, y0 + 1.0f));

    // Splits the meter's width into two bars with a gap: 10 px becomes 4 + 2 + 4.
    const float leftWidth = juce::jmin (m.getWidth(), 4.0f);
    const float gap = juce::jmin (m.getWidth() - leftWidth, 2.0f);
    const juce::Rectangle<float> bars[] = { { m.getX(), m.getY(), leftWidth, m.getHeight() },
                                            { m.getX() + leftWidth + gap, m.getY(), m.getWidth() - leftWidth - gap, m.getHeight() } };

    g.setColour (ThemePalette::meterBackground);
    for (const auto& bar : bars)
        g.fillRoundedRectangle (bar, 2.0f);

    for (int ch = 0; ch < 2; ++ch)
    {
        const float rmsDb = meterValues[(size_t) (2 + ch)];
        const float yr = valueToY (rmsDb, false);
        const auto fill = juce::Rectangle<float> (bars[ch].getX(), yr, bars[ch].getWidth(), juce::jmax (m.getBottom() - yr, 0.0f));
        g.setColour (ThemePalette::accent);
        g.fillRoundedRectangle (fill, 2.0f);
        if (rmsDb > 0.0f)
        {
            // The same shape is filled again in red, but clipped to the part above the 0 dB mark,
            // so the rounded top matches. The saved state ends with this block, leaving the next
            // channel unclipped.
            juce::Graphics::ScopedSaveState clip (g);
            g.reduceClipRegion (juce::Rectangle<float>::leftTopRightBottom (fill.getX(), fill.getY(), fill.getRight(), y0).toNearestIntEdges());
            g.setColour (ThemePalette::alertRed);
            g.fillRoundedRectangle (fill, 2.0f);
        }
    }

    if (thresholdParam != nullptr && isMaximizerOn (thresholdValue()))
    {
        juce::Path reduction;
        const float xs[] = { m.getX() - 9.0f, m.getRight() + 5.0f };
        for (int ch = 0; ch < 2; ++ch)
        {
            const float yg = valueToY (meterValues[(size_t) (4 + ch)], false);
            // A bar is added only when the gain's position lies below the 0 dB mark, and it runs
            // from the mark down to that position.
            const float top = juce::jmin (yg, y0);
            if (yg > top)
                reduction.addRoundedRectangle (xs[ch], top, 4.0f, yg - top, 2.0f, 2.0f, false, false, true, true);
        }
        g.setColour (ThemePalette::meterTrack);
        g.fillPath (reduction);
    }
}

// Hovering alone is not enough: a drag can leave the component with the button still down, and the
// popup lies outside this component, so both are asked separately.
bool MasterVolumeLimiterSlider::isAnyPartInUse()
{
    return isUnderPointer (*this) || levelSlider->isMouseButtonDown() || thresholdSlider->isMouseButtonDown()
           || levelLabel.isBeingEdited() || isUnderPointer (*thresholdPopup) || thresholdPopup->isEditingValue();
}

void MasterVolumeLimiterSlider::showDot (MacroDot& dot)
{
    dot.updateLabel();
    dot.showIf (dot.isAssigned);
}

void MasterVolumeLimiterSlider::mouseEnter (const juce::MouseEvent& e)
{
    if (e.eventComponent == levelSlider.get() || e.eventComponent == &levelLabel)
    {
        levelLabel.setColour (juce::Label::textColourId, ThemePalette::textPrimary);
        editor.getMainWindow().showHelpTip (levelHelp);
        // Moving the component within its parent does not trigger resized, so the dot is placed
        // afresh before it appears.
        resized();
        showDot (*levelMacroDot);
    }
    else if (e.eventComponent == thresholdSlider.get())
    {
        // This sets the popup's horizontal place, and the next call then lines it up with the
        // arrows.
        thresholdPopup->positionRelativeTo (*thresholdSlider);
        placeThresholdPopupAndDot();
        thresholdPopup->show();
        editor.getMainWindow().showHelpTip (thresholdHelp);
        resized();
        showDot (*thresholdMacroDot);
    }
}

void MasterVolumeLimiterSlider::mouseExit (const juce::MouseEvent& e)
{
    if (e.eventComponent == levelSlider.get() || e.eventComponent == &levelLabel)
    {
        levelLabel.setColour (juce::Label::textColourId, ThemePalette::outline);
        levelMacroDot->hide (true, true);
    }
    else if (e.eventComponent == thresholdSlider.get())
    {
        if (! thresholdPopup->isEditingValue())
            thresholdPopup->startHiding();
        thresholdMacroDot->hide (true, true);
    }

    // Going from one part to another, or into the popup, keeps the help tip. When the popup closes
    // later, its onHide callback makes the same check.
    if (isAnyPartInUse())
        return;
    HelpComponent::hideHelpTip (editor.getMainWindow().getHelpComponent());
    levelMacroDot->hide (true, true);
    thresholdMacroDot->hide (true, true);
}

// The dots live in this component's parent, so a new parent means handing them over. They are
// hidden first and get their new place at the next resized or hover.
void MasterVolumeLimiterSlider::parentHierarchyChanged()
{
    for (auto* dot : { levelMacroDot.get(), thresholdMacroDot.get() })
    {
        dot->hide (true, true);
        dot->setTargetParent (getParentComponent());
    }
}

void MasterVolumeLimiterSlider::handleMessage (const orv::Message& message)
{
    const bool showing = isShowing();
    // resized places both dots, so the threshold dot below gets an empty callback.
    levelMacroDot->followMacroMessage (message, showing, [this] { resized(); });
    thresholdMacroDot->followMacroMessage (message, showing, {});
}
