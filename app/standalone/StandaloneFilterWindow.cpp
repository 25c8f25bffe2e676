/*
 * Hosts the instrument's editor in a desktop window and links computer keys, menus, saved settings
 * and the plug-in holder. The holder owns the processor, so it is built before the content that
 * shows the editor and goes after it, both in the destructor and in a reset. Size travels
 * outwards: the editor resizes, the content follows, and the window fits itself to the content.
 * Key events become queued notes, and keysPressed records which of them still need a note-off. The
 * stored position is the frame's corner, which is converted to and from the window's own position
 * whenever the frame is known.
 */
#include "StandaloneFilterWindow.h"

#include "StandaloneSettingsFile.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/TextFieldFocus.h"

namespace
{
const juce::String windowXKey { StandaloneSettingsFile::windowXKey };
const juce::String windowYKey { StandaloneSettingsFile::windowYKey };
// Stands for "nothing stored". If either coordinate reads as -100, the constructor takes both as
// missing and centres the window.
constexpr int absentPosition = -100;

/** Where the window lies inside its frame; nothing while the frame is unknown. */
juce::Point<int> frameCorner (const juce::ComponentPeer::OptionalBorderSize& frame)
{
    return frame ? juce::Point<int> ((*frame).getLeft(), (*frame).getTop()) : juce::Point<int>();
}
} // namespace

// Builds in dependency order: holder, menu bar, content, position, keys, commands. The content's
// constructor reads the holder and its processor, and the placement needs the size that the
// content gives the window.
StandaloneFilterWindow::StandaloneFilterWindow (const juce::String& title, juce::Colour backgroundColour,
                                                juce::PropertySet* settings, bool takeOwnershipOfSettings,
                                                const juce::String& preferredDefaultDeviceName,
                                                const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                                                const juce::Array<PluginInOuts>& constrainToConfiguration,
                                                bool autoOpenMidiDevices)
    : juce::DocumentWindow (title, backgroundColour, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
{
    // The false keeps the buttons on the right, clear of the options button that resized() puts at
    // the left.
    setTitleBarButtonsRequired (juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);
    isKeyDown = [] (const juce::KeyPress& key) { return key.isCurrentlyDown(); };

    // Called on Component by name because the button is a child beside the content;
    // ResizableWindow's own version asserts in debug builds, as it expects setContentOwned.
    Component::addAndMakeVisible (optionsButton);
    optionsButton.addListener (this);
    optionsButton.setTriggeredOnMouseDown (true);

    pluginHolder = std::make_unique<StandalonePluginHolder> (settings, takeOwnershipOfSettings, preferredDefaultDeviceName,
                                                             preferredSetupOptions, constrainToConfiguration,
                                                             autoOpenMidiDevices);

    // The menu bar goes in before the content, so that sizing the window to its content
    // counts the bar and the editor keeps its size.
    setApplicationCommandManagerToWatch (&commandManager);
    setMenuBar (this);

    // The true makes the window take the content's size now and follow it later, which is how a
    // zoom change in the editor reaches the window.
    setContentOwned (new MainContentComponent (*this), true);
    setResizable (false, false);

    const auto* saved = pluginHolder->getSettings();
    const int x = saved != nullptr ? saved->getIntValue (windowXKey, absentPosition) : absentPosition;
    const int y = saved != nullptr ? saved->getIntValue (windowYKey, absentPosition) : absentPosition;
    const bool stored = x != absentPosition && y != absentPosition;
    if (stored)
        placeFrameCornerAt ({ x, y });
    else
        centreWithSize (getWidth(), getHeight());

    // Remembers the position before keepInside, so that the same shift can be applied to the
    // stored corner. With a stored corner of (1900, 50) and a move 300 pixels left,
    // frameCornerToShow becomes (1600, 50); without the shift, setVisible would put the window
    // back outside the display.
    const auto placed = getPosition();
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getBounds()))
        keepInside (display->userArea);
    if (stored)
        frameCornerToShow = juce::Point<int> (x, y) + (getPosition() - placed);

    // Filled from the top semitone down; an entry for a semitone replaces an older one.
    const juce::String characters (noteKeyCharacters);
    // Semitone 0 ends up last in the arrays, and keyStateChanged walks them from the back, so the
    // lowest note is looked at first.
    for (int semitone = characters.length() - 1; semitone >= 0; --semitone)
        setNoteKey (characters[semitone], semitone);

    octaveDownKey = juce::KeyPress ('v', juce::ModifierKeys(), 0);
    octaveUpKey = juce::KeyPress ('b', juce::ModifierKeys(), 0);
    setWantsKeyboardFocus (true);

    commandManager.registerAllCommandsForTarget (this);
    if (auto* application = juce::JUCEApplication::getInstance())
        commandManager.registerAllCommandsForTarget (application);
}

StandaloneFilterWindow::~StandaloneFilterWindow()
{
    // Has to run while the window still has its peer and the holder its settings. A window at
    // (104, 130) in a frame 4 wide at the left and 30 high at the top is stored as (100, 100).
    if (auto* settings = pluginHolder->getSettings())
    {
        // The window's own position lies inside the window manager's frame (below its
        // title bar); the frame's corner is what the next start places.
        const auto corner = getPosition() - frameCorner (getWindowManagerFrame());
        settings->setValue (windowXKey, corner.x);
        settings->setValue (windowYKey, corner.y);
    }

    // The window is the menu bar's model, so it detaches itself first. Playing stops before the
    // editor goes, and the content goes before the holder, because its destructor still reaches
    // the holder's mute value and the processor.
    setMenuBar (nullptr);
    pluginHolder->stopPlaying();
    clearContentComponent();
    pluginHolder = nullptr;
}

void StandaloneFilterWindow::keepInside (juce::Rectangle<int> area)
{
    // A known frame is used as it is, even when its borders are zero. The allowance stands in only
    // for an unknown frame under a native title bar; otherwise nothing is taken off.
    juce::BorderSize<int> frame;
    if (const auto known = getWindowManagerFrame())
        frame = *known;
    else if (isUsingNativeTitleBar())
        frame.setTop (titleBarAllowance);
    const auto usable = frame.subtractedFrom (area);

    // Only this editor type has a zoom to reduce. With another editor, or none, the window is just
    // moved.
    if (auto* editor = dynamic_cast<RumblixAudioProcessorEditor*> (getEditor()))
    {
        // The window adds its menu bar (and any border) to the editor's size; one pixel
        // spare keeps the rounding of the new size inside.
        using Editor = RumblixAudioProcessorEditor;
        // The tighter direction decides. For example, with 700 usable pixels in height and 24
        // taken by the menu bar, the height allows (700 - 24 - 1) / baseHeight, so 675 /
        // baseHeight.
        const auto fitting = juce::jmin (
            (float) (usable.getWidth() - (getWidth() - editor->getWidth()) - 1) / (float) Editor::baseWidth,
            (float) (usable.getHeight() - (getHeight() - editor->getHeight()) - 1) / (float) Editor::baseHeight);
        // Resized from outside, the editor takes its zoom from the new width.
        if (editor->getZoom() > fitting)
        {
            // The lower limit can leave the editor larger than the area; the placement below then
            // keeps the top-left corner visible. The new size reaches the window through the
            // content, so the getWidth() and getHeight() used there are already the reduced ones.
            const auto zoom = juce::jlimit (Editor::minZoom, Editor::maxZoom, fitting);
            editor->setSize (juce::roundToInt ((float) Editor::baseWidth * zoom),
                             juce::roundToInt ((float) Editor::baseHeight * zoom));
        }
    }

    // Whole inside when it fits; otherwise its top-left corner, so the title bar and the
    // menu stay in reach.
    setTopLeftPosition (juce::jmax (usable.getX(), juce::jmin (getX(), usable.getRight() - getWidth())),
                        juce::jmax (usable.getY(), juce::jmin (getY(), usable.getBottom() - getHeight())));
}

void StandaloneFilterWindow::placeFrameCornerAt (juce::Point<int> corner)
{
    // A window manager puts a new window's frame where the window system last had the
    // window, and JUCE places a window its frame's size above and left of its position
    // once the frame is known. The frame may become known during the move (JUCE asks
    // for it after each one): then the window moves once more, so that its position and
    // the window system's agree and every later move keeps the corner.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // For a corner of (100, 100) and an unknown frame, the first pass aims at (100, 100). If
        // the move reveals a frame of 4 and 30, the second aims at (104, 130). With an unchanged
        // frame the second pass finds the position right and does nothing.
        const auto wanted = corner + frameCorner (getWindowManagerFrame());
        if (getPosition() != wanted)
            setBoundsConstrained ({ wanted.x, wanted.y, getWidth(), getHeight() });
    }
}

void StandaloneFilterWindow::setVisible (bool shouldBeVisible)
{
    // The frame may have become known since the window was placed: placed again, it
    // shows with its frame's corner at the stored point.
    if (shouldBeVisible && frameCornerToShow)
    {
        placeFrameCornerAt (*frameCornerToShow);
        // Used once: hiding and showing the window later must not undo a move made by the user.
        frameCornerToShow.reset();
    }
    juce::DocumentWindow::setVisible (shouldBeVisible);
}

// An empty result means "not known yet", also while the window has no peer. Callers treat that
// differently from a known frame without borders.
juce::ComponentPeer::OptionalBorderSize StandaloneFilterWindow::getWindowManagerFrame() const
{
    if (frameSource)
        return frameSource();
    const auto* peer = getPeer();
    return peer != nullptr ? peer->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize();
}

void StandaloneFilterWindow::setNoteKey (juce::juce_wchar character, int semitone)
{
    // keyPresses and keyPressNotes are parallel arrays: an index means the same key in both, so
    // entries are removed and added in pairs.
    const auto existing = keyPressNotes.indexOf (semitone);
    if (existing >= 0)
    {
        keyPressNotes.remove (existing);
        keyPresses.remove (existing);
    }

    // No modifiers means exactly none: a letter held together with Shift or Ctrl does not count as
    // down, so shortcuts play no notes.
    keyPresses.add (juce::KeyPress ((int) character, juce::ModifierKeys(), 0));
    keyPressNotes.add (semitone);
}

juce::AudioProcessorEditor* StandaloneFilterWindow::getEditor() const noexcept
{
    // Null while there is no content, as in the middle of a reset, and when the content has no
    // editor.
    if (auto* content = dynamic_cast<MainContentComponent*> (getContentComponent()))
        return content->getEditor();
    return nullptr;
}

//==============================================================================
bool StandaloneFilterWindow::sendKeyboardNote (bool isNoteOn, int note)
{
    // The result tells the caller whether to update keysPressed. Without a processor it is false,
    // so a note that never started is not recorded as sounding.
    if (auto* processor = pluginHolder->getRumblixProcessor())
        return processor->getSynthManager().queueKeyboardNote (isNoteOn, note, isNoteOn ? keyboardVelocity : 0.0f);
    return false;
}

void StandaloneFilterWindow::releaseKeyboardNotes()
{
    // A bit is cleared only once its note-off is queued. Clearing it during the walk is fine,
    // since the next search starts one note higher.
    for (int note = keysPressed.findNextSetBit (0); note >= 0; note = keysPressed.findNextSetBit (note + 1))
        if (sendKeyboardNote (false, note))
            keysPressed.clearBit (note);
}

bool StandaloneFilterWindow::keyStateChanged (bool)
{
    // While a text field has the focus or a dialog asks for a name, letters are text: no
    // note or octave starts, but notes already sounding still end when their keys go up.
    const bool typing = guihelpers::isTypingIn (*this);

    const bool down = ! typing && isKeyDown (octaveDownKey);
    // The down key wins when both are held. At octave 0 or 9 a step beyond the range is still
    // reported as used, but it changes nothing and ends no notes.
    if (down || (! typing && isKeyDown (octaveUpKey)))
    {
        const int candidate = keyboardOctave + (down ? -1 : 1);
        if (candidate >= 0 && candidate <= 9)
        {
            // Notes of the old octave end here: their keys would otherwise look for
            // them in the new octave and leave them sounding.
            releaseKeyboardNotes();
            // A note key held across the step sounds again at the next key event, now in the new
            // octave: "s" ends as note 24 in octave 2 and starts as note 36 in octave 3.
            keyboardOctave = candidate;
        }
        return true;
    }

    bool used = false;
    for (int i = keyPresses.size(); --i >= 0;)
    {
        // Octave 2 gives notes 24 ("s") to 36 ("l"). The highest possible is 12 + 12 * 9 = 120,
        // inside the MIDI range of 0 to 127.
        const int note = keyPressNotes.getUnchecked (i) + 12 * keyboardOctave;

        if (isKeyDown (keyPresses.getReference (i)))
        {
            // The key is not reported as used here, so it stays available as text.
            if (typing)
                continue;
            used = true;
            // The bit blocks a second note-on while the key stays down, since every key event
            // checks all the keys again. A note-on that could not be queued leaves the bit clear
            // and is tried again.
            if (! keysPressed[note] && sendKeyboardNote (true, note))
                keysPressed.setBit (note);
        }
        else if (keysPressed[note])
        {
            // A note-off that cannot be queued now is tried again at the next key event.
            if (sendKeyboardNote (false, note))
                keysPressed.clearBit (note);
            used = true;
        }
    }

    return used;
}

bool StandaloneFilterWindow::keyPressed (const juce::KeyPress& key)
{
    // The editor's keys (zoom) also work while the window, not the editor, has the focus.
    if (auto* editor = getEditor(); editor != nullptr && ! editor->hasKeyboardFocus (true))
        return editor->keyPressed (key);
    return false;
}

void StandaloneFilterWindow::resized()
{
    juce::DocumentWindow::resized();
    // A native title bar reports height 0, and jmax turns the resulting -8 into an empty button. A
    // bar of 26 gives a height of 18.
    optionsButton.setBounds (8, 6, 60, juce::jmax (0, getTitleBarHeight() - 8));
}

void StandaloneFilterWindow::closeButtonPressed()
{
    // Saved while the processor surely exists; quit() only ends the message loop, and the window
    // is destroyed afterwards.
    pluginHolder->savePluginState();
    juce::JUCEApplicationBase::quit();
}

//==============================================================================
juce::StringArray StandaloneFilterWindow::getMenuBarNames()
{
    return { "Options" };
}

juce::PopupMenu StandaloneFilterWindow::getMenuForIndex (int topLevelMenuIndex, const juce::String&)
{
    juce::PopupMenu menu;
    if (topLevelMenuIndex == 0)
    {
        // Command items run through the command manager into perform(), which is why
        // menuItemSelected has nothing to do.
        menu.addCommandItem (&commandManager, showAudioSettingsCommand, "Audio & Midi Settings");
        menu.addCommandItem (&commandManager, resetCommand, "Reset Rumbla");
    }
    return menu;
}

void StandaloneFilterWindow::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.add (showAudioSettingsCommand);
    commands.add (resetCommand);
}

void StandaloneFilterWindow::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    switch (commandID)
    {
        case showAudioSettingsCommand:
            result.setInfo ("Audio & Midi Settings", "Shows the audio & midi settings", "Options", 0);
            break;
        case resetCommand:
            result.setInfo ("Reset", "Reset", "Options", 0);
            break;
        default:
            break;
    }
}

bool StandaloneFilterWindow::perform (const InvocationInfo& info)
{
    switch (info.commandID)
    {
        case showAudioSettingsCommand:
            pluginHolder->showAudioSettingsDialog();
            return true;
        case resetCommand:
            resetToDefaultState();
            return true;
        default:
            // False tells the command manager that this target did not handle the command.
            return false;
    }
}

//==============================================================================
juce::PopupMenu StandaloneFilterWindow::createOptionsMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (audioSettingsItem, "Audio/MIDI Settings...");
    menu.addSeparator();
    menu.addItem (saveStateItem, "Save current state...");
    menu.addItem (loadStateItem, "Load a saved state...");
    menu.addSeparator();
    menu.addItem (resetItem, "Reset to default state");
    return menu;
}

void StandaloneFilterWindow::buttonClicked (juce::Button*)
{
    // The menu returns at once and its callback runs later, when the window may be gone; the weak
    // reference is then null and the choice is dropped.
    juce::WeakReference<StandaloneFilterWindow> safeThis (this);
    createOptionsMenu().showMenuAsync (juce::PopupMenu::Options(), [safeThis] (int result) {
        if (safeThis != nullptr && result != 0)
            safeThis->handleMenuResult (result);
    });
}

void StandaloneFilterWindow::handleMenuResult (int result)
{
    switch (result)
    {
        case audioSettingsItem:
            pluginHolder->showAudioSettingsDialog();
            break;
        case saveStateItem:
            pluginHolder->askUserToSaveState();
            break;
        case loadStateItem:
            pluginHolder->askUserToLoadState();
            break;
        case resetItem:
            resetToDefaultState();
            break;
        default:
            break;
    }
}

// The order matters: audio stops before its processor goes, the editor is deleted while the
// processor can still be told, and the stored state is removed before the new processor is
// created. The keyboard octave is kept.
void StandaloneFilterWindow::resetToDefaultState()
{
    pluginHolder->stopPlaying();
    clearContentComponent();
    pluginHolder->deletePlugin();

    if (auto* settings = pluginHolder->getSettings())
        settings->removeValue (StandaloneSettingsFile::filterStateKey);

    // The held keys' notes went with the old processor.
    keysPressed.clear();

    pluginHolder->createPlugin();
    setContentOwned (new MainContentComponent (*this), true);
    pluginHolder->startPlaying();
}

//==============================================================================
StandaloneFilterWindow::MainContentComponent::MainContentComponent (StandaloneFilterWindow& filterWindow)
    : owner (filterWindow), notification (this)
{
    auto* processor = owner.getAudioProcessor();
    // Without a processor there is no editor and the content stays empty. A processor without an
    // editor of its own gets JUCE's generic parameter view.
    if (processor != nullptr)
        editor.reset (processor->hasEditor() ? processor->createEditorIfNeeded()
                                             : new juce::GenericAudioProcessorEditor (*processor));

    if (editor != nullptr)
    {
        editor->addComponentListener (this);
        const auto area = getSizeToContainEditor();
        setSize (area.getWidth(), area.getHeight() + (shouldShowNotification ? notificationHeight : 0));
        addAndMakeVisible (editor.get());
    }

    addChildComponent (notification);

    auto& holder = *owner.pluginHolder;
    if (holder.getProcessorHasPotentialFeedbackLoop())
    {
        holder.getMuteInputValue().addListener (this);
        // The first sizing above ran with the strip still off, so inputMutedChanged below sizes
        // again: an editor 600 high gives a content of 600, or 630 with the strip.
        shouldShowNotification = (bool) holder.getMuteInputValue().getValue();
    }

    inputMutedChanged (shouldShowNotification);
}

StandaloneFilterWindow::MainContentComponent::~MainContentComponent()
{
    // Runs even when the listener was never added, which JUCE accepts.
    owner.pluginHolder->getMuteInputValue().removeListener (this);

    if (editor != nullptr)
    {
        // Stops listening first, so that the teardown triggers no resizing. The processor must
        // drop its pointer to the active editor before the editor is deleted.
        editor->removeComponentListener (this);
        if (auto* processor = owner.getAudioProcessor())
            processor->editorBeingDeleted (editor.get());
        editor = nullptr;
    }
}

juce::Rectangle<int> StandaloneFilterWindow::MainContentComponent::getSizeToContainEditor() const
{
    // Measured in the content's coordinates, so an editor with a scaling transform counts at the
    // size it has on screen.
    if (editor != nullptr)
        return getLocalArea (editor.get(), editor->getLocalBounds());
    return {};
}

void StandaloneFilterWindow::MainContentComponent::inputMutedChanged (bool newInputMutedValue)
{
    shouldShowNotification = newInputMutedValue;
    notification.setVisible (shouldShowNotification);

    if (editor != nullptr)
    {
        const auto area = getSizeToContainEditor();
        setSize (area.getWidth(), area.getHeight() + (shouldShowNotification ? notificationHeight : 0));
    }
}

void StandaloneFilterWindow::MainContentComponent::resized()
{
    auto area = getLocalBounds();
    if (shouldShowNotification)
        notification.setBounds (area.removeFromTop (notificationHeight));

    if (editor != nullptr)
    {
        // Bounds are set before the editor's transform applies, so both position and size are
        // converted back. At scale 2 with the strip shown, an area of 800 x 600 at (0, 30) becomes
        // bounds of 400 x 300 at (0, 15), which appear exactly in that area.
        const auto position = area.getTopLeft().toFloat().transformedBy (editor->getTransform().inverted());
        const auto editorArea = editor->getLocalArea (this, area.toFloat()).withPosition (position).toNearestInt();
        editor->setBounds (editorArea);
    }
}

void StandaloneFilterWindow::MainContentComponent::valueChanged (juce::Value& value)
{
    inputMutedChanged ((bool) value.getValue());
}

void StandaloneFilterWindow::MainContentComponent::buttonClicked (juce::Button*)
{
    owner.pluginHolder->showAudioSettingsDialog();
}

void StandaloneFilterWindow::MainContentComponent::componentMovedOrResized (juce::Component&, bool, bool)
{
    // Setting the content's size calls resized(), which sets the editor's bounds again. The circle
    // ends there because JUCE sends no resize for unchanged bounds.
    if (editor != nullptr)
    {
        const auto area = getSizeToContainEditor();
        setSize (area.getWidth(), area.getHeight() + (shouldShowNotification ? notificationHeight : 0));
    }
}

//==============================================================================
StandaloneFilterWindow::MainContentComponent::NotificationArea::NotificationArea (juce::Button::Listener* settingsButtonListener)
    : notification ("notification", "Audio input is muted to avoid feedback loop")
{
    // Opaque promises that paint() covers every pixel, which its two fills do: one line at the
    // bottom and the rest above it.
    setOpaque (true);
    notification.setColour (juce::Label::textColourId, juce::Colours::black);
    settingsButton.addListener (settingsButtonListener);
    addAndMakeVisible (notification);
    addAndMakeVisible (settingsButton);
}

void StandaloneFilterWindow::MainContentComponent::NotificationArea::paint (juce::Graphics& g)
{
    auto area = getLocalBounds();
    g.setColour (juce::Colours::darkgoldenrod);
    g.fillRect (area.removeFromBottom (1));
    g.setColour (juce::Colours::lightgoldenrodyellow);
    g.fillRect (area);
}

void StandaloneFilterWindow::MainContentComponent::NotificationArea::resized()
{
    // In a strip 600 x 30 the margin leaves 590 x 20: the button takes 70 at the right and the
    // label the other 520.
    auto area = getLocalBounds().reduced (5);
    settingsButton.setBounds (area.removeFromRight (70));
    notification.setBounds (area);
}
