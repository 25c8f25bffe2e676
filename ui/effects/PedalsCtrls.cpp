/*
 * Builds the pedal panel and lets audio files be dropped on it as new impulses. A drop is filtered
 * by extension, opened as a test and copied into the impulses folder; then the pedals rescan, the
 * type box refreshes and the "type" parameter moves to the new entry. dropState drives the
 * overlay: dragging while files hover, copied for a short time after a success, noOverlay
 * otherwise.
 */
#include "PedalsCtrls.h"

#include "BinaryData.h"
#include "engine/effects/Pedals.h"
#include "engine/processor/FXManager.h"
#include "engine/processor/FileManager.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/files/SafePaths.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <algorithm>
#include <cmath>
#include <iostream>

// info is moved into the base first, so the members read moduleInfo. The type box receives the
// pedal module, which is null if the lookup finds none.
PedalsCtrls::PedalsCtrls (RumblixAudioProcessorEditor& e, ModuleInfo info, const bool& effectOn)
    : FXControls (e, std::move (info)),
      amountKnob (e, makeParamID (moduleInfo, "amount")),
      typeBox (e, makeParamID (moduleInfo, "type"), findPedalsModule (e, moduleInfo.moduleId)),
      animation (e)
{
    addAndMakeVisible (animation);
    fadingComps.push_back (&animation);

    amountKnob.setSizeStyle (2);
    amountKnob.setSize (ParamKnob::sizeForStyle (2).getWidth(), ParamKnob::sizeForStyle (2).getHeight());
    addAndMakeVisible (amountKnob);
    fadingComps.push_back (&amountKnob);

    typeBoxLook.setColour (juce::PopupMenu::highlightedTextColourId, ThemePalette::accent);
    typeBox.setLookAndFeel (&typeBoxLook);
    addAndMakeVisible (typeBox);
    fadingComps.push_back (&typeBox);

    dropIcon = orv::Drawable::fromData (BinaryData::plus_circle_thin_svg, BinaryData::plus_circle_thin_svgSize);
    doneIcon = orv::Drawable::fromData (BinaryData::check_circle_svg, BinaryData::check_circle_svgSize);
    for (auto* icon : { dropIcon.get(), doneIcon.get() })
        if (icon != nullptr)
            icon->setColour (ThemePalette::accent);

    // Comes last, once the animation, knob and box are all in fadingComps.
    setFadeNow (effectOn ? 0.0f : 1.0f, effectOn ? 1 : 0);
}

PedalsCtrls::~PedalsCtrls()
{
    // Detaches the look before the members are destroyed, since JUCE expects no component to be
    // using a look-and-feel when it dies.
    typeBox.setLookAndFeel (nullptr);
}

orv::Pedals* PedalsCtrls::findPedalsModule (WidgetHost& editor, const juce::String& moduleId)
{
    // Gives null both for an unknown ID and for a module of another type, so callers have to
    // check.
    return dynamic_cast<orv::Pedals*> (editor.getProcessor().getSynthManager().getGraph().getModule (moduleId));
}

bool PedalsCtrls::isAudioFile (const juce::String& path)
{
    // Judges by the name alone, ignoring case, so it is cheap enough for hovering: "Hall.WAV"
    // passes and "Hall.mp3" does not. The content is tested on the drop.
    const auto lower = path.toLowerCase();
    return lower.endsWith (".wav") || lower.endsWith (".aif") || lower.endsWith (".aiff") || lower.endsWith (".flac");
}

void PedalsCtrls::layoutControls()
{
    const int w = getWidth(), h = getHeight(), T = topAreaHeight;

    int widest = 0;
    for (int i = 0; i < typeBox.getNumItems(); ++i)
        widest = std::max (widest, static_cast<int> (std::ceil (typeBox.font.getStringWidthFloat (typeBox.getItemText (i)))));
    const int comboWidth = widest + 29;
    const int comboHeight = static_cast<int> (typeBox.font.getHeight()) + 16;

    // With h 300, topAreaHeight 160 and a box 30 px high, top is 128: the animation gets 98 px and
    // the box sits directly below it, down to 128.
    const int hc = std::min (h, T);
    const int top = hc - std::min (hc, 52) + 20;
    const int m = std::min (top, comboHeight);
    const int animationHeight = top - m;
    typeBox.setBounds ((w - comboWidth) / 2, animationHeight + (m - comboHeight) / 2, comboWidth, comboHeight);
    animation.setBounds (0, 0, w, animationHeight);

    dropArea = { 0, 0, w, std::max (T, 0) };

    // Continuing that example, rest is 140 and the gap 24, so the knob starts at 184 and is capped
    // at 108 px. If h is below T, r is 0 and the knob has no height.
    const int rest = std::min (h, h - T);
    const int r = std::max (rest, 0);
    const int gap = std::min (r, 24);
    const int kw = amountKnob.getWidth();
    amountKnob.setBounds ((std::max (w - 32, 0) - kw) / 2 + 16, h - rest + gap, kw, std::min (r - gap, 108));
}

juce::Rectangle<float> PedalsCtrls::getOverlayIconArea() const
{
    // A square of 45 % of the shorter side: a 224 x 160 drop area gives 72 px.
    const float s = 0.45f * static_cast<float> (std::min (dropArea.getWidth(), dropArea.getHeight()));
    return juce::Rectangle<float> (s, s).withCentre (dropArea.toFloat().getCentre());
}

void PedalsCtrls::paintOverChildren (juce::Graphics& g)
{
    if (dropState == noOverlay)
        return;
    // Runs after the children are painted, so the fill hides the animation and the type box
    // beneath the icon.
    g.setColour (ThemePalette::panelBackground);
    g.fillRect (dropArea);
    if (auto* icon = dropState == copied ? doneIcon.get() : dropIcon.get())
        icon->drawWithin (g, getOverlayIconArea(), juce::RectanglePlacement::centred, 1.0f);
}

bool PedalsCtrls::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One suitable file is enough to accept a mixed drag; filesDropped skips the rest.
    return std::any_of (files.begin(), files.end(), [] (const juce::String& f) { return isAudioFile (f); });
}

void PedalsCtrls::fileDragEnter (const juce::StringArray&, int, int)
{
    dropState = dragging;
    repaint();
}

void PedalsCtrls::fileDragExit (const juce::StringArray&)
{
    // Only the hover overlay is cleared; a copied mark stays until its timer ends it.
    if (dropState == dragging)
    {
        dropState = noOverlay;
        repaint();
    }
}

bool PedalsCtrls::isReadableAudio (const juce::File& file)
{
    // Only a regular file (not a pipe or device under an audio name) that a reader opens.
    if (! SafePaths::isRegularFile (file))
        return false;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // The reader is opened only as a test and closed again at once by the temporary unique_ptr.
    return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file)) != nullptr;
}

juce::File PedalsCtrls::copyIntoImpulses (const juce::File& source)
{
    const auto folder = FileManager::getImpulsesFolder();
    const auto name = source.getFileNameWithoutExtension();
    const auto ext = source.getFileExtension();
    auto destination = folder.getChildFile (name + ext);
    // Looks for a free name so that an existing impulse is not overwritten: with Hall.wav and
    // Hall_1.wav present, the copy becomes Hall_2.wav.
    for (int n = 1; destination.existsAsFile(); ++n)
        destination = folder.getChildFile (name + "_" + juce::String (n) + ext);

    juce::String problem;
    if (SafePaths::copyRegularFile (source, destination, SafePaths::maxCopyBytes, problem))
        return destination;

    std::cerr << "Pedals: could not copy " << source.getFullPathName() << " to " << destination.getFullPathName()
              << (problem.isNotEmpty() ? ": " + problem : juce::String()) << std::endl;
    // An empty File signals failure; filesDropped compares against it and tries the next file.
    return {};
}

void PedalsCtrls::filesDropped (const juce::StringArray& files, int, int)
{
    juce::File copiedFile;
    for (const auto& path : files)
    {
        // The absolute path test comes before the File is built, because JUCE asserts on relative
        // paths there.
        if (! isAudioFile (path) || ! juce::File::isAbsolutePath (path))
            continue;
        const juce::File file (path);
        if (! file.existsAsFile() || ! isReadableAudio (file))
            continue;
        copiedFile = copyIntoImpulses (file);
        // Stops at the first successful copy, so one drop adds at most one impulse.
        if (copiedFile != juce::File())
            break;
    }

    if (copiedFile != juce::File())
    {
        // Every slot's pedal takes the new list: a user choice then names the same file
        // wherever the pedal is moved.
        if (findPedalsModule (editor, moduleInfo.moduleId) != nullptr)
            editor.getProcessor().getFXManager().rescanPedalImpulses();
        // Comes after the rescan and before the entry lookup, so that the box and the search below
        // can include the new file.
        typeBox.refreshItems();

        if (auto* module = findPedalsModule (editor, moduleInfo.moduleId))
        {
            // Takes the name from the copy, not the source, so a renamed file is found as
            // "Hall_2".
            const auto k = copiedFile.getFileNameWithoutExtension();
            const auto entries = PedalsTypeComboBox::buildEntries (module);
            const auto entry = std::find_if (entries.begin(), entries.end(), [&] (const auto& e) { return e.second == k; });
            auto* choice = dynamic_cast<juce::AudioParameterChoice*> (
                editor.getProcessor().getParamManager().getParameter (makeParamID (moduleInfo, "type")));
            // An unchanged index is skipped, which spares the host an empty gesture.
            if (entry != entries.end() && choice != nullptr && choice->getIndex() != entry->first)
            {
                choice->beginChangeGesture();
                // The host takes a normalised value: index 2 of five choices becomes 0.5.
                choice->setValueNotifyingHost (choice->convertTo0to1 (static_cast<float> (entry->first)));
                choice->endChangeGesture();
            }
        }

        dropState = copied;
        // The panel may be deleted before the delay ends, so the callback holds a SafePointer. Its
        // state test leaves a drag that began in the meantime alone.
        juce::Component::SafePointer<PedalsCtrls> safe (this);
        juce::Timer::callAfterDelay (doneMarkMs, [safe] {
            if (safe != nullptr && safe->dropState == copied)
            {
                safe->dropState = noOverlay;
                safe->repaint();
            }
        });
    }
    else
        dropState = noOverlay;

    repaint();
}

void makePedalsControls (std::unique_ptr<FXControls>& panel, RumblixAudioProcessorEditor& editor, const ModuleInfo& info,
                         const bool& effectOn)
{
    // The new panel is fully built before the assignment destroys the old one.
    panel = std::make_unique<PedalsCtrls> (editor, info, effectOn);
}
