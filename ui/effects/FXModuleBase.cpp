/*
 * Runs the frame around one effect: header, type-specific control panel and foot with return
 * amounts and add button. Adding, removing, replacing and reordering are only requested here,
 * through hooks that receive this frame; the owner carries them out. The on/off strip calls back
 * into the frame, which fades its contents and tells the effects manager. A drag goes through
 * mouseDown, mouseDrag and mouseUp, which share homeBounds, the place where the frame will land.
 * The replace menu pairs its item ids with replaceEntries, so both are always rebuilt together.
 */
#include "FXModuleBase.h"

#include "CompressorCtrls.h"
#include "CrusherCtrls.h"
#include "NoiseCtrls.h"
#include "PedalsCtrls.h"
#include "TapeDriveCtrls.h"
#include "TubeDistortionCtrls.h"
#include "WaveshaperCtrls.h"

#include "BinaryData.h"
#include "engine/processor/FXManager.h"
#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

namespace
{
RumblixAudioProcessor* processorOf (RumblixAudioProcessorEditor& editor)
{
    // Null when the editor belongs to another processor type; the callers check for it.
    return dynamic_cast<RumblixAudioProcessor*> (editor.getAudioProcessor());
}

std::unique_ptr<juce::Drawable> greyIcon (const char* data, int size)
{
    auto icon = juce::Drawable::createFromImageData (data, static_cast<size_t> (size));
    // Black is swapped for the secondary text colour. Data that cannot be parsed gives null, and
    // the callers then leave the button without an image.
    if (icon != nullptr)
        icon->replaceColour (juce::Colour (0xff000000), ThemePalette::textSecondary);
    return icon;
}

struct MenuIcon
{
    const char* displayName;
    const char* data;
    int size;
};

// Looked up by exact display name when the replace menu is filled. An effect without a row here
// gets no menu item, so a new effect needs its row.
const MenuIcon menuIcons[] = {
    { "Distortion", BinaryData::effect_distortion_icon_medium_svg, BinaryData::effect_distortion_icon_medium_svgSize },
    { "Tape", BinaryData::effect_tape_icon_medium_svg, BinaryData::effect_tape_icon_medium_svgSize },
    { "Crusher", BinaryData::effect_crusher_icon_medium_svg, BinaryData::effect_crusher_icon_medium_svgSize },
    { "Compressor", BinaryData::effect_compressor_icon_medium_svg, BinaryData::effect_compressor_icon_medium_svgSize },
    { "Waveshaper", BinaryData::effect_waveshaper_icon_medium_svg, BinaryData::effect_waveshaper_icon_medium_svgSize },
    { "Noise", BinaryData::effect_noise_icon_medium_svg, BinaryData::effect_noise_icon_medium_svgSize },
    { "Pedals", BinaryData::effect_vintage_icon_medium_svg, BinaryData::effect_vintage_icon_medium_svgSize },
};

// resized writes the same inset as 16 and 32 in its sums, so a change here has to be carried over
// there.
constexpr int cardInset = 16;
constexpr float cardCorner = 8.0f;
constexpr int headerHeight = 49;
constexpr int footerHeight = 40;
} // namespace

//==============================================================================
FXModuleBase::AnimationBackdrop::AnimationBackdrop() : opacity (*this)
{
    // Lets clicks and drags pass through to whatever lies behind the backdrop.
    setInterceptsMouseClicks (false, false);
}

void FXModuleBase::AnimationBackdrop::visibilityChanged()
{
    opacity.update();
}

void FXModuleBase::AnimationBackdrop::parentHierarchyChanged()
{
    opacity.update();
}

void FXModuleBase::AnimationBackdrop::paint (juce::Graphics& g)
{
    opacity.update();
    // Fills the whole bounds, which JUCE demands of a component as long as it is marked opaque.
    g.fillAll (ThemePalette::panelBackground);
}

//==============================================================================
FXModuleBase::FXModuleBase (RumblixAudioProcessorEditor& e, ModuleInfo info, bool shouldAnimateIn,
                            std::function<ModuleList*()> getModulesHook,
                            std::function<void (FXModuleBase*, ModuleInfo)> onReplaceHook,
                            std::function<bool (FXModuleBase*, FXModuleBase*)> onMoveToHook,
                            std::function<void()> onDragEndedHook, std::function<void (FXModuleBase*)> onAddAfterHook,
                            std::function<void (FXModuleBase*)> onRemoveHook,
                            std::function<void (FXModuleBase*)> onDraggingHook)
    : InnerPanel (e, info.displayName, ThemePalette::accent, false),
      moduleInfo (std::move (info)),
      getModules (std::move (getModulesHook)),
      onMoveTo (std::move (onMoveToHook)),
      onDragEnded (std::move (onDragEndedHook)),
      onAddAfter (std::move (onAddAfterHook)),
      onRemove (std::move (onRemoveHook)),
      onDragging (std::move (onDraggingHook)),
      animateIn (shouldAnimateIn),
      grabButton (e, "Grab Module"),
      removeButton (e, "Remove Module"),
      dryWetControls (e, moduleInfo.getSharedModuleID()),
      addButton (e, "Add Module"),
      onReplace (std::move (onReplaceHook))
{
    // The constructor's info argument has been moved into moduleInfo by now, so the member is the
    // one to read from here on.
    onOffStrip = std::make_unique<ModuleOnParamComponent> (e, moduleInfo);
    onOffStrip->addListener (this);
    addAndMakeVisible (*onOffStrip);

    // Makes the frame's own mouse handlers receive the button's events, which is how a press on
    // the grab icon starts a drag of the whole frame.
    grabButton.addMouseListener (this, true);
    grabButton.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    grabButton.setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0x00ffffff));
    if (auto icon = greyIcon (BinaryData::grabdotsicon_svg, BinaryData::grabdotsicon_svgSize))
        grabButton.setImages (icon.get());
    grabButton.setEdgeIndent (4);
    grabButton.helpText = "Click and drag on this icon to reorder effects";
    grabButton.setTooltip ("Move FX");
    addAndMakeVisible (grabButton);

    removeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    if (auto icon = greyIcon (BinaryData::closexicon_svg, BinaryData::closexicon_svgSize))
        removeButton.setImages (icon.get());
    removeButton.setEdgeIndent (5);
    removeButton.onClick = [this] {
        if (onRemove)
            onRemove (this);
    };
    removeButton.helpText = "Remove this effect";
    removeButton.setTooltip ("Remove FX");
    addAndMakeVisible (removeButton);

    dryWetControls.synthControl.helpText = "Sets the return amount of the Synth from this effect";
    dryWetControls.sampleControl.helpText = "Sets the return amount of the Sampler from this effect";
    addAndMakeVisible (dryWetControls);

    addButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    if (auto icon = greyIcon (BinaryData::plusicon_svg, BinaryData::plusicon_svgSize))
        addButton.setImages (icon.get());
    addButton.setEdgeIndent (5);
    addButton.onClick = [this] {
        if (onAddAfter)
            onAddAfter (this);
    };
    addButton.helpText = "Adds another new effect";
    addButton.setTooltip ("Insert FX");
    addAndMakeVisible (addButton);

    // Only the icon and the hover disc show: no button body behind them.
    for (auto* button : { &grabButton, &removeButton, &addButton })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00ffffff));
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00ffffff));
    }

    addAndMakeVisible (backdrop);

    // Has to follow the creation of onOffStrip, whose parameter decides whether the new panel
    // starts lit or grey.
    createControls();

    // A missing on/off parameter counts as off. Fade amount 0 with direction 1 is the lit state,
    // amount 1 with direction 0 the grey one.
    const bool on = onOffStrip->onParam != nullptr && onOffStrip->onParam->getValue() != 0.0f;
    dryWetControls.setFadeNow (on ? 0.0f : 1.0f, on ? 1 : 0);

    menuLook.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0x00000000));
    menuLook.setColour (juce::PopupMenu::highlightedTextColourId, ThemePalette::accent);
    replaceMenu.setLookAndFeel (&menuLook);
}

FXModuleBase::~FXModuleBase()
{
    stopTimer();
    // Detaches the menu from menuLook, which belongs to this frame and goes away with it. Likewise
    // the strip must not keep this frame as a listener.
    replaceMenu.setLookAndFeel (nullptr);
    if (onOffStrip != nullptr)
        onOffStrip->removeListener (this);
}

// Chooses the control panel by type name, not display name. Four types are built directly and
// three through builder functions that fill the pointer passed to them; an unknown type returns
// null.
std::unique_ptr<FXControls> FXModuleBase::makeControls (RumblixAudioProcessorEditor& e, const ModuleInfo& info,
                                                        const bool& effectOn)
{
    using Builder = void (*) (std::unique_ptr<FXControls>&, RumblixAudioProcessorEditor&, const ModuleInfo&, const bool&);
    const auto& type = info.typeName;
    std::unique_ptr<FXControls> panel;
    if (type == "TubeDistortion")
        panel = std::make_unique<TubeDistortionCtrls> (e, info, effectOn);
    else if (type == "TapeDrive")
        panel = std::make_unique<TapeDriveCtrls> (e, info, effectOn);
    else if (type == "Crusher")
        panel = std::make_unique<CrusherCtrls> (e, info, effectOn);
    else if (type == "Compressor")
        panel = std::make_unique<CompressorCtrls> (e, info, effectOn);
    else
    {
        const std::pair<const char*, Builder> builders[] = { { "Waveshaper", makeWaveshaperControls },
                                                             { "Noise", makeNoiseControls },
                                                             { "Pedals", makePedalsControls } };
        for (const auto& [name, build] : builders)
            if (type == name)
                build (panel, e, info, effectOn);
    }
    return panel;
}

void FXModuleBase::createControls()
{
    const bool effectOn = onOffStrip != nullptr && onOffStrip->onParam != nullptr && onOffStrip->onParam->getValue() != 0.0f;
    auto panel = makeControls (editor, moduleInfo, effectOn);
    // An unknown type leaves through here before anything is touched, so a panel that is already
    // shown stays in place.
    if (panel == nullptr)
        return;

    // The old panel leaves the child list before the assignment below deletes it.
    if (controls != nullptr)
        removeChildComponent (controls.get());
    controls = std::move (panel);
    addAndMakeVisible (*controls);
    // The header buttons fade with the control panel. The list belongs to the panel, so each new
    // panel has to be given them again.
    controls->fadingComps.push_back (&grabButton);
    controls->fadingComps.push_back (&removeButton);
    controls->setFadeNow (effectOn ? 0.0f : 1.0f, effectOn ? 1 : 0);
    repaint();
}

//==============================================================================
void FXModuleBase::startFades (bool on)
{
    if (controls != nullptr)
        controls->startFade (on ? 1 : 0);
    dryWetControls.startFade (on ? 1 : 0);
}

void FXModuleBase::moduleOnStateChanged (bool on)
{
    // The fades start even when there is no processor; the message and the slot update need one.
    startFades (on);
    if (auto* processor = processorOf (editor))
    {
        auto& fx = processor->getFXManager();
        fx.sendMessage (new orv::Message (MessageId::effectSwitched), orv::MessageBroadcaster::posted);
        fx.updateSlotModules();
    }
}

void FXModuleBase::fillReplaceMenu()
{
    // Items and entries are cleared together, since an id left over from an earlier fill could
    // point to the wrong effect.
    replaceMenu.clear();
    replaceEntries.clear();
    // A disabled item serves as the heading and cannot be chosen.
    replaceMenu.addItem (1, "Replace Effect", false, false);

    auto* processor = processorOf (editor);
    auto* group = processor != nullptr ? processor->getSynthManager().getGraph().findGroup ("fx0") : nullptr;
    if (group == nullptr)
        return;

    for (size_t p = 0; p < group->modules.size(); ++p)
    {
        const auto& module = group->modules[p];
        if (module == nullptr)
            continue;
        const auto& info = module->getInfo();
        // One entry per effect type, taken from its first instance.
        if (info.instanceNumber != 1)
            continue;
        if (info.typeName == "Upsample" || info.typeName == "Bypass" || info.typeName == "Downsample"
            || info.typeName == "SlotNode")
            continue;

        // The position in the group is the item id: the module at index 3 gets id 3, and a menu
        // result of 3 finds its info under replaceEntries[3]. Skipped modules leave holes in the
        // numbering.
        const int id = static_cast<int> (p);
        replaceEntries[id] = info;
        for (const auto& entry : menuIcons)
        {
            if (info.displayName != entry.displayName)
                continue;
            juce::PopupMenu::Item item (info.displayName);
            item.itemID = id;
            item.isEnabled = true;
            // Ticks the effect this frame holds now, compared by display name.
            item.isTicked = info.displayName == moduleInfo.displayName;
            item.image = juce::Drawable::createFromImageData (entry.data, static_cast<size_t> (entry.size));
            replaceMenu.addItem (std::move (item));
        }
    }
}

void FXModuleBase::handleReplaceResult (int result, const std::map<int, ModuleInfo>& entries)
{
    // JUCE reports 0 when the menu is dismissed without a choice.
    if (result <= 0 || ! onReplace || result > static_cast<int> (entries.size()))
        return;
    const auto found = entries.find (result);
    if (found != entries.end())
        onReplace (this, found->second);
}

void FXModuleBase::changeButtonClicked (bool)
{
    // Refilled on each click, so the items follow the current graph and the tick follows the
    // current effect.
    fillReplaceMenu();
    // Shifts the target 20 px right and 4 px down from the strip.
    auto area = onOffStrip->getScreenBounds().translated (20, 4);
    juce::Component::SafePointer<FXModuleBase> safeThis (this);
    // The menu is asynchronous, so the frame may be gone when the result arrives; the safe pointer
    // then turns the callback into a no-op. The entries are copied into the callback, so a later
    // refill cannot change what the ids mean. The screen area is set after the target component
    // because setting the component also sets an area.
    replaceMenu.showMenuAsync (juce::PopupMenu::Options()
                                   .withTargetComponent (onOffStrip.get())
                                   .withTargetScreenArea (area)
                                   .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards),
                               [safeThis, entries = replaceEntries] (int result) {
                                   if (safeThis != nullptr)
                                       safeThis->handleReplaceResult (result, entries);
                               });
}

//==============================================================================
void FXModuleBase::mouseDown (const juce::MouseEvent& e)
{
    if (! draggable)
        return;
    // Remembered before the dragger moves anything: this is where the frame returns if no swap
    // takes place.
    homeBounds = getBounds();
    dragger.startDraggingComponent (this, e);
    // Keeps the dragged frame above the neighbours it passes over.
    toFront (true);
    dragging = true;
    // The timer keeps calling onDragging while the pointer rests, when no drag events arrive.
    startTimer (dragTimerMs);
}

void FXModuleBase::timerCallback()
{
    if (onDragging)
        onDragging (this);
}

void FXModuleBase::mouseDrag (const juce::MouseEvent& e)
{
    if (! draggable)
        return;
    dragger.dragComponent (this, e, &constrainer);

    // Without a list the frame still follows the pointer, but no neighbour makes way.
    auto* modules = getModules ? getModules() : nullptr;
    if (modules == nullptr)
        return;
    auto& animator = juce::Desktop::getInstance().getAnimator();
    for (auto& other : *modules)
    {
        // A hidden frame is the gap of a removed effect: nothing to swap with.
        if (other == nullptr || other.get() == this || ! other->isVisible() || animator.isAnimating (other.get()))
            continue;
        // A swap needs half of this frame's width: at 300 px an overlap of 150 swaps and 149 does
        // not. The test for 0 matters for widths below 2, where half the width rounds down to 0.
        // Neighbours still gliding from an earlier swap were skipped above, so they cannot swap
        // straight back.
        const int overlap = other->getBounds().getIntersection (getBounds()).getWidth();
        if (overlap < getWidth() / 2 || overlap == 0)
            continue;
        const auto otherBounds = other->getBounds();
        // The neighbour glides into the place this frame left, and its old place becomes the new
        // home. With this frame's home at x = 0 and the neighbour at 300, the neighbour goes to 0
        // and homeBounds moves to 300.
        animator.animateComponent (other.get(), homeBounds, 1.0f, swapAnimationMs, false, 1.0, 1.0);
        if (onMoveTo)
            onMoveTo (this, other.get());
        homeBounds = otherBounds;
        // One swap per event; the hook may have reordered the list this loop is walking.
        break;
    }
}

void FXModuleBase::mouseUp (const juce::MouseEvent&)
{
    // Ignores a release that no drag came before, such as one on a frame that is not draggable.
    if (! dragging)
        return;
    dragging = false;
    // Snaps into the home place before the hook runs, so the owner finds the frame at its final
    // position.
    setBounds (homeBounds);
    if (onDragEnded)
        onDragEnded();
    stopTimer();
}

void FXModuleBase::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (dragging)
        mouseDrag (e);
    // The base class hands the wheel on to the parent, so a scrolling ancestor still gets it
    // during a drag.
    juce::Component::mouseWheelMove (e, wheel);
}

//==============================================================================
juce::Rectangle<int> FXModuleBase::getBandArea() const
{
    const int w = getWidth();
    const int h32 = juce::jmax (getHeight() - 2 * cardInset, 0);
    const int a = controls != nullptr ? controls->topAreaHeight : 0;
    // Header plus the panel's top area, limited to the card. At 300 by 400 with a top area of 120
    // this is x 16, y 16, 268 by 169; without controls only the 49 px header remains.
    return { cardInset, cardInset, juce::jmax (w - 2 * cardInset, 0), juce::jmin (h32, juce::jmin (h32, headerHeight) + a) };
}

void FXModuleBase::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int h32 = juce::jmax (h - 32, 0);

    // Demands the full width and height on screen at each edge, so a drag cannot push any part of
    // the frame outside its parent. The amounts are the frame's size and must follow each resize.
    constrainer.setMinimumOnscreenAmounts (h, w, h, w);

    // Header row: power and name on the left, close and grab buttons on the right.
    const int t = juce::jmin (h32, 11);
    const int r = juce::jmin (h32 - t, 25);
    const int y0 = 16 + t;
    juce::Rectangle<int> row (30, y0, juce::jmax (w - 60, 0), r);
    // The strip is as wide as the name needs plus 24 px, up to the whole row.
    const int l = juce::jmin (row.getWidth(), onOffStrip->nameButton->getPreferredWidth() + 24);
    onOffStrip->setBounds (row.removeFromLeft (l));
    // Cut from the right in order: close button, 6 px gap, grab button. In a narrow frame the
    // cells shrink, but the buttons keep 20 by 20 and stay centred on them.
    auto removeCell = row.removeFromRight (juce::jmin (20, row.getWidth()));
    removeButton.setSize (20, 20);
    removeButton.setCentrePosition (removeCell.getCentre());
    row.removeFromRight (juce::jmin (6, row.getWidth()));
    auto grabCell = row.removeFromRight (juce::jmin (20, row.getWidth()));
    grabButton.setSize (20, 20);
    grabButton.setCentrePosition (grabCell.getCentre());

    // Foot: return boxes on the left, plus button on the right.
    const int b = juce::jmin (h32, footerHeight);
    const int stripW = juce::jmax (w - 32, 16);
    // At 300 by 400, b is 40 and the bar covers x 24, y 352, 252 by 24. The lower limits of 16
    // keep width and height from going negative in a tiny frame.
    juce::Rectangle<int> bar (24, h32 - b + 24, stripW - 16, juce::jmax (b, 16) - 16);
    addButton.setBounds (bar.getRight() - juce::jmin (24, bar.getWidth()), bar.getY(), juce::jmin (24, bar.getWidth()),
                         bar.getHeight());
    // At most 184 - 16 = 168 px wide, which gives two boxes of 80 px with their 8 px gap.
    dryWetControls.setBounds (24, h32 - b + 24, juce::jmin (stripW, 184) - 16, juce::jmax (b, 16) - 16);

    if (controls != nullptr)
    {
        // The panel fills the space between header and foot: in a 400 px high frame it runs from y
        // = 65 to 344, exactly where the 40 px foot begins.
        const int cy = 16 + juce::jmin (headerHeight, juce::jmax (h32 - footerHeight, 0));
        controls->setBounds (16, cy, juce::jmax (w - 32, 0), (16 + juce::jmax (h32 - footerHeight, 0)) - cy);
        const int a = controls->topAreaHeight;
        const auto animationArea = juce::Rectangle<int> (controls->getX(), controls->getY(), controls->getWidth(),
                                                         juce::jmax (a, 0))
                                       .expanded (4);
        // The top area grows by 4 px on each side and is then cut to the band. At 300 by 400 with
        // a top area of 120, that leaves x 16, y 61, 268 by 124, so the backdrop reaches 4 px up
        // into the header.
        backdrop.setBounds (getBandArea().getIntersection (animationArea));
        // Sent behind its siblings, otherwise it would cover the controls and header buttons.
        backdrop.toBack();
    }
}

void FXModuleBase::paint (juce::Graphics& g)
{
    InnerPanel::paint (g);

    if (controls != nullptr)
    {
        const auto band = getBandArea().toFloat();
        juce::Path path;
        // Only the two upper corners are rounded; the lower edge is straight where the band meets
        // the rest of the card.
        path.addRoundedRectangle (band.getX(), band.getY(), band.getWidth(), band.getHeight(), cardCorner, cardCorner,
                                  true, true, false, false);
        g.setColour (ThemePalette::panelBackground);
        g.fillPath (path);
    }
}
