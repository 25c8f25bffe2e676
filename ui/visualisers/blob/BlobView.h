#pragma once

#include "Draggable3DTrackball.h"
#include "engine/processor/MessageListener.h"
#include "ui/visualisers/opengl/RenderView.h"

#include <memory>

class BlobMixerPanel;
class BlobRenderProgram;
class RumblixAudioProcessorEditor;

/** The render view that shows the macro page's 3-D blob. It owns the live "BLOB_CONFIG"
    tree (never replaced: other blobs are copied into it) and the trackball the mouse
    turns; Ctrl+Alt+B (on Linux; Ctrl+Option+Cmd+B on a Mac) shows and hides the blob
    editor panel, created on first use at the main window's right edge; and it follows
    the preset manager's messages so that a preset of another pack brings that pack's
    blob (or the default one).

    The macro page attaches the processor's blob program (attachRenderProgram) and
    registers the view with the context manager; without OpenGL there is no program and
    snapshot requests are dropped.

    Threads: everything on the message thread; the render thread only draws the view's
    program through the context manager.
*/
template <typename SampleType>
class BlobView : public OpenGLUtil::RenderView,
                 public orv::MessageListener
{
public:
    static constexpr int panelWidth = 330;

    /** Frame spacing while no sound plays and the trackball rests: the blob keeps its
        slow motion (its animation runs on the clock) at a fraction of the cost. */
    static constexpr juce::uint32 idleFrameIntervalMs = 40;
    /** The output level below which no sound plays (the level's release tail lasts long). */
    static constexpr float audibleLevel = 0.0001f;

    explicit BlobView (RumblixAudioProcessorEditor& editor);
    ~BlobView() override;

    /** Every tick while sound plays or the trackball moves; otherwise one frame per
        idleFrameIntervalMs. */
    bool wantsFrame() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void boundsChanged() override;
    void handleMessage (const orv::Message& message) override;

    /** Loads the current pack's blob into the tree, or the default blob when the pack
        carries none. */
    void loadPackBlobOrDefault();

    /** Draws with `program`: adds it to the view, binds it to the live tree and connects
        the trackball to its rotation (starting the trackball's timer unless idle). */
    void attachRenderProgram (BlobRenderProgram& program);
    BlobRenderProgram* getRenderProgram() const noexcept { return renderProgram; }

    /** Hands `callback` the next frame of the program (on the message thread); dropped
        without a program. */
    void requestSnapshot (std::function<void (juce::Image)> callback);

    /** True when the key is the blob editor shortcut. */
    static bool isEditorShortcut (const juce::KeyPress& key) noexcept;

    BlobMixerPanel* getMixerPanel() const noexcept { return mixerPanel.get(); }
    const juce::String& getLoadedPackName() const noexcept { return loadedPackName; }
    bool isBlobLoaded() const noexcept { return blobLoaded; }

    RumblixAudioProcessorEditor& editor;
    juce::ValueTree tree { "BLOB_CONFIG" };
    OpenGLUtil::Draggable3DTrackball trackball;

private:
    void createMixerPanelIfNeeded();
    void showMixerPanel();
    juce::Rectangle<int> panelBounds() const;
    juce::String currentPackName() const;

    std::unique_ptr<BlobMixerPanel> mixerPanel;
    juce::String loadedPackName;
    // The current pack's name when a blob was last loaded (also for the default blob),
    // so that only a change of pack reloads and edits survive other preset changes.
    juce::String packNameAtLoad;
    bool blobLoaded = false;
    BlobRenderProgram* renderProgram = nullptr;
    juce::uint32 lastFrameWantedMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlobView)
};

extern template class BlobView<float>;
