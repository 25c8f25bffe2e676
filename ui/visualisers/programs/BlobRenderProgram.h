#pragma once

#include "ui/visualisers/opengl/RenderProgram.h"

namespace juce
{
class AudioProcessor;
}

/** The macro page's 3-D blob program. For now it holds only its processor and draws
    nothing: it adds no shaders, so a view holding it skips it at every frame.

    Threads: constructed on the message thread by the processor; the GL callbacks on
    the render thread.
*/
class BlobRenderProgram : public OpenGLUtil::RenderProgram
{
public:
    explicit BlobRenderProgram (juce::AudioProcessor& owner);

    juce::AudioProcessor& getProcessor() const noexcept { return processor; }

protected:
    bool setupShaderPipeline (juce::OpenGLShaderProgram& program) override;
    void contextCreated() override;
    void contextClosing() override;
    void render() override;

private:
    juce::AudioProcessor& processor;
};
