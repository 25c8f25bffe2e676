#pragma once

#include "StandalonePluginHolder.h"

#include <functional>
#include <optional>

/** The one main window of the desktop program: owns the plug-in holder, shows the
    processor's editor, carries the "Options" menu bar (two commands) and an options
    button, remembers its position ("windowX", "windowY": the top-left corner of the
    window manager's frame, where a window manager puts a new window) and turns the
    computer keyboard into a small note keyboard: "sedrfgyhujikl" are the semitones 0
    to 12 of the current octave (0 to 9, starting at 2), "v" and "b" step the octave
    down and up, notes play at velocity 0.7, and none starts while keys are text
    (guihelpers::isTypingIn). Keyboard notes are queued for the audio thread
    (SynthManager::queueKeyboardNote); nothing plays a note on the message thread.

    Message thread only.
*/
class StandaloneFilterWindow : public juce::DocumentWindow,
                               public juce::Button::Listener,
                               public juce::MenuBarModel,
                               public juce::ApplicationCommandTarget
{
public:
    using PluginInOuts = StandalonePluginHolder::PluginInOuts;

    /** Whether a key (with exactly its modifiers) is held; JUCE's KeyPress::isCurrentlyDown by default. */
    using KeyStatePredicate = std::function<bool (const juce::KeyPress&)>;

    enum CommandIDs
    {
        showAudioSettingsCommand = 1,
        resetCommand = 2
    };

    enum OptionsMenuItems
    {
        audioSettingsItem = 1,
        saveStateItem = 2,
        loadStateItem = 3,
        resetItem = 4
    };

    StandaloneFilterWindow (const juce::String& title, juce::Colour backgroundColour, juce::PropertySet* settings,
                            bool takeOwnershipOfSettings, const juce::String& preferredDefaultDeviceName = {},
                            const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions = nullptr,
                            const juce::Array<PluginInOuts>& constrainToConfiguration = {},
                            bool autoOpenMidiDevices = false);
    ~StandaloneFilterWindow() override;

    juce::AudioProcessor* getAudioProcessor() const noexcept { return pluginHolder->getProcessor(); }
    juce::AudioDeviceManager& getDeviceManager() const noexcept { return pluginHolder->getDeviceManager(); }
    virtual StandalonePluginHolder* getPluginHolder() { return pluginHolder.get(); }

    /** Replaces the processor by a freshly constructed one and forgets "filterState". */
    void resetToDefaultState();

    /** Keeps the whole window inside an area of the screen (a display's user area, less
        the window manager's frame): first a smaller zoom when the editor is too big for
        it, then a position inside it. The constructor does this for the display the
        window opens on, so a saved zoom or position never leaves it off-screen. */
    void keepInside (juce::Rectangle<int> area);

    /** Room left above a native title bar while the window manager has not told its frame. */
    static constexpr int titleBarAllowance = 40;

    // juce::Component
    bool keyStateChanged (bool isKeyDown) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override {}
    void focusLost (FocusChangeType) override {}
    void resized() override;
    void setVisible (bool shouldBeVisible) override;

    // juce::DocumentWindow
    void closeButtonPressed() override;

    // juce::MenuBarModel
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int, int) override {}

    // juce::ApplicationCommandTarget
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    // juce::Button::Listener
    void buttonClicked (juce::Button*) override;

    /** The options button's popup menu. */
    juce::PopupMenu createOptionsMenu() const;
    /** Runs the action of an options menu item; 0 (dismissed) does nothing. */
    void handleMenuResult (int result);

    /** Replaces the source of key states (tests). */
    void setKeyStatePredicate (KeyStatePredicate predicate) { isKeyDown = std::move (predicate); }

    /** The window manager's frame around the window; empty until it has told it. */
    using FrameSource = std::function<juce::ComponentPeer::OptionalBorderSize()>;
    /** Replaces where the frame is read from, the window's peer by default (tests). */
    void setFrameSource (FrameSource source) { frameSource = std::move (source); }
    juce::ComponentPeer::OptionalBorderSize getWindowManagerFrame() const;

    juce::ApplicationCommandManager& getCommandManager() noexcept { return commandManager; }
    const juce::BigInteger& getKeysPressed() const noexcept { return keysPressed; }
    int getKeyboardOctave() const noexcept { return keyboardOctave; }
    juce::AudioProcessorEditor* getEditor() const noexcept;
    juce::TextButton& getOptionsButton() noexcept { return optionsButton; }

    static constexpr float keyboardVelocity = 0.7f;
    static constexpr int startOctave = 2;
    static constexpr const char* noteKeyCharacters = "sedrfgyhujikl";

    class MainContentComponent;

protected:
    /** Hands a keyboard note to the audio thread; false when it could not be queued. */
    virtual bool sendKeyboardNote (bool isNoteOn, int note);

private:
    void setNoteKey (juce::juce_wchar character, int semitone);
    /** Moves the window so that its frame's top-left corner lies at the point. */
    void placeFrameCornerAt (juce::Point<int> corner);
    void releaseKeyboardNotes();

    std::unique_ptr<StandalonePluginHolder> pluginHolder;
    juce::ApplicationCommandManager commandManager;
    juce::BigInteger keysPressed;
    juce::Array<juce::KeyPress> keyPresses;
    juce::KeyPress octaveDownKey;
    juce::KeyPress octaveUpKey;
    juce::Array<int> keyPressNotes;
    int keyboardOctave = startOctave;
    juce::TextButton optionsButton { "Test" };
    KeyStatePredicate isKeyDown;
    FrameSource frameSource;
    /** The stored frame corner, until the window first shows. */
    std::optional<juce::Point<int>> frameCornerToShow;

    JUCE_DECLARE_WEAK_REFERENCEABLE (StandaloneFilterWindow)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneFilterWindow)
};

/** The window's content: the processor's editor, with a notification strip on top
    while the input is muted against feedback (never for this instrument, which has no
    input). Resizes itself with the editor. Message thread only. */
class StandaloneFilterWindow::MainContentComponent : public juce::Component,
                                                     private juce::Value::Listener,
                                                     private juce::Button::Listener,
                                                     private juce::ComponentListener
{
public:
    explicit MainContentComponent (StandaloneFilterWindow& filterWindow);
    ~MainContentComponent() override;

    void resized() override;
    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

    static constexpr int notificationHeight = 30;

    /** The strip shown above the editor while the input is muted. */
    class NotificationArea : public juce::Component
    {
    public:
        explicit NotificationArea (juce::Button::Listener* settingsButtonListener);

        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        juce::Label notification;
        juce::TextButton settingsButton { "Settings..." };
    };

private:
    void inputMutedChanged (bool newInputMutedValue);
    void valueChanged (juce::Value& value) override;
    void buttonClicked (juce::Button*) override;
    void componentMovedOrResized (juce::Component&, bool, bool) override;
    juce::Rectangle<int> getSizeToContainEditor() const;

    StandaloneFilterWindow& owner;
    NotificationArea notification;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool shouldShowNotification = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};
