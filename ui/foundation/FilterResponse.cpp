/*
 * Computes and draws a filter's magnitude response and turns drags on it into cutoff and resonance
 * values. Parameter changes come in through the attachment, which writes the public value fields
 * and then has the curve, the handle and the popup list brought up to date. A drag runs the other
 * way: mouseDrag() sets the fields, moves the handle and tells the listeners, and the curve
 * follows once the attachment brings the parameter change back. paint() only reads the points
 * table, so updateCurve() has to run after a change of size or value.
 */
#include "FilterResponse.h"

#include "FilterResponseAttachment.h"
#include "PopupParamList.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/WidgetHost.h"
#include "ui/foundation/MacroBadge.h"

#include <cmath>

namespace
{
// The curve is evaluated at a fixed rate whatever the engine runs at.
constexpr double displayRate = 44100.0;
// The section angles and omegaOf() share this one rounded value, so a section is designed and
// evaluated on the same scale.
constexpr float singlePi = 3.1415927f;

RumblixAudioProcessor* processorOf (WidgetHost& editor)
{
    return &editor.getProcessor();
}

// Radians per sample at the display rate: 11025 Hz gives pi / 2 and 22050 Hz gives pi.
double omegaOf (double frequency) noexcept
{
    return 2.0 * (double) singlePi * frequency / displayRate;
}
} // namespace

// The attachment is made last because its initial updates call straight back into updateCurve(),
// updateHandlePosition() and placePopupList(), which need the handle and the popup list to exist.
FilterResponse::FilterResponse (WidgetHost& e, const juce::String& filterModuleID)
    : handle (e), editor (e)
{
    juce::RangedAudioParameter *cutoffParameter = nullptr, *resonanceParameter = nullptr, *typeParameter = nullptr;
    if (auto* processor = processorOf (editor))
    {
        auto& params = processor->getParamManager();
        cutoffParameter = params.getParameter (filterModuleID + "-cutoff");
        resonanceParameter = params.getParameter (filterModuleID + "-res");
        typeParameter = params.getParameter (filterModuleID + "-type");
    }
    const bool complete = cutoffParameter != nullptr && resonanceParameter != nullptr && typeParameter != nullptr;
    jassert (complete);

    handle.setSize (24, 24);
    handle.ringColour = ThemePalette::teal;
    handle.centreColour = ThemePalette::panelBackground;
    handle.setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor);
    handle.addMouseListener (this, false);
    addChildComponent (handle);
    handle.setVisible (complete);

    popupList = std::make_unique<PopupParamList> (editor, &editor.getPopupLayer());
    popupList->addMouseListener (this, false);
    popupList->addParameter (cutoffParameter, "Freq.");
    popupList->addParameter (resonanceParameter, "Res.");
    for (auto& row : popupList->getRows())
    {
        auto& label = row->getValueLabel();
        label.setColour (juce::TextEditor::focusedOutlineColourId, ThemePalette::teal);
        label.setColour (juce::CaretComponent::caretColourId, ThemePalette::teal);
        label.setColour (juce::Label::outlineWhenEditingColourId, ThemePalette::teal);
    }

    if (complete)
        attachment = std::make_unique<FilterResponseAttachment> (*cutoffParameter, *resonanceParameter, *typeParameter, *this);
    else
        setEnabled (false);

    if (auto* processor = processorOf (editor))
        processor->getMacroManager().addListener (this, true);
}

// Macro messages are stopped first, since handleMessage() uses the popup list. The attachment is
// released here, while the listener list its destructor calls into is still alive.
FilterResponse::~FilterResponse()
{
    if (auto* processor = processorOf (editor))
        processor->getMacroManager().removeListener (this);
    popupList->removeMouseListener (this);
    popupList.reset();
    attachment.reset();
}

// A low-pass section with unity gain at 0 Hz and a zero at 22050 Hz. Its power at theta is
// 10^(-gainDb / 10), so a negative gainDb raises a resonant peak and a positive one damps the
// corner. With gainDb 0 and theta pi / 2, k is 0.5, beta 1/6, gamma 0 and alpha 1/6, and the power
// at theta comes out as 1.
FilterResponse::BiquadCoefficients FilterResponse::design (double gainDb, float theta) noexcept
{
    const double K = 0.5 * std::pow (10.0, gainDb / 20.0);
    const float s = std::sin (theta), c = std::cos (theta);
    const double k = (double) s * K;
    const double beta = 0.5 * (1.0 - k) / (1.0 + k);
    const double gamma = (0.5 + beta) * (double) c;
    const double alpha = (0.5 + beta - gamma) * 0.25;
    return { 2.0 * alpha, 4.0 * alpha, 2.0 * alpha, -2.0 * gamma, 2.0 * beta };
}

double FilterResponse::power (const BiquadCoefficients& h, double omega) noexcept
{
    // Numerator and denominator are both multiplied by z^2, which has magnitude 1 on the unit
    // circle and so leaves the result unchanged. The double-angle formulas give cos and sin of 2
    // omega without further trigonometric calls.
    const double c1 = std::cos (omega), s1 = std::sin (omega);
    const double c2 = c1 * c1 - s1 * s1, s2 = 2.0 * s1 * c1;
    const double nr = h.a0 * c2 + h.a1 * c1 + h.a2, ni = h.a0 * s2 + h.a1 * s1;
    const double dr = c2 + h.b1 * c1 + h.b2, di = s2 + h.b1 * s1;
    const double denominator = dr * dr + di * di;
    // Reached for example with a cutoff of 0 at 0 Hz, where numerator and denominator both vanish.
    if (denominator <= 0.0)
        return 0.0;
    // |H|^2 = |N|^2 / |D|^2
    return (nr * nr + ni * ni) / denominator;
}

void FilterResponse::updateCurve()
{
    // One point per pixel; a plot wider than the fixed table spreads its points evenly,
    // so that the curve still spans the plot and meets the handle.
    numPoints = juce::jlimit (0, maxPoints, plotArea.getWidth());
    const float step = numPoints > 0 ? (float) plotArea.getWidth() / (float) numPoints : 1.0f;

    const float r = resonance;
    const float f = cutoff / 22050.0f;
    // Resonance 0..1 becomes -0.7..0.7, which the factor of -20 below turns into 14 dB of damping
    // down to -14 dB, a peak.
    const float d = (float) (0.7 * (2.0 * (double) r - 1.0));
    sectionA = {};
    sectionB = {};
    switch (filterType)
    {
        case 0:
        {
            const float level = (float) (0.7 * (1.0 - 2.0 * (double) r));
            sectionB = design (20.0 * (double) level, singlePi * f);
            break;
        }
        // Two halves joined at the cutoff: sectionB falls above it and the mirrored sectionA rises
        // below it. The rising half gets 0.7 of the other's level, so at resonance 1 the two are
        // designed with -9.8 and -14 dB.
        case 1:
            sectionB = design (-20.0 * (double) d, singlePi * f);
            sectionA = design ((double) d * -0.7 * 20.0, singlePi * (1.0f - f));
            break;
        case 2:
            // A high-pass is a low-pass designed at the mirrored angle and read at the mirrored
            // frequency. For a cutoff of 5000 Hz the corner lies at 17050 Hz, which is where
            // highSide() looks when u is 5000.
            sectionA = design (-20.0 * (double) d, singlePi * (1.0f - f));
            break;
        default:
            break;
    }

    const double plotHeight = (double) plotArea.getHeight();
    const float bottom = (float) getHeight();
    for (int i = 0; i < numPoints; ++i)
    {
        auto& point = points[(size_t) i];
        point.x = (float) i * step;
        // The same range mapping places the handle, which keeps the curve's corner under it.
        point.frequency = cutoffRange.convertFrom0to1 ((double) i / (double) numPoints);
        const double u = point.frequency;

        double p = 0.0;
        const auto lowSide = [&] { return power (sectionB, omegaOf (u)); };
        const auto highSide = [&] { return power (sectionA, omegaOf (22050.0 - u)); };
        switch (filterType)
        {
            case 0: p = lowSide(); break;
            case 1: p = (double) cutoff > u ? highSide() : lowSide(); break;
            case 2: p = highSide(); break;
            default: break;
        }

        // Taking 20 log10 of a power doubles the decibels, as two equal sections in series would.
        // In a plot 240 pixels high a power of 1 gives y = 120, and 25.1, the low-pass at its
        // cutoff with resonance 1, gives 28 dB and y = 8. Powers above 30 (29.5 dB) are pinned to
        // the top.
        double y = p > 30.0 ? 0.0 : (20.0 * std::log10 (p) + 30.0) * (plotHeight / -60.0) + plotHeight;
        // A power of 0 in a plot of zero height multiplies infinity by zero; the limits below
        // would not catch the NaN.
        if (std::isnan (y))
            y = (double) bottom;
        // A power of 0 gives an infinite y, which the inner limit makes finite before the cast.
        // The outer limit is the component's height, not the plot's, and paint() recognises
        // cut-off points by that exact value.
        point.y = juce::jlimit (0.0f, bottom, (float) juce::jlimit ((double) -1.0e6, 1.0e6, y));
    }
}

void FilterResponse::updateHandlePosition()
{
    // Values outside the ranges are held at the plot's edge. The resonance is inverted because y
    // grows downwards.
    const double p = juce::jlimit (0.0, 1.0, cutoffRange.convertTo0to1 ((double) cutoff));
    const double q = juce::jlimit (0.0, 1.0, resonanceRange.convertTo0to1 ((double) resonance));
    handle.setCentrePosition ((int) ((double) plotArea.getX() + (double) plotArea.getWidth() * p),
                              (int) ((double) plotArea.getY() + (1.0 - q) * (double) plotArea.getHeight()));
}

void FilterResponse::placePopupList()
{
    // The list is positioned in the popup layer's coordinates from the handle's bounds, so the
    // handle must be moved first.
    auto& window = editor.getPopupLayer();
    popupList->positionAtArea (window.getLocalArea (&handle, handle.getLocalBounds()), 1);
}

void FilterResponse::resized()
{
    // The plot area comes first because the three calls below work from it. A component under 24
    // pixels gets an empty plot rather than a negative size.
    plotArea = { 12, 12, juce::jmax (0, getWidth() - 24), juce::jmax (0, getHeight() - 24) };
    updateCurve();
    updateHandlePosition();
    placePopupList();
}

void FilterResponse::paint (juce::Graphics& g)
{
    // Without points there would be no first or last entry to read below.
    if (attachment == nullptr || numPoints == 0)
        return;

    const float W = (float) getWidth(), H = (float) getHeight();
    const float px = (float) plotArea.getX(), py = (float) plotArea.getY();
    const auto at = [&] (int i) { return juce::Point<float> (px + points[(size_t) i].x, py + points[(size_t) i].y); };

    juce::Path path;
    switch (filterType)
    {
        case 0:
            // The outline runs 10 pixels beyond the left and bottom edges, so the 4 pixel stroke
            // is not seen along them.
            path.startNewSubPath (-10.0f, H + 10.0f);
            path.lineTo (-10.0f, py + points[0].y);
            for (int i = 0; i < numPoints; ++i)
            {
                // The first point at the bottom ends the low-pass curve, and the path drops
                // straight out of view from there.
                if (points[(size_t) i].y >= H)
                {
                    path.lineTo (px + points[(size_t) i].x, H + 10.0f);
                    break;
                }
                path.lineTo (at (i));
            }
            path.lineTo (W, H + 10.0f);
            break;
        case 1:
        {
            bool started = false;
            for (int i = 0; i < numPoints; ++i)
            {
                // Only points above the bottom join the band's outline, which filling closes from
                // the last back to the first. If there are none, the path stays empty and nothing
                // is drawn.
                if (points[(size_t) i].y == H)
                    continue;
                if (started)
                    path.lineTo (at (i));
                else
                    path.startNewSubPath (at (i));
                started = true;
            }
            break;
        }
        case 2:
            path.startNewSubPath (at (0));
            for (int i = 1; i < numPoints; ++i)
                if (points[(size_t) i].y != H)
                    path.lineTo (at (i));
            path.lineTo (W + 10.0f, py + points[(size_t) numPoints - 1].y);
            path.lineTo (W + 10.0f, H + 10.0f);
            break;
        default:
            return;
    }
    if (path.isEmpty())
        return;

    // The cast picks the overload taking 0 to 255: 0x66 is 40 % opacity at the top, fading to none
    // at the bottom.
    g.setGradientFill (juce::ColourGradient::vertical (ThemePalette::teal.withAlpha ((juce::uint8) 0x66), 0.0f,
                                                       ThemePalette::teal.withAlpha ((juce::uint8) 0), H));
    g.fillPath (path);
    g.setColour (ThemePalette::teal);
    g.strokePath (path, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}

bool FilterResponse::startedOnHandle (const juce::MouseEvent& e) const noexcept
{
    return e.eventComponent == &handle;
}

bool FilterResponse::isPointerOnOrDragging()
{
    // The component under a pointer is also the one a drag started on.
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
        if (auto* under = source.getComponentUnderMouse(); under == this || under == &handle)
            return true;
    return false;
}

void FilterResponse::mouseEnter (const juce::MouseEvent&)
{
    updateHandlePosition();
    placePopupList();
    popupList->show();
    if (! helpText.empty())
        editor.showHelpTip (juce::String::fromUTF8 (helpText.data(), (int) helpText.size()));
}

void FilterResponse::mouseExit (const juce::MouseEvent&)
{
    // Moving between the display and its handle also sends an exit, which must not hide the list.
    if (isPointerOnOrDragging())
        return;
    popupList->startHiding();
    if (! helpText.empty())
        editor.hideHelpTip();
}

void FilterResponse::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() || e.eventComponent == popupList.get())
        return;
    // A press beside the handle does not reach it, so its hover and pressed looks are started from
    // here. The values stay put until the first drag event.
    if (! startedOnHandle (e))
    {
        handle.startHover (true);
        handle.startPress (true);
    }
    updateHandlePosition();
    placePopupList();
    popupList->show();
    // A listener may delete this component; the checker then ends the round, and no member is
    // touched afterwards.
    const juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [this] (Listener& l) { l.filterResponseDragStarted (*this); });
}

void FilterResponse::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() || e.eventComponent == popupList.get() || plotArea.isEmpty())
        return;

    // Events from the handle carry its own coordinates, and the handle moves during the drag, so
    // positions are converted to this component's.
    const auto position = e.getEventRelativeTo (this).position;
    const float px = (float) plotArea.getX(), py = (float) plotArea.getY();
    const float pw = (float) plotArea.getWidth(), ph = (float) plotArea.getHeight();
    // In a 300 x 200 plot at (12, 12), a pointer at (87, 62) gives dragX 0.25 and dragY 0.75.
    // Beyond the plot the pointer counts as on its edge.
    dragX = (juce::jlimit (px, px + pw, position.x) - px) / pw;
    dragY = 1.0f - (juce::jlimit (py, py + ph, position.y) - py) / ph;

    cutoff = (float) cutoffRange.convertFrom0to1 ((double) dragX);
    resonance = (float) juce::jlimit (0.0, 1.0, resonanceRange.convertTo0to1 ((double) dragY));

    updateHandlePosition();
    placePopupList();
    const juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [this] (Listener& l) { l.filterResponseChanged (*this); });
}

void FilterResponse::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() || e.eventComponent == popupList.get())
        return;
    if (! startedOnHandle (e))
        handle.startPress (false);
    const juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [this] (Listener& l) { l.filterResponseDragEnded (*this); });
}

void FilterResponse::handleMessage (const orv::Message& message)
{
    if (attachment == nullptr)
        return;
    switch (message.id)
    {
        case MessageId::macroDragStarted:
            placePopupList();
            popupList->show();
            break;
        case MessageId::macroHoverStarted:
        {
            // "macroA" is cut to "A", the form the badge labels are compared in; text without the
            // prefix is used whole.
            auto letter = message.values[0].toString();
            if (letter.startsWith ("macro"))
                letter = letter.substring (5);
            bool anyAssigned = false;
            for (auto& row : popupList->getRows())
            {
                // Each badge is refreshed before its state is read, so the search below compares
                // current labels.
                row->getBadge().updateLabel();
                anyAssigned = anyAssigned || row->getBadge().isAssigned;
            }
            if (! anyAssigned)
                break;
            for (auto& row : popupList->getRows())
            {
                auto& badge = row->getBadge();
                // One matching row is enough to show the whole list.
                if (badge.isAssigned && badge.labelText == letter)
                {
                    placePopupList();
                    popupList->show();
                    break;
                }
            }
            break;
        }
        case MessageId::macroHoverEnded:
        case MessageId::macroDragEnded:
            popupList->startHiding();
            break;
        default:
            break;
    }
}
