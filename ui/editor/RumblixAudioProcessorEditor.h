#pragma once

#include "engine/processor/RumblixAudioProcessor.h"
#include "ui/foundation/KeyFollowMidiReceiver.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/foundation/WidgetHost.h"
#include "ui/visualisers/opengl/ContextManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MainWindow;

#include <atomic>
#include <memory>

/** The processor's editor: a thin shell that shares one look-and-feel between all
    editors, hosts the root component of the GUI at its base size of 1176 x 808 pixels
    scaled by the zoom factor "interfaceZoom" (0.5 to 2.0), and handles the zoom keys
    (Ctrl "=" / Ctrl "-", steps of 0.1) and the editor shortcuts (Shift "n" loads the
    default preset, Shift "s" opens the save dialog), none of them while keys are text
    (guihelpers::isTypingIn). It is the widgets' WidgetHost, answering for the main window.

    Message thread only.
*/
class RumblixAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public WidgetHost
{
public:
    static constexpr int baseWidth = 1176;
    static constexpr int baseHeight = 808;
    static constexpr float defaultZoom = 0.9f;
    static constexpr float minZoom = 0.5f;
    static constexpr float maxZoom = 2.0f;
    static constexpr float zoomStep = 0.1f;

    explicit RumblixAudioProcessorEditor (RumblixAudioProcessor& owner);
    ~RumblixAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    float getZoom() const noexcept { return zoom.load(); }
    bool isOpenGLEnabled() const noexcept { return openGLEnabled; }
    /** The OpenGL context owner; null when "disableOpenGL" is set. */
    OpenGLUtil::ContextManager* getContextManager() noexcept { return contextManager.get(); }
    /** The root component of the GUI, drawn at the base size and scaled by the zoom. */
    MainWindow& getMainWindow() noexcept { return *mainWindow; }
    juce::LookAndFeel& getSharedLookAndFeel() noexcept { return *lookAndFeel; }
    /** Polls the playing note for the keyboard displays. */
    KeyFollowMidiReceiver& getKeyFollowReceiver() noexcept { return *keyFollowReceiver; }
    void showHelpTip (const juce::String& text) override;
    void showNote (const juce::String& text) override;
    void hideHelpTip() override;
    juce::Component& getPopupLayer() noexcept override;
    std::unique_ptr<MacroBadge> createMacroBadge (const juce::String& parameterID) override;
    /** The foreground colour of the blob the macro page shows. */
    juce::Colour getMacroHighlightColour() override;
    MacroDropTargetPainter& getMacroDropTargetPainter() noexcept override;

    /** A bool, true while the macro edit dialog is open: the top bar's macro edit button
        keeps its toggle state in it, the main window clears it when it closes the dialog. */
    juce::Value macroEditDialogOpen { juce::var (false) };

    /** The zoom the editor opens at: the stored zoom, reduced so that the editor's
        height fits the main display's user area less 40 pixels (100 in Logic). */
    static float openingZoom (float storedZoom, int userAreaHeight, bool hostIsLogic) noexcept;

private:
    using SharedLookAndFeel = orv::LookAndFeel;

    static std::shared_ptr<SharedLookAndFeel> acquireSharedLookAndFeel();
    void setZoomAndSize (float newZoom);
    void storeZoom();

    std::unique_ptr<OpenGLUtil::ContextManager> contextManager;
    std::shared_ptr<SharedLookAndFeel> lookAndFeel;
    std::unique_ptr<MainWindow> mainWindow;
    std::atomic<float> zoom { defaultZoom };
    bool openGLEnabled = true;
    std::unique_ptr<KeyFollowMidiReceiver> keyFollowReceiver;
    bool applyingZoom = false;
    RumblixAudioProcessor* processor = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RumblixAudioProcessorEditor)
};

/** The "foregroundColor" of a "BLOB_CONFIG" tree's "ENVIRONMENT", read as hexadecimal
    ARGB; transparent black when the child or the property is missing. */
juce::Colour getBlobForegroundColour (juce::ValueTree blob);

/** The "backgroundColor" of a "BLOB_CONFIG" tree's "ENVIRONMENT", as above. */
juce::Colour getBlobBackgroundColour (juce::ValueTree blob);
