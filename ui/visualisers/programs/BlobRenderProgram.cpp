#include "BlobRenderProgram.h"

BlobRenderProgram::BlobRenderProgram (juce::AudioProcessor& owner) : processor (owner) {}

bool BlobRenderProgram::setupShaderPipeline (juce::OpenGLShaderProgram&)
{
    return false;
}

void BlobRenderProgram::contextCreated() {}
void BlobRenderProgram::contextClosing() {}
void BlobRenderProgram::render() {}
