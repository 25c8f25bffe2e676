#include "MissingSampleDialog.h"

#include "BinaryData.h"
#include "engine/processor/FileManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/files/SafePaths.h"
#include "library/SampleManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/Drawable.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/foundation/RoundedButton.h"

#include <cmath>

namespace
{
juce::Rectangle<float> takeLine (juce::Rectangle<float>& area, const juce::Font& font)
{
    return area.removeFromTop (juce::jmin (area.getHeight(), font.getHeight()));
}

void setUpButton (orv::RoundedButton& button, int style, juce::Colour colour, const char* svg, int svgSize)
{
    button.style = style;
    button.mainColour = colour;
    button.pill = true;
    if (auto drawable = orv::Drawable::fromData (svg, (size_t) svgSize))
        button.setIcon (drawable->get(), 1); // the button keeps its own copy
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

/** The name between typographic quotes, as the panel's lines show it. */
juce::String quoted (const juce::String& name)
{
    return juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9c")) + name + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9d"));
}

/** A tag names exactly one folder inside "Samples": no separators, not "." or "..". */
bool isSingleFolderName (const juce::String& tag)
{
    return tag.isNotEmpty() && ! tag.containsAnyOf ("/\\") && tag != "." && tag != ".."
           && tag == tag.trim();
}
} // namespace

MissingSampleDialog::MissingSampleDialog (RumblixAudioProcessorEditor& owner) : editor (owner)
{
    relinkButton = std::make_unique<orv::RoundedButton> (editor, "Relink");
    setUpButton (*relinkButton, 0, ThemePalette::samplerSpectrum, BinaryData::glass_search_icon_svg,
                 BinaryData::glass_search_icon_svgSize);
    relinkButton->onClick = [this] { chooseRelinkFile(); };
    addAndMakeVisible (*relinkButton);

    forgetButton = std::make_unique<orv::RoundedButton> (editor, "Forget");
    setUpButton (*forgetButton, 1, ThemePalette::outline, BinaryData::trash_delete_icon_svg,
                 BinaryData::trash_delete_icon_svgSize);
    forgetButton->onClick = [this] { forgetSample(); };
    addAndMakeVisible (*forgetButton);

    icon = orv::Drawable::fromData (BinaryData::sample_missing_icon_svg, (size_t) BinaryData::sample_missing_icon_svgSize);
    if (icon != nullptr)
        icon->setColour (ThemePalette::alertRed);

    launchChooser = [safe = juce::Component::SafePointer<MissingSampleDialog> (this)] (juce::FileChooser& chooser, int flags)
    {
        chooser.launchAsync (flags,
                             [safe] (const juce::FileChooser& done)
                             {
                                 if (safe != nullptr)
                                     safe->relinkChosenFile (done.getResult());
                             });
    };
}

MissingSampleDialog::~MissingSampleDialog() = default;

void MissingSampleDialog::setMissingSample (const orv::SampleDescriptor& row, const juce::String& presetsName)
{
    missingSample = row;
    nameInPreset = presetsName;
    relinkButton->setEnabled (isInLibrary());
    repaint();
}

juce::String MissingSampleDialog::getMissingFileName() const
{
    const auto name = SafePaths::lastPathComponent (missingSample.local_path);
    return name.isNotEmpty() ? name : nameInPreset;
}

juce::String MissingSampleDialog::getTitleText() const
{
    const auto name = getMissingFileName();
    return name.isNotEmpty() ? "Missing sample: " + quoted (name) : juce::String ("Missing sample");
}

juce::String MissingSampleDialog::getHintText() const
{
    const auto name = getMissingFileName();
    if (isInLibrary())
        return "Drop " + quoted (name) + " here to relink the file.";
    return (name.isNotEmpty() ? quoted (name) : juce::String ("The sample")) + " is not in this library.";
}

void MissingSampleDialog::paint (juce::Graphics& g)
{
    const auto title = getTitleText();
    const auto hint = getHintText();

    const auto w = (float) getWidth();
    const auto top = ((float) getHeight() - (float) blockHeight) / 2.0f;

    if (icon != nullptr)
        icon->drawWithin (g, { (w - 28.0f) / 2.0f, top, 28.0f, 28.0f }, juce::RectanglePlacement::centred, 1.0f);

    auto text = juce::Rectangle<float> (0.0f, top + 28.0f + 15.0f, w, 95.0f);

    const auto titleFont = orv::LookAndFeel::getFont (orv::LookAndFeel::heading);
    g.setColour (ThemePalette::alertRed);
    g.setFont (titleFont);
    g.drawText (title, takeLine (text, titleFont), juce::Justification::centred, false);

    text.removeFromTop (juce::jmin (text.getHeight(), 10.0f));

    const auto hintFont = juce::Font (orv::LookAndFeel::getBookTypeface()).withHeight (15.0f);
    g.setColour (ThemePalette::textSecondary);
    g.setFont (hintFont);
    g.drawText (hint, takeLine (text, hintFont), juce::Justification::centred, false);
}

void MissingSampleDialog::resized()
{
    const auto x0 = ((float) getWidth() - (float) rowWidth) / 2.0f;
    const auto y0 = ((float) getHeight() - (float) blockHeight) / 2.0f + 110.0f;

    const auto relinkWidth = juce::jmin ((float) rowWidth, relinkButton->getIdealWidth());
    relinkButton->setBounds ((int) std::round (x0), (int) std::round (y0), (int) std::round (relinkWidth), rowHeight);

    const auto forgetWidth = juce::jmin ((float) rowWidth - relinkWidth, forgetButton->getIdealWidth());
    forgetButton->setBounds ((int) std::round (x0 + (float) rowWidth - forgetWidth), (int) std::round (y0),
                             (int) std::round (forgetWidth), rowHeight);
}

juce::String MissingSampleDialog::getChooserTitle() const
{
    return "Find the file " + getMissingFileName() + " to relink";
}

juce::File MissingSampleDialog::getChooserStart() const
{
    return editor.getProcessor().getSampleManager().getSampleFile (missingSample);
}

void MissingSampleDialog::chooseRelinkFile()
{
    if (! isInLibrary())
        return; // no row that a chosen file could be given to

    // The previous chooser (and with it any callback it still holds) goes first.
    fileChooser.reset();
    fileChooser = std::make_unique<juce::FileChooser> (getChooserTitle(), getChooserStart(), "*.wav; *.aif; *.AIFF; *.mp3; *.aac; *.mp4", true);
    if (launchChooser)
        launchChooser (*fileChooser, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);
}

void MissingSampleDialog::relinkChosenFile (const juce::File& chosen)
{
    if (chosen.getFullPathName().isNotEmpty() && chosen.existsAsFile() && ! chosen.isDirectory())
        relinkSample (chosen);
}

void MissingSampleDialog::relinkSample (const juce::File& file)
{
    auto& processor = editor.getProcessor();
    auto& samples = processor.getSampleManager();
    auto* files = FileManager::getInstance();

    // A sample without uuid names no row (an update would touch every empty-uuid row).
    if (missingSample.uuid.isEmpty() || files == nullptr || files->samplesFolder == juce::File())
        return;

    const auto tag = missingSample.primaryTag;
    const auto library = files->samplesFolder;
    if (! isSingleFolderName (tag))
        return;
    const auto folder = library.getChildFile (tag);
    if (! folder.isAChildOf (library))
        return;

    // Only a file the library can play; the reason of a refusal is not shown here.
    if (samples.readSampleFile (file) == nullptr)
        return;

    // A file already at its place is used as it is; anything else is copied in, under a
    // new name when the folder holds another file of that name.
    auto target = folder.getChildFile (file.getFileName());
    if (target != file || ! SafePaths::isInside (target, library))
        target = SampleManager::copyIntoFolder (file, folder);
    if (target == juce::File())
        return;

    auto relinked = missingSample;
    relinked.local_path = "/" + tag + "/" + target.getFileName();
    // The row now names the library's copy: an original path would keep it missing.
    relinked.original_path = {};
    missingSample = relinked;

    // The sound keeps the root note it holds for this sample (set in the preset, say),
    // not the one detected when the sample was imported.
    auto& synth = processor.getSynthManager();
    int rootNote = -1;
    {
        const juce::ScopedLock lock (synth.stateLock);
        const auto held = synth.state.getChildWithName ("Sample");
        if (held["uuid"].toString() == relinked.uuid && held.hasProperty ("note"))
            rootNote = (int) held["note"];
    }
    if (! juce::isPositiveAndBelow (rootNote, 128))
        rootNote = -1;

    samples.updateSample (relinked);
    synth.loadSampleByUuid (relinked.uuid, rootNote, false);
    if (rootNote >= 0 && samples.currentSample != nullptr && samples.currentSample->descriptor.uuid == relinked.uuid)
        synth.setSampleRootNote (rootNote % 12, rootNote / 12 - 1); // the sound's state names it too
}

void MissingSampleDialog::forgetSample()
{
    // A record without uuid names no row: only the sampler is cleared.
    const auto forgotten = missingSample;
    auto& processor = editor.getProcessor();
    if (forgotten.uuid.isNotEmpty())
    {
        // The file goes only when it is the library's own copy: never a user's original.
        processor.getSampleManager().deleteSample (forgotten, forgotten.original_path.isEmpty());
    }
    processor.getSynthManager().clearSample();
}
