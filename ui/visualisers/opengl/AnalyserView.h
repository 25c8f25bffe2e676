#pragma once

#include "RenderView.h"
#include "ui/visualisers/programs/AnalyserRenderProgram.h"

#include <array>

/** The tone panel's spectrum display: three spectrum programs drawn over each other
    (in the order given to setPrograms) on a background colour.

    It wants frames while any of its programs received an audible block in the last
    3000 ms, so a silent instrument stops the render loop.

    Threads: setPrograms before registration, setBackgroundColour and wantsFrame on the
    message thread; preRender and postRender on the render thread.
*/
template <typename SampleType>
class SpectrumView : public OpenGLUtil::RenderView
{
public:
    using Program = SpectrumRenderProgram<SampleType>;

    static constexpr juce::uint32 holdMs = 3000;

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
    int lastSeenCounter = 0;
    juce::uint32 lastChangeMs = 0;
};

extern template class SpectrumView<float>;
