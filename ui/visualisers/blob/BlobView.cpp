/*
 * Shows the blob, lets the mouse turn it and opens a mixer panel for editing it. One config tree,
 * made in the constructor, is shared with the render program and the panel, so loading a pack's
 * blob rewrites that tree in place instead of replacing it. Preset manager messages trigger the
 * loading, and attachRenderProgram connects the tree and the trackball to the program. The panel
 * is created at the first shortcut press and afterwards only hidden and shown.
 */
#include "BlobView.h"

#include "BlobConfig.h"
#include "library/PresetManager.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/MainWindow.h"
#include "ui/visualisers/blobeditor/BlobMixerPanel.h"
#include "ui/visualisers/programs/BlobRenderProgram.h"

namespace
{
// Null when the editor's processor is not a RumblixAudioProcessor, so each caller tests the
// result.
PresetManager* presetManagerOf (RumblixAudioProcessorEditor& editor)
{
    auto* processor = dynamic_cast<RumblixAudioProcessor*> (editor.getAudioProcessor());
    return processor != nullptr ? &processor->getPresetManager() : nullptr;
}
} // namespace

template <typename SampleType>
BlobView<SampleType>::BlobView (RumblixAudioProcessorEditor& owner) : editor (owner)
{
    tree = makeDefaultBlobConfig();
    setWantsKeyboardFocus (true);

    if (auto* presets = presetManagerOf (editor))
        presets->addListener (this, true);
}

template <typename SampleType>
BlobView<SampleType>::~BlobView()
{
    if (auto* presets = presetManagerOf (editor))
        presets->removeListener (this);

    // The trackball holds pointers to the program's matrix and lock, so it is disconnected before
    // anything else is torn down.
    trackball.disconnect();
    loadedPackName = {};
    // The panel was built on the tree, so it goes first.
    mixerPanel.reset();
    tree = {};
}

template <typename SampleType>
bool BlobView<SampleType>::wantsFrame()
{
    const auto now = juce::Time::getMillisecondCounter();
    const bool moving = trackball.state != OpenGLUtil::Draggable3DTrackball::idle
                     || (renderProgram != nullptr && renderProgram->getAudioLevel() > audibleLevel);

    // The unsigned subtraction stays right when the millisecond counter wraps: from 4294967290 to
    // 10 it gives 16. While the trackball moves or sound is audible, every call gets a frame.
    if (! moving && (juce::uint32) (now - lastFrameWantedMs) < idleFrameIntervalMs)
        return false;

    lastFrameWantedMs = now;
    return true;
}

template <typename SampleType>
void BlobView<SampleType>::mouseDown (const juce::MouseEvent& event)
{
    // The three mouse handlers only feed the trackball; its rotation goes to the matrix set in
    // attachRenderProgram.
    trackball.mouseDown (event.getPosition().toFloat());
}

template <typename SampleType>
void BlobView<SampleType>::mouseDrag (const juce::MouseEvent& event)
{
    trackball.mouseDrag (event.getPosition().toFloat());
}

template <typename SampleType>
void BlobView<SampleType>::mouseUp (const juce::MouseEvent& event)
{
    trackball.mouseUp (event.getPosition().toFloat());
}

template <typename SampleType>
bool BlobView<SampleType>::isEditorShortcut (const juce::KeyPress& key) noexcept
{
    // The command modifier is Ctrl on Linux and Windows, so there it is Ctrl+Alt+B.
    const juce::ModifierKeys wanted (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier
                                     | juce::ModifierKeys::commandModifier);

    // The match is exact, so an additional Shift makes it fail.
    if (key.getModifiers().withoutMouseButtons() != wanted)
        return false;

    const int code = key.getKeyCode();
    // Only codes from 0 to 255 are folded to lower case, so 'B' (66) matches as 'b' (98) and
    // larger key codes are left out.
    return code == 'b' || (code >= 0 && code <= 255 && juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code) == 'b');
}

template <typename SampleType>
bool BlobView<SampleType>::keyPressed (const juce::KeyPress& key)
{
    if (! isEditorShortcut (key))
        return false;

    // A visible panel is hidden, not deleted, so the next press shows the same one again.
    if (mixerPanel != nullptr && mixerPanel->isVisible())
    {
        mixerPanel->setVisible (false);
        return true;
    }

    createMixerPanelIfNeeded();
    showMixerPanel();
    return true;
}

template <typename SampleType>
void BlobView<SampleType>::createMixerPanelIfNeeded()
{
    if (mixerPanel != nullptr)
        return;

    mixerPanel = std::make_unique<BlobMixerPanel> (editor, tree);
    mixerPanel->controlLayout.bindToTree (tree);
    mixerPanel->controlLayout.repaint();

    // The pointer becomes null once the view is deleted; a request made after that is dropped and
    // its callback is not called.
    mixerPanel->presetBar.requestSnapshot = [safeThis = juce::Component::SafePointer<BlobView> (this)] (
                                                std::function<void (juce::Image)> callback)
    {
        if (safeThis != nullptr)
            safeThis->requestSnapshot (std::move (callback));
    };

    // A blob loaded before the panel existed could not be announced to the preset bar, so its name
    // is caught up on here.
    if (loadedPackName.isNotEmpty())
        mixerPanel->presetBar.setPackBlob (loadedPackName);
    else
        mixerPanel->presetBar.setUnsavedBlob ("Default Blob");

    mixerPanel->setVisible (false);
    editor.getMainWindow().addChildComponent (*mixerPanel);
    mixerPanel->setAlwaysOnTop (true);
}

template <typename SampleType>
juce::Rectangle<int> BlobView<SampleType>::panelBounds() const
{
    auto& window = editor.getMainWindow();
    const int width = std::min (window.getWidth(), panelWidth);
    // Aligned to the right edge at full height. A window narrower than panelWidth is covered from
    // x = 0.
    return { window.getWidth() - width, 0, width, window.getHeight() };
}

template <typename SampleType>
void BlobView<SampleType>::showMixerPanel()
{
    mixerPanel->setBounds (panelBounds());
    mixerPanel->setVisible (true);
    // Passing false raises the panel without taking the keyboard focus.
    mixerPanel->toFront (false);
    mixerPanel->presetBar.refreshPreview (true);
}

template <typename SampleType>
void BlobView<SampleType>::boundsChanged()
{
    if (mixerPanel != nullptr)
        mixerPanel->setBounds (panelBounds());
}

template <typename SampleType>
juce::String BlobView<SampleType>::currentPackName() const
{
    if (auto* presets = presetManagerOf (editor))
        if (presets->currentPack != nullptr)
            return presets->currentPack->name;

    // Empty both without a preset manager and without a current pack.
    return {};
}

template <typename SampleType>
void BlobView<SampleType>::handleMessage (const orv::Message& message)
{
    // Only these ids can cause a load; the rest return at once.
    switch (message.id)
    {
        case 4:
        case 5:
        case 20:
        case 21:
        case 22:
            break;
        default:
            return;
    }

    // Loads on the first accepted message and then only when the pack's name changes, so edits to
    // the tree survive further messages about the same pack.
    if (! blobLoaded || currentPackName() != packNameAtLoad)
        loadPackBlobOrDefault();
}

template <typename SampleType>
void BlobView<SampleType>::loadPackBlobOrDefault()
{
    // Recorded whether or not the pack has a blob, so a pack without one does not reset the tree
    // at each message.
    blobLoaded = true;
    packNameAtLoad = currentPackName();

    auto* presets = presetManagerOf (editor);
    const auto packBlob = presets != nullptr ? presets->getCurrentPackBlobConfig() : juce::ValueTree();

    if (packBlob.isValid())
    {
        // Copied into the existing tree because the render program and the panel were given that
        // one; assigning a new tree would leave them on the old nodes.
        copyPropertiesRecursive (packBlob, tree);
        loadedPackName = packNameAtLoad;

        if (mixerPanel != nullptr && loadedPackName.isNotEmpty())
            mixerPanel->presetBar.setPackBlob (loadedPackName);
    }
    else
    {
        // Sets the defaults again, so nothing of the previous pack's blob values remains.
        copyPropertiesRecursive (makeDefaultBlobConfig(), tree);
        loadedPackName = {};

        if (mixerPanel != nullptr)
            mixerPanel->presetBar.setUnsavedBlob ("Default Blob");
    }
}

template <typename SampleType>
void BlobView<SampleType>::attachRenderProgram (BlobRenderProgram& program)
{
    addRenderProgram (&program);
    renderProgram = &program;
    program.attachConfig (tree);

    // Target and lock are set before ticking starts, so the first tick already has both.
    trackball.output = program.modelRotation.mat;
    trackball.outputMutex = &program.rotationLock;

    // The trackball may have been set moving before a program was attached; this resumes it.
    if (trackball.state != OpenGLUtil::Draggable3DTrackball::idle)
        trackball.startTicking();
}

template <typename SampleType>
void BlobView<SampleType>::requestSnapshot (std::function<void (juce::Image)> callback)
{
    if (renderProgram != nullptr)
        renderProgram->requestSnapshot (std::move (callback));
}

// The member definitions are in this .cpp, so other sources can link only against the
// instantiation made here.
template class BlobView<float>;
