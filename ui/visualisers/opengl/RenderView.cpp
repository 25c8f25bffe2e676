/*
 * Places a component's rectangle in the GL window and runs its programs there. A resize converts
 * the bounds to GL coordinates, scales them to device pixels and raises a flag; the next frame
 * takes the flag and tells each drawable program the new viewport before it draws. The two
 * rectangles have separate locks, since layout and drawing run on different threads. Programs draw
 * in the order they were added.
 */
#include "RenderView.h"

#include "ContextManager.h"
#include "RenderProgram.h"

#include <algorithm>
#include <cmath>

namespace OpenGLUtil
{
RenderView::RenderView()
{
    setOpaque (true);
}

RenderView::~RenderView() = default;

void RenderView::visibilityChanged()
{
    visible.exchange (isVisible());
}

void RenderView::paint (juce::Graphics&) {}

void RenderView::resized()
{
    if (auto* owner = manager.load())
    {
        if (auto* topLevel = owner->getTopLevelComponent())
        {
            double scale = 1.0;

            if (topLevel->isTransformed())
            {
                const auto t = topLevel->getTransform();
                // The root of the determinant is the uniform zoom factor: a zoom of 1.5 gives
                // 2.25, so 1.5. Rotation does not alter it.
                scale = std::sqrt (std::abs ((double) t.mat00 * t.mat11 - (double) t.mat01 * t.mat10));
            }

            const auto r = topLevel->getLocalArea (this, getLocalBounds()).toDouble();
            const auto h = (double) topLevel->getHeight();
            const auto s = scale;

            {
                const std::lock_guard<std::mutex> lock (boundsLock);
                // GL counts y from the bottom. At scale 1, a view at y 100, 200 high, in a 600
                // high window has its bottom at 300; it is stored as 299 with height 202, one unit
                // more at each edge.
                glBounds = { (float) (r.getX() * s),
                             (float) ((h - r.getY() - r.getHeight()) * s - 1.0),
                             (float) std::max (getWidth() * s, 0.0),
                             (float) std::max (getHeight() * s + 2.0, 0.0) };
            }

            // Must follow the store above, because it reads glBounds back.
            updateViewport (owner->getRenderScale());
        }
    }

    boundsChanged();
}

void RenderView::boundsChanged() {}
bool RenderView::wantsFrame() { return true; }
void RenderView::preRender() {}
void RenderView::postRender() {}

void RenderView::newOpenGLContextCreated()
{
    for (auto* program : programs)
        program->newOpenGLContextCreated();
}

void RenderView::openGLContextClosing()
{
    for (auto* program : programs)
        program->openGLContextClosing();
}

void RenderView::renderOpenGL()
{
    bool expected = true;
    // Taken and cleared in one step before drawing, so a resize during this frame raises it again
    // for the next.
    const bool changed = viewportChanged.compare_exchange_strong (expected, false);

    preRender();

    for (auto* program : programs)
    {
        auto* shader = program->getShaderProgram();

        if (shader == nullptr)
            continue;

        // Comes before viewportChanged, which may set uniforms and needs the program current.
        shader->use();

        if (changed)
            program->viewportChanged (getViewport());

        program->renderOpenGL();
    }

    postRender();
}

void RenderView::addRenderProgram (RenderProgram* program)
{
    if (program == nullptr || std::find (programs.begin(), programs.end(), program) != programs.end())
        return;

    program->setView (this);
    programs.push_back (program);
}

void RenderView::removeRenderProgram (RenderProgram* program)
{
    const auto it = std::find (programs.begin(), programs.end(), program);

    if (it == programs.end())
        return;

    programs.erase (it);
    program->setView (nullptr);
}

void RenderView::updateViewport (double renderScale)
{
    const auto bounds = getGLBounds();

    if (manager.load() != nullptr)
    {
        const std::lock_guard<std::mutex> lock (viewportLock);
        viewport = { (float) (bounds.getX() * renderScale),
                     (float) (bounds.getY() * renderScale),
                     (float) (bounds.getWidth() * renderScale),
                     (float) (bounds.getHeight() * renderScale) };
    }

    // Raised after the rectangle is stored, so a frame that sees the flag reads the new viewport.
    viewportChanged.exchange (true);
}

juce::Rectangle<float> RenderView::getViewport() const
{
    const std::lock_guard<std::mutex> lock (viewportLock);
    return viewport;
}

juce::Rectangle<float> RenderView::getGLBounds() const
{
    const std::lock_guard<std::mutex> lock (boundsLock);
    return glBounds;
}
} // namespace OpenGLUtil
