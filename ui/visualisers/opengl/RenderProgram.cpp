/*
 * Builds, runs and drops one linked shader program together with its registered uniforms, calling
 * the subclass's hooks at each stage. Uniforms are resolved only at context creation, so a holder
 * added later stays null until the next one. The set stores plain pointers, so holders must live
 * as long as the program uses them.
 */
#include "RenderProgram.h"

namespace OpenGLUtil
{
using namespace juce::gl;

RenderProgram::RenderProgram()
{
    uniforms.max_load_factor (1.0f);
}

RenderProgram::~RenderProgram() = default;

void RenderProgram::addUniform (UniformHolder& holder)
{
    uniforms.insert (&holder);
}

void RenderProgram::viewportChanged (juce::Rectangle<float>) {}

void RenderProgram::newOpenGLContextCreated()
{
    if (context == nullptr)
        return;

    auto newProgram = std::make_unique<juce::OpenGLShaderProgram> (*context);

    // A failed compile or link keeps the previous state: the view then skips this program.
    if (! setupShaderPipeline (*newProgram) || ! newProgram->link())
        return;

    // Old uniforms go before the program they were looked up in is replaced.
    for (auto* holder : uniforms)
        holder->uniform.reset();

    shaderProgram = std::move (newProgram);

    // A uniform the linker removed has location -1; its holder stays null and setUniform skips it.
    for (auto* holder : uniforms)
        if (glGetUniformLocation (shaderProgram->getProgramID(), holder->name.toRawUTF8()) >= 0)
            holder->uniform = std::make_unique<juce::OpenGLShaderProgram::Uniform> (*shaderProgram,
                                                                                    holder->name.toRawUTF8());

    contextCreated();
}

void RenderProgram::renderOpenGL()
{
    const std::lock_guard<std::mutex> lock (renderLock);
    render();
}

void RenderProgram::openGLContextClosing()
{
    // The subclass goes first, while its uniforms and shader program still exist.
    contextClosing();

    for (auto* holder : uniforms)
        holder->uniform.reset();

    shaderProgram.reset();
}

void RenderProgram::setUniform (const UniformHolder& holder, float x, float y) noexcept
{
    if (holder.uniform != nullptr)
        holder.uniform->set (x, y);
}

void RenderProgram::setUniform (const UniformHolder& holder, float x, float y, float z) noexcept
{
    if (holder.uniform != nullptr)
        holder.uniform->set (x, y, z);
}

void RenderProgram::setUniform (const UniformHolder& holder, const float* values, int count) noexcept
{
    if (holder.uniform != nullptr)
        holder.uniform->set (values, count);
}
} // namespace OpenGLUtil
