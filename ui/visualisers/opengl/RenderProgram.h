#pragma once

#include <juce_opengl/juce_opengl.h>

#include <memory>
#include <mutex>
#include <unordered_set>

namespace OpenGLUtil
{
class RenderView;

/** One shader program with the state it needs to draw one kind of display.

    Programs belong to the processor and outlive every editor; a view only refers to
    them. Life cycle, driven by the view on the render thread: at context creation the
    subclass attaches its shaders, the base links them, resolves every registered uniform
    and lets the subclass create its GL objects; each frame renderOpenGL() draws under
    renderLock; at context closing the subclass frees its GL objects and the shader
    program is dropped. A program whose shaders fail to compile or link keeps no shader
    program and is skipped by its view.

    Threads: construction and addUniform on the message thread, before any context
    exists; everything GL on the render thread. renderLock is also taken by other threads
    that change state render() depends on as a whole (sample rate, FFT size).
*/
class RenderProgram : public juce::OpenGLRenderer
{
public:
    /** A named uniform of the shader text; `uniform` is null unless the linked program
        has an active uniform of that name. Subclasses test it before every glUniform call. */
    struct UniformHolder
    {
        explicit UniformHolder (juce::String uniformName) : name (std::move (uniformName)) {}

        juce::String name;
        std::unique_ptr<juce::OpenGLShaderProgram::Uniform> uniform;
    };

    RenderProgram();
    ~RenderProgram() override;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    /** Receives the new viewport of the program's view, in device pixels. Render thread,
        with the program current. */
    virtual void viewportChanged (juce::Rectangle<float> viewport);

    /** Registers a uniform holder (a member of the subclass); registering it twice changes nothing. */
    void addUniform (UniformHolder& holder);

    juce::OpenGLShaderProgram* getShaderProgram() const noexcept { return shaderProgram.get(); }

    /** The context the program compiles for; set by the context manager when the program's
        view is registered. */
    void setContext (juce::OpenGLContext* newContext) noexcept { context = newContext; }
    juce::OpenGLContext* getContext() const noexcept { return context; }

    /** The view the program was last added to, or null. */
    void setView (RenderView* newView) noexcept { view = newView; }
    RenderView* getView() const noexcept { return view; }

protected:
    /** Attaches (and compiles) the vertex and fragment shaders; true on success. */
    virtual bool setupShaderPipeline (juce::OpenGLShaderProgram& program) = 0;
    /** Creates the subclass's GL objects after linking. */
    virtual void contextCreated() = 0;
    /** Deletes them. */
    virtual void contextClosing() = 0;
    /** Draws one frame into the current viewport; called with renderLock held. */
    virtual void render() = 0;

    /** Sets a uniform from a holder when the linked program has it. */
    static void setUniform (const UniformHolder& holder, float x, float y) noexcept;
    static void setUniform (const UniformHolder& holder, float x, float y, float z) noexcept;
    static void setUniform (const UniformHolder& holder, const float* values, int count) noexcept;

    juce::OpenGLContext* context = nullptr;
    std::mutex renderLock;

private:
    RenderView* view = nullptr;
    std::unique_ptr<juce::OpenGLShaderProgram> shaderProgram;
    std::unordered_set<UniformHolder*> uniforms;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenderProgram)
};
} // namespace OpenGLUtil
