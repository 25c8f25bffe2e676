#pragma once

#include "RenderView.h"
#include "ui/visualisers/programs/OscilloscopeRenderProgram.h"

/** The synth tab's oscilloscope display: one oscilloscope program, which clears and
    blends by itself. It wants frames while its program received an audible block in
    the last 500 ms.

    Threads: setProgram before registration and wantsFrame on the message thread.
*/
template <typename SampleType>
class OscilloscopeView : public OpenGLUtil::RenderView
{
public:
    using Program = OscilloscopeRenderProgram<SampleType>;

    static constexpr juce::uint32 holdMs = 500;

    OscilloscopeView();

    void setProgram (Program* program);
    bool wantsFrame() override;

private:
    Program* oscilloscopeProgram = nullptr;
    int lastSeenCounter = 0;
    juce::uint32 lastChangeMs = 0;
};

extern template class OscilloscopeView<float>;
