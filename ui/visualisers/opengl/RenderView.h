#pragma once

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace OpenGLUtil
{
class ContextManager;
class RenderProgram;

/** A component that reserves a rectangle of the main window for OpenGL drawing.

    It paints nothing itself; when the context manager draws a frame, the view draws its
    render programs in order inside its rectangle (viewport and scissor already set by
    the manager). The rectangle is kept twice: glBounds in logical units of the top-level
    component with a bottom-left origin, and viewport in device pixels (glBounds times
    the render scale).

    Threads: configuration (programs), resized, visibilityChanged and wantsFrame on the
    message thread; renderOpenGL, preRender, postRender, the context callbacks and
    updateViewport on the render thread while the manager holds its views lock. The
    program list changes only before the view is registered with the manager.
*/
class RenderView : public juce::Component,
                   public juce::OpenGLRenderer
{
public:
    RenderView();
    ~RenderView() override;

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Called at the end of every resized(). */
    virtual void boundsChanged();
    /** Asked by the manager's timer whether this view wants a new frame. */
    virtual bool wantsFrame();
    /** Called on the render thread before and after the programs draw. */
    virtual void preRender();
    virtual void postRender();

    void newOpenGLContextCreated() override;
    void openGLContextClosing() override;
    void renderOpenGL() override;

    /** Appends a program (once) and points it at this view. */
    void addRenderProgram (RenderProgram* program);
    /** Removes a program and clears its view pointer; nothing when absent. */
    void removeRenderProgram (RenderProgram* program);
    const std::vector<RenderProgram*>& getRenderPrograms() const noexcept { return programs; }

    /** viewport = glBounds x renderScale (when registered), then flags the change. */
    void updateViewport (double renderScale);

    juce::Rectangle<float> getViewport() const;
    juce::Rectangle<float> getGLBounds() const;
    bool isVisibleForRendering() const noexcept { return visible.load(); }

    void setManager (ContextManager* newManager) noexcept { manager.store (newManager); }
    ContextManager* getManager() const noexcept { return manager.load(); }

private:
    std::atomic<ContextManager*> manager { nullptr };
    std::vector<RenderProgram*> programs;
    std::atomic<bool> viewportChanged { true };
    mutable std::mutex boundsLock;
    juce::Rectangle<float> glBounds;
    mutable std::mutex viewportLock;
    juce::Rectangle<float> viewport;
    std::atomic<bool> visible { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenderView)
};
} // namespace OpenGLUtil
