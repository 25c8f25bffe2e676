#pragma once

#include "ControlHandle.h"
#include "engine/processor/MessageListener.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <string_view>

class FilterResponseAttachment;
class PopupParamList;
class WidgetHost;

/** The voice filter's frequency response as a filled curve over a plot inset by 12
    pixels (+30 dB at the top, -30 dB at the bottom, the cutoff parameter's own range
    across), with a handle on (cutoff, resonance): dragging anywhere moves the cutoff
    horizontally and the resonance vertically. The curve comes from two second-order
    sections designed from the parameter values (the squared magnitude of one section,
    so a four-pole slope), one point per pixel of plot width up to maxPoints. A popup
    lists the cutoff and resonance values while the pointer is over the display or a
    macro is hovered or dragged. A missing parameter leaves it disabled and empty.

    Pixels; cutoff in Hz, resonance 0..1; message thread only (macro messages arrive
    posted, parameter changes through the attachment's framework attachments).
*/
class FilterResponse : public juce::Component, public orv::MessageListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void filterResponseChanged (FilterResponse&) = 0;
        virtual void filterResponseDragStarted (FilterResponse&) = 0;
        virtual void filterResponseDragEnded (FilterResponse&) = 0;
    };

    struct CurvePoint
    {
        float x = 0.0f;         // pixels from the plot's left: the index, or spread when the plot is wider than maxPoints
        float y = 0.0f;         // pixels below the plot's top
        double frequency = 0.0; // Hz
    };

    /** H(z) = (a0 + a1 z^-1 + a2 z^-2) / (1 + b1 z^-1 + b2 z^-2). */
    struct BiquadCoefficients
    {
        double a0 = 0, a1 = 0, a2 = 0, b1 = 0, b2 = 0;
    };

    static constexpr int maxPoints = 800;
    static constexpr const char* voiceFilterID = "synth0-voice0-AnalogFilter1";

    /** Shows the filter module's "-cutoff", "-res" and "-type" parameters. */
    explicit FilterResponse (WidgetHost& editor, const juce::String& filterModuleID = voiceFilterID);
    ~FilterResponse() override;

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    /** Designs the sections from cutoff, resonance and type and recomputes the points. */
    void updateCurve();
    /** Centres the handle on (cutoff, resonance) in the plot. */
    void updateHandlePosition();
    /** Places the popup list centred 12 pixels above the handle, in the main window. */
    void placePopupList();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override {}
    void handleMessage (const orv::Message& message) override;

    /** The squared magnitude of a section at an angle (radians per sample). */
    static double power (const BiquadCoefficients& section, double omega) noexcept;
    /** A section for a level in dB and an angle (the mirrored or low-pass design). */
    static BiquadCoefficients design (double gainDb, float theta) noexcept;

    int getNumPoints() const noexcept { return numPoints; }
    const CurvePoint& getPoint (int i) const noexcept { return points[(size_t) juce::jlimit (0, maxPoints - 1, i)]; }
    juce::Rectangle<int> getPlotArea() const noexcept { return plotArea; }
    ControlHandle& getHandle() noexcept { return handle; }
    PopupParamList& getPopupList() noexcept { return *popupList; }
    bool hasAttachment() const noexcept { return attachment != nullptr; }

    std::string_view helpText;
    float resonance = 0.0f;
    float cutoff = 0.0f;
    int filterType = 0;
    float dragX = 0.0f, dragY = 0.0f;
    juce::NormalisableRange<double> cutoffRange { 0.6, 22000.0 };
    juce::NormalisableRange<double> resonanceRange { 0.001, 1.0 };

private:
    bool isPointerOnOrDragging();
    bool startedOnHandle (const juce::MouseEvent& e) const noexcept;

    juce::ListenerList<Listener> listeners;
    std::unique_ptr<FilterResponseAttachment> attachment;
    juce::Rectangle<int> plotArea;
    ControlHandle handle;
    int numPoints = 0;
    std::array<CurvePoint, maxPoints> points {};
    BiquadCoefficients sectionA, sectionB;
    std::unique_ptr<PopupParamList> popupList;
    WidgetHost& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterResponse)
};
