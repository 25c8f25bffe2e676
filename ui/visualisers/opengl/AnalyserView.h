#pragma once

#include "RenderView.h"
#include "ui/visualisers/programs/AnalyserRenderProgram.h"

#include <array>

/** The tone panel's spectrum display: three spectrum programs drawn over each other
    (in the order given to setPrograms) on a background colour.

    It wants a frame when one of its programs received an audible block, then for
    settleMs (the last audible samples reach a transform and the display), then while
    the values still fall (a program is not settled), for at most holdMs after the last
    audible block; settled silence asks for nothing. Each program's counter is followed
    on its own.

    Threads: setPrograms before registration, setBackgroundColour and wantsFrame on the
    message thread; preRender and postRender on the render thread.
*/
template <typename SampleType>
class SpectrumView : public OpenGLUtil::RenderView
{
public:
    using Program = SpectrumRenderProgram<SampleType>;

    static constexpr juce::uint32 settleMs = 250;
    static constexpr juce::uint32 holdMs = 10000;

    SpectrumView();

    void setPrograms (Program* a, Program* b, Program* c);
    void setBackgroundColour (juce::Colour colour);

    bool wantsFrame() override;
    void preRender() override;
    void postRender() override;

private:
    std::mutex backgroundLock;
    juce::Colour backgroundColour { 0xff000000 };
    std::array<Program*, 3> spectrumPrograms {};
    std::array<int, 3> lastSeenCounters {};
    juce::uint32 lastChangeMs = 0;
};

extern template class SpectrumView<float>;
