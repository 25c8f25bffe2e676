#include "RumblixAudioProcessorEditor.h"

#include "engine/processor/SettingsManager.h"
#include "engine/processor/SynthManager.h"
#include "library/PresetManager.h"
#include "shared/identifiers/BlobIDs.h"
#include "shared/identifiers/SettingsIDs.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/browser/SaveAsDialog.h"
#include "ui/foundation/TextFieldFocus.h"
#include "ui/main/HelpComponent.h"
#include "ui/main/MacroPanel.h"
#include "ui/main/MainWindow.h"
#include "ui/main/macros/MacroDot.h"

#include <cmath>

namespace
{
juce::SpinLock sharedLookAndFeelLock;
std::weak_ptr<orv::LookAndFeel> sharedLookAndFeelReference;

bool hasExactly (const juce::KeyPress& key, int modifierFlags)
{
    return key.getModifiers().withoutMouseButtons() == juce::ModifierKeys (modifierFlags);
}

bool isKey (const juce::KeyPress& key, juce::juce_wchar character)
{
    return juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key.getKeyCode()) == character;
}

juce::Colour environmentColour (const juce::ValueTree& blob, const juce::Identifier& property)
{
    const auto text = blob.getChildWithName (BlobIDs::ENVIRONMENT).getProperty (property).toString();
    return juce::Colour ((juce::uint32) text.getHexValue32());
}
} // namespace

RumblixAudioProcessorEditor::RumblixAudioProcessorEditor (RumblixAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner), WidgetHost (owner), processor (&owner)
{
    lookAndFeel = acquireSharedLookAndFeel();
    keyFollowReceiver = std::make_unique<KeyFollowMidiReceiver> (owner.getSynthManager().getKeyFollow());
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    setLookAndFeel (lookAndFeel.get());

    const auto& settings = owner.getSettingsManager().state;
    openGLEnabled = ! (bool) settings.getProperty (SettingsIDs::disableOpenGL, false);
    if (openGLEnabled)
        contextManager = std::make_unique<OpenGLUtil::ContextManager>();

    mainWindow = std::make_unique<MainWindow> (*this);
    if (contextManager != nullptr)
        contextManager->attachTo (*mainWindow);
    mainWindow->allocateAndInitChildComponents();
    mainWindow->setVisible (true);
    addAndMakeVisible (*mainWindow);
    if (contextManager != nullptr)
        contextManager->startThreadedRendering (16);

    setOpaque (true);
    setWantsKeyboardFocus (true);

    const auto stored = (float) (double) settings.getProperty (SettingsIDs::interfaceZoom, (double) defaultZoom);
    int userAreaHeight = 0;
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        userAreaHeight = display->userArea.getHeight();
    setZoomAndSize (openingZoom (stored, userAreaHeight, juce::PluginHostType().isLogic()));

    // The corner resizer stays invisible: the main window draws that corner. Limits and
    // the aspect ratio keep a corner resize inside the zoom range. (Set after the size:
    // the limits apply themselves to the current bounds.)
    setResizeLimits (juce::roundToInt (baseWidth * minZoom), juce::roundToInt (baseHeight * minZoom),
                     juce::roundToInt (baseWidth * maxZoom), juce::roundToInt (baseHeight * maxZoom));
    getConstrainer()->setFixedAspectRatio ((double) baseWidth / (double) baseHeight);
    setResizable (true, true);
    if (resizableCorner != nullptr)
        resizableCorner->setAlpha (0.0f);

    // The standalone window takes the native title bar when it is the only window.
    if (owner.wrapperType == juce::AudioProcessor::wrapperType_Standalone
        && juce::TopLevelWindow::getNumTopLevelWindows() == 1)
        if (auto* window = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (0)))
            window->setUsingNativeTitleBar (true);
}

RumblixAudioProcessorEditor::~RumblixAudioProcessorEditor()
{
    setLookAndFeel (nullptr);
    if (contextManager != nullptr)
        contextManager->stopRendering();
    mainWindow.reset();
    contextManager.reset();
    keyFollowReceiver.reset();

    // The last editor hands JUCE's default back before the shared instance goes.
    const juce::SpinLock::ScopedLockType lock (sharedLookAndFeelLock);
    if (lookAndFeel.use_count() == 1 && &juce::LookAndFeel::getDefaultLookAndFeel() == lookAndFeel.get())
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    lookAndFeel.reset();
}

std::shared_ptr<RumblixAudioProcessorEditor::SharedLookAndFeel> RumblixAudioProcessorEditor::acquireSharedLookAndFeel()
{
    const juce::SpinLock::ScopedLockType lock (sharedLookAndFeelLock);
    auto shared = sharedLookAndFeelReference.lock();
    if (shared == nullptr)
    {
        shared = std::make_shared<SharedLookAndFeel>();
        sharedLookAndFeelReference = shared;
    }
    return shared;
}

float RumblixAudioProcessorEditor::openingZoom (float storedZoom, int userAreaHeight, bool hostIsLogic) noexcept
{
    auto result = std::isfinite (storedZoom) && storedZoom > 0.0f ? storedZoom : defaultZoom;
    const int available = userAreaHeight - (hostIsLogic ? 100 : 40);
    if (userAreaHeight > 0 && available > 0 && (float) baseHeight * result > (float) available)
        result = (float) available / (float) baseHeight;
    return result;
}

void RumblixAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void RumblixAudioProcessorEditor::resized()
{
    // A resize from outside (the corner, a host) sets the zoom from the width; the
    // zoom's own resizes keep the exact zoom, so rounding never creeps into it. A width
    // that the current or the stored zoom gives (the settings page's zoom, a window
    // laying the editor out again) keeps that zoom as well.
    if (! applyingZoom)
    {
        const auto width = getWidth();
        const auto gives = [width] (float z)
        {
            const auto exact = (float) baseWidth * z;
            return width == (int) exact || width == juce::roundToInt (exact);
        };
        const auto stored = (float) (double) processor->getSettingsManager().state.getProperty (SettingsIDs::interfaceZoom,
                                                                                                (double) defaultZoom);
        if (! gives (zoom.load()))
            zoom = gives (stored) ? stored : (float) width / (float) baseWidth;
    }

    storeZoom();
    const auto scale = zoom.load();
    mainWindow->setTransform (juce::AffineTransform::scale (scale, scale));
}

bool RumblixAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    // A key the text field left unused (a capital, Return, Ctrl "=") is still typing, and
    // so is any key while a dialog asks for a name, wherever the focus is.
    if (guihelpers::isTypingIn (*this))
        return false;

    if (hasExactly (key, juce::ModifierKeys::commandModifier))
    {
        if (isKey (key, '='))
        {
            setZoomAndSize (juce::jmin (zoom.load() + zoomStep, maxZoom));
            return true;
        }
        if (isKey (key, '-'))
        {
            setZoomAndSize (juce::jmax (zoom.load() - zoomStep, minZoom));
            return true;
        }
    }

    // Both shortcuts leave the key to others as well.
    if (hasExactly (key, juce::ModifierKeys::shiftModifier))
    {
        if (isKey (key, 'n'))
            processor->getPresetManager().loadDefaultPreset();
        else if (isKey (key, 's'))
            mainWindow->showDialog (mainWindow->getSaveAsDialog());
    }

    return false;
}

void RumblixAudioProcessorEditor::setZoomAndSize (float newZoom)
{
    zoom = newZoom;
    const juce::ScopedValueSetter<bool> applying (applyingZoom, true);
    setSize (juce::roundToInt ((float) baseWidth * newZoom), juce::roundToInt ((float) baseHeight * newZoom));
    storeZoom();
}

void RumblixAudioProcessorEditor::storeZoom()
{
    // Four decimals keep float noise out of the settings file. ValueTree::setProperty
    // tells its listeners only about a real change.
    const auto stored = std::round ((double) zoom.load() * 10000.0) / 10000.0;
    processor->getSettingsManager().state.setProperty (SettingsIDs::interfaceZoom, stored, nullptr);
}

void RumblixAudioProcessorEditor::showHelpTip (const juce::String& text)
{
    getMainWindow().showHelpTip (text);
}

void RumblixAudioProcessorEditor::showNote (const juce::String& text)
{
    if (auto* strip = getMainWindow().getHelpComponent())
        strip->showNote (text);
}

void RumblixAudioProcessorEditor::hideHelpTip()
{
    HelpComponent::hideHelpTip (getMainWindow().getHelpComponent());
}

juce::Component& RumblixAudioProcessorEditor::getPopupLayer() noexcept
{
    return getMainWindow();
}

std::unique_ptr<MacroBadge> RumblixAudioProcessorEditor::createMacroBadge (const juce::String& parameterID)
{
    return std::make_unique<MacroDot> (*this, parameterID);
}

juce::Colour RumblixAudioProcessorEditor::getMacroHighlightColour()
{
    auto& window = getMainWindow();
    if (window.macroPanel != nullptr)
        return getBlobForegroundColour (window.macroPanel->getBlobConfig());
    return ThemePalette::blobForeground;
}

MacroDropTargetPainter& RumblixAudioProcessorEditor::getMacroDropTargetPainter() noexcept
{
    return getMainWindow().getDropTargetPainter();
}

juce::Colour getBlobForegroundColour (juce::ValueTree blob)
{
    return environmentColour (blob, BlobIDs::foregroundColor);
}

juce::Colour getBlobBackgroundColour (juce::ValueTree blob)
{
    return environmentColour (blob, BlobIDs::backgroundColor);
}
