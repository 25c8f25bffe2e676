/*
 * Builds the blob editor's accordion of property rows, lays it out and paints it, and moves whole
 * blobs between the live tree, files and the current pack. The constructor creates the sections
 * and controls and keeps the tree; bindToTree must then run before the rows edit anything. From
 * there a control writes straight into the tree through its juce::Value, with no apply step.
 * resized decides which rows are visible and where their texts go, and paint draws labels and
 * slider values from the rectangles it stored. Loading and resetting copy into the existing tree,
 * so the bindings hold.
 */
#include "BlobControlLayout.h"

#include "BlobMixerColourSwatch.h"
#include "BlobMixerSwitch.h"
#include "BlobPresetBar.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "library/PresetManager.h"
#include "shared/identifiers/BlobIDs.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/visualisers/blob/BlobConfig.h"

namespace
{
const juce::Colour faintLine{0x1af1f1f1};
const juce::Colour buttonOutline{0x33f1f1f1};

// A name's place in this array sets its combo box ID, starting at 1, and that ID is what the tree
// stores: "None" is 1 and "Liquid Gold" is 18. Add new names at the end, since inserting or
// reordering would change what existing blobs select.
const char* const gradientNames[] = {"None",   "Black & White 1", "Black & White 2", "Black & White 3", "Coral",
                                     "Grove",  "Neon",            "Seafoam",         "Spacey",          "Sunset",
                                     "Concrete", "Grid",          "Crushed Metal",   "Bricks",          "Neptune",
                                     "tendo",  "Gold",            "Liquid Gold"};

juce::Font bookFont (float height)
{
    return juce::Font (orv::LookAndFeel::getBookTypefaceAlt()).withHeight (height);
}
// Fills a row with borrowed pointers. The control is owned by `controls`, and `value` points at a
// juce::Value inside that same control, so a row must not be used once its control is gone.
// `slider` is null for other kinds of row, which is how resized and paint know whether a number
// column is needed.
BlobControlLayout::Item makeRow (const juce::String& label, juce::Component* control, BlobMixer::Slider* slider, juce::Value* value,
                                 const juce::Identifier& childType, const juce::Identifier& property, int childIndex, bool isSwitch)
{
    BlobControlLayout::Item row;
    row.label = label;
    row.control = control;
    row.slider = slider;
    row.value = value;
    row.childType = childType;
    row.property = property;
    row.childIndex = childIndex;
    row.isSwitch = isSwitch;
    return row;
}
} // namespace

// Creates the rows in the order they appear on screen. The references returned by addSection stay
// valid while more sections are added, because the vector holds pointers to separately allocated
// sections.
BlobControlLayout::BlobControlLayout (RumblixAudioProcessorEditor& owner, const juce::ValueTree& blobTree)
    : saveButton (owner, "Save"),
      loadButton (owner, "Load"),
      resetButton (owner, "Reset to Loaded Pack"),
      saveToPackButton (owner, "Save to Loaded Pack"),
      editor (owner),
      tree (blobTree)
{
    using namespace BlobIDs;

    auto& material = addSection ("Blob Material", true);
    addColour (material, "Surface Colour", MATERIAL, surfaceColor, -1);
    {
        auto box = std::make_unique<juce::ComboBox> (juce::String());
        // IDs start at 1 because juce::ComboBox reserves 0 for "nothing selected".
        for (int id = 1; id <= (int) std::size (gradientNames); ++id)
            box->addItem (gradientNames[id - 1], id);
        box->setLookAndFeel (&comboLook);
        addChildComponent (*box);
        gradientBox = box.get();
        // Binding the selected ID rather than the text keeps the stored property independent of
        // the names shown.
        material.rows.push_back (makeRow ("Gradient", box.get(), nullptr, &box->getSelectedIdAsValue(), MATERIAL, surfaceGradient, -1, false));
        controls.push_back (std::move (box));
    }
    addSlider (material, "Transparency", MATERIAL, transparency, 0.0, 1.0, 2, -1);
    addSlider (material, "Roughness", MATERIAL, roughness, 0.0, 1.0, 2, -1);
    addSlider (material, "Metallic", MATERIAL, metallic, 0.0, 1.0, 2, -1);
    addSwitch (material, "Wireframe", MATERIAL, wireframe);

    auto& noise = addSection ("Blob Noise", false);
    addSlider (noise, "Distort", MACRO_NOISE, distort, 0.0, 1.5, 2, -1);
    addSlider (noise, "Audio Influence", MACRO_NOISE, distortAudioInfluence, 0.0, 1.5, 2, -1);
    addSlider (noise, "Frequency", MACRO_NOISE, frequency, 0.01, 5.0, 2, -1);
    addSlider (noise, "Speed", MACRO_NOISE, speed, 0.0, 3.0, 2, -1);
    addSlider (noise, "Pole Amount", MACRO_NOISE, poleAmount, 0.0, 1.0, 2, -1);

    auto& surface = addSection ("Blob Surface Noise", false);
    addSlider (surface, "Distort", SURFACE_NOISE, distort, 0.0, 8.0, 2, -1);
    addSlider (surface, "Audio Influence", SURFACE_NOISE, distortAudioInfluence, 0.0, 8.0, 2, -1);
    addSlider (surface, "Frequency", SURFACE_NOISE, frequency, 0.01, 5.0, 2, -1);
    addSlider (surface, "Waves", SURFACE_NOISE, numberOfWaves, 0.0, 20.0, 2, -1);
    addSwitch (surface, "Pitch Sets Waves", SURFACE_NOISE, pitchControlsNumberOfWaves);
    addSlider (surface, "Speed", SURFACE_NOISE, speed, 0.0, 3.0, 2, -1);
    addSlider (surface, "Pole Amount", SURFACE_NOISE, poleAmount, 0.0, 1.0, 2, -1);

    auto& geometry = addSection ("Blob Geometry", false);
    addSlider (geometry, "Segments", GEOMETRY, segments, 1.0, 512.0, 0, -1);
    addSwitch (geometry, "Shaded Distortion", GEOMETRY, fixNormals);

    // The three lights share property names and differ by their child index under LIGHTING: "Light
    // 2" edits child 1. Rows elsewhere pass -1, which means the property sits on the named node
    // itself.
    for (int n = 1; n <= 3; ++n)
    {
        auto& light = addSection ("Light " + juce::String (n), false);
        addColour (light, "Colour", LIGHTING, color, n - 1);
        addSlider (light, "Intensity", LIGHTING, intensity, 0.0, 5.0, 2, n - 1);
        addSlider (light, "Position X", LIGHTING, positionX, -10.0, 10.0, 1, n - 1);
        addSlider (light, "Position Y", LIGHTING, positionY, -10.0, 10.0, 1, n - 1);
        addSlider (light, "Position Z", LIGHTING, positionZ, -10.0, 10.0, 1, n - 1);
    }

    auto& environment = addSection ("Environment", false);
    addSlider (environment, "Ambient Light", ENVIRONMENT, ambientLighting, 0.0, 2.0, 2, -1);
    addSlider (environment, "Environment Light", ENVIRONMENT, lightMap, 0.0, 5.0, 2, -1);
    addColour (environment, "Background", ENVIRONMENT, backgroundColor, -1);
    addColour (environment, "Foreground (UI)", ENVIRONMENT, foregroundColor, -1);

    // Must follow the last addSection, because the index of the last section places the buttons at
    // the very end.
    buttonsAfterSection = (int) sections.size() - 1;

    saveButton.onClick = [this] { saveToChosenFile(); };
    loadButton.onClick = [this] { loadChosenFile(); };
    resetButton.onClick = [this] { resetToLoadedPack(); };
    saveToPackButton.onClick = [this] { saveToLoadedPack(); };

    for (auto* button : {&saveButton, &loadButton, &resetButton})
    {
        button->style = 1;
        button->mainColour = buttonOutline;
        button->pill = true;
        button->contentInsetX = button->contentInsetY = 0.0f;
    }
    saveToPackButton.style = 0;
    saveToPackButton.mainColour = ThemePalette::accent;
    saveToPackButton.alternateColour = juce::Colour (0xff000000);
    saveToPackButton.pill = true;
    saveToPackButton.contentInsetX = saveToPackButton.contentInsetY = 0.0f;

    for (auto* button : {&saveButton, &loadButton, &resetButton, &saveToPackButton})
        addAndMakeVisible (*button);

    // Comes last because a change of size runs resized, which needs the sections and the button
    // position. At the start, the open material section with 6 rows takes 44 + 4 + 180 + 8 = 236,
    // the seven closed ones 308, the buttons 156 and the bottom margin 16, so the height is 716.
    setSize (300, getContentHeight());
}

BlobControlLayout::~BlobControlLayout()
{
    // A JUCE component keeps a plain pointer to its look-and-feel, so the box lets go of comboLook
    // before either is destroyed.
    if (gradientBox != nullptr)
        gradientBox->setLookAndFeel (nullptr);

    // Destroys the controls in reverse order of creation. The rows' pointers dangle from here on,
    // so nothing may lay out or paint afterwards.
    while (! controls.empty())
        controls.pop_back();
}

BlobControlLayout::Section& BlobControlLayout::addSection (const juce::String& title, bool expanded)
{
    auto section = std::make_unique<Section>();
    section->header = std::make_unique<BlobMixer::SectionHeader>();
    auto& header = *section->header;
    header.title = title;
    header.expanded = expanded;
    header.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    header.setRepaintsOnMouseActivity (true);
    // The raw pointer stays valid after the move below: moving a unique_ptr into the vector, or
    // growing the vector, leaves the section itself at its address.
    header.onClick = [this, raw = section.get()] { toggleSection (*raw); };
    addAndMakeVisible (header);
    sections.push_back (std::move (section));
    return *sections.back();
}

// Adds a slider row with the given range. `decimals` goes to the slider, and paint asks it back to
// format the number. The control starts hidden, like those of the other row kinds, and resized
// shows it when its section is open.
void BlobControlLayout::addSlider (Section& section, const juce::String& label, const juce::Identifier& childType,
                                   const juce::Identifier& property, double min, double max, int decimals, int childIndex)
{
    auto slider = std::make_unique<BlobMixer::Slider> (editor, min, max, decimals);
    const auto rowIndex = section.rows.size();
    // The number beside the slider is painted by this component, so the slider has to ask for its
    // repaint. The row is looked up by index at each call because later push_backs may move the
    // rows in memory; a pointer to the row could dangle.
    slider->onVisualChange = [this, &section, rowIndex]
    {
        const auto area = section.rows[rowIndex].valueBounds.getIntersection (getLocalBounds());
        // The area is empty until the row has been laid out for the first time.
        if (! area.isEmpty())
            repaint (area);
    };
    addChildComponent (*slider);
    section.rows.push_back (makeRow (label, slider.get(), slider.get(), &slider->getValueObject(), childType, property, childIndex, false));
    controls.push_back (std::move (slider));
}

void BlobControlLayout::addSwitch (Section& section, const juce::String& label, const juce::Identifier& childType,
                                   const juce::Identifier& property)
{
    auto toggle = std::make_unique<BlobMixer::Switch> (&editor);
    addChildComponent (*toggle);
    // The switch flag makes resized give the control a fixed size instead of stretching it over
    // the column.
    section.rows.push_back (makeRow (label, toggle.get(), nullptr, &toggle->getToggleStateValue(), childType, property, -1, true));
    controls.push_back (std::move (toggle));
}

void BlobControlLayout::addColour (Section& section, const juce::String& label, const juce::Identifier& childType,
                                   const juce::Identifier& property, int childIndex)
{
    auto swatch = std::make_unique<BlobMixer::ColourSwatch>();
    swatch->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addChildComponent (*swatch);
    section.rows.push_back (makeRow (label, swatch.get(), nullptr, &swatch->colourValue, childType, property, childIndex, false));
    controls.push_back (std::move (swatch));
}

// Can be called again with another tree: the Value objects inside the controls are pointed at the
// new nodes, while the controls and rows stay as they are. `tree` is set as well, so that saving,
// loading and resetting act on the same data as the rows.
void BlobControlLayout::bindToTree (const juce::ValueTree& blobTree)
{
    tree = blobTree;

    for (auto& section : sections)
        for (auto& row : section->rows)
        {
            auto node = tree.getChildWithName (row.childType);
            // An index beyond the existing children gives an invalid node, like a missing child
            // type does.
            if (row.childIndex >= 0)
                node = node.getChild (row.childIndex);
            // The null undo manager means that edits made through the rows are not recorded for
            // undo.
            row.value->referTo (node.getPropertyAsValue (row.property, nullptr));
        }
}

// Adds up the same heights that resized hands out, so a change to a row, header or button height
// there must be made here too; otherwise the content is cut off or leaves a gap. An open section
// with 5 rows takes 44 + 4 + 150 + 8 = 206 pixels, a closed one 44.
int BlobControlLayout::getContentHeight() const
{
    int height = 0;
    for (size_t i = 0; i < sections.size(); ++i)
    {
        const auto& section = *sections[i];
        const bool expanded = section.header->expanded;
        height += 44 + (expanded ? 4 : 0);
        if (expanded)
            height += 30 * (int) section.rows.size() + 8;
        if ((int) i == buttonsAfterSection)
            height += 156;
    }
    return height + 16;
}

void BlobControlLayout::toggleSection (Section& section)
{
    section.header->expanded = ! section.header->expanded;
    section.header->repaint();

    // With a callback set, its owner is responsible for the new height; without one, the component
    // resizes itself.
    if (onLayoutChanged)
        onLayoutChanged();
    else
        setSize (getWidth(), getContentHeight());

    // JUCE calls resized by itself just when the size changes. If the height stays as it was, the
    // rows would otherwise keep their old places and visibility.
    resized();
}

juce::String BlobControlLayout::formatValue (double value, int decimals)
{
    // A row without decimals shows the nearest whole number, so 63.6 reads "64"; with two decimals
    // 0.5 reads "0.50".
    return decimals > 0 ? juce::String (value, decimals) : juce::String (juce::roundToInt (value));
}

// Stacks the sections from the top, with `y` as the running edge, and records the text rectangles
// that paint uses. At a width of 300 the margins leave b = 268, split into 124 for the label and
// 144 for the control; a slider gives 44 of those to its number and keeps 100. The half-width
// buttons e and f are then 130 each with a gap of 8 between them. The std::min calls give the
// label its space first when the width is short.
void BlobControlLayout::resized()
{
    if (sections.empty())
        return;

    const int w = getWidth();
    const int b = w - 32;
    const int lw = std::min (b, 124);
    const int rest = b - lw;
    const int vw = std::min (rest, 44);
    const int e = std::min (b, (w - 40) / 2);
    const int f = std::max (w - e - 40, 0);
    int y = 0;

    for (size_t i = 0; i < sections.size(); ++i)
    {
        auto& section = *sections[i];
        const bool expanded = section.header->expanded;
        section.header->setBounds (0, y, w, 44);
        y += 44 + (expanded ? 4 : 0);

        if (expanded)
        {
            for (auto& row : section.rows)
            {
                // This and the branch for closed sections are what show and hide the controls,
                // which were all added hidden.
                row.control->setVisible (true);
                row.labelBounds = {16, y, lw, 30};
                const int controlWidth = row.slider != nullptr ? rest - vw : rest;

                if (row.slider != nullptr)
                    row.valueBounds = {w - vw - 16, y, vw, 30};

                if (row.isSwitch)
                {
                    // Aligns the 30 x 16 switch with the right margin: at a width of 300 it spans
                    // x = 254 to 284. If the column is narrower than 30, m is the column's width
                    // and the switch is centred on it, overlapping both sides equally. The 7
                    // pixels above it centre it in the 30-pixel row.
                    const int m = std::min (controlWidth, 30);
                    row.control->setBounds ((lw + 16) + controlWidth - m - (30 - m) / 2, y + 7, 30, 16);
                }
                else
                {
                    row.control->setBounds (lw + 16, y, controlWidth, 30);
                }
                y += 30;
            }
            y += 8;
        }
        else
        {
            for (auto& row : section.rows)
                row.control->setVisible (false);
        }

        if ((int) i == buttonsAfterSection)
        {
            saveButton.setBounds (16, y + 16, e, 36);
            loadButton.setBounds (e + 24, y + 16, f, 36);
            resetButton.setBounds (16, y + 60, b, 36);
            saveToPackButton.setBounds (16, y + 104, b, 36);
            // Covers the three button lines, the last of which ends at 104 + 36 = 140, plus 16
            // pixels below.
            y += 156;
        }
    }

    // Labels, numbers and dividers belong to this component and have moved with the rows, so all
    // of it is redrawn.
    repaint();
}

void BlobControlLayout::paint (juce::Graphics& g)
{
    g.setColour (faintLine);
    // Starts at the second section, so there is no line along the top edge.
    for (size_t i = 1; i < sections.size(); ++i)
        g.fillRect (0, sections[i]->header->getY(), getWidth(), 1);

    const auto labelFont = bookFont (15.0f);
    const auto valueFont = bookFont (14.0f);

    for (const auto& section : sections)
    {
        // The rows of a closed section still hold rectangles from when they were last open;
        // drawing them would put text over other sections.
        if (! section->header->expanded)
            continue;

        for (const auto& row : section->rows)
        {
            g.setColour (ThemePalette::textSecondary);
            g.setFont (labelFont);
            g.drawText (row.label, row.labelBounds, juce::Justification::centredLeft, true);

            if (row.slider != nullptr)
            {
                g.setColour (row.slider->isMouseOverOrDragging (true) ? ThemePalette::textPrimary : ThemePalette::textSecondary);
                g.setFont (valueFont);
                g.drawText (formatValue (row.slider->getValue(), row.slider->getNumDecimals()), row.valueBounds,
                            juce::Justification::centredRight, true);
            }
        }
    }
}

juce::File BlobControlLayout::getInitialFile() const
{
    // Offered under the current preset's name, never as the preset file itself; in the
    // library's "Blobs" folder when the preset's folder is gone (or there is no preset),
    // rather than wherever the program happened to start.
    const auto blobs = getBlobsFolder();
    if (const auto preset = editor.getProcessor().getPresetManager().getCurrentPreset())
        if (preset->presetFile != juce::File())
        {
            const auto named = preset->presetFile.withFileExtension (blobconfig::fileExtension);
            return named.getParentDirectory().isDirectory() ? named : blobs.getChildFile (named.getFileName());
        }
    return blobs;
}

// Writes the tree as it is when the file has been chosen, not as it was when the dialog opened.
void BlobControlLayout::saveToChosenFile()
{
    dialogs.chooseFile ("Save Blob", getInitialFile(), true,
                        [safeThis = juce::WeakReference<BlobControlLayout> (this)] (const juce::File& result)
                        {
                            // The answer arrives through a callback that may outlive this
                            // component, hence the weak reference. An empty file means that
                            // nothing was chosen.
                            if (safeThis == nullptr || result == juce::File())
                                return;
                            if (const auto saved = writeBlobFile (result, safeThis->tree); ! saved)
                                safeThis->dialogs.showSaveFailure (result, saved.problem);
                        });
}

void BlobControlLayout::loadChosenFile()
{
    dialogs.chooseFile ("Load Blob", getInitialFile(), false,
                        [safeThis = juce::WeakReference<BlobControlLayout> (this)] (const juce::File& result)
                        {
                            if (safeThis == nullptr || result == juce::File())
                                return;
                            const auto loaded = readBlobFile (result);
                            // Copies into the live tree instead of assigning it: an assignment
                            // would redirect just this handle and leave the rows bound to the old
                            // nodes. An invalid result changes nothing and shows the warning.
                            if (loaded.isValid())
                                copyPropertiesRecursive (loaded, safeThis->tree);
                            else
                                safeThis->dialogs.showWarning ("Blob File Failed to Load",
                                                               "The Blob file you selected failed to load. The data in that "
                                                               "file may be corrupt or an older file format.");
                        });
}

// Discards the edits by copying the current pack's blob over the live tree. Without a valid pack
// blob the tree stays as it is.
void BlobControlLayout::resetToLoadedPack()
{
    const auto blob = editor.getProcessor().getPresetManager().getCurrentPackBlobConfig();
    if (blob.isValid())
        copyPropertiesRecursive (blob, tree);
}

void BlobControlLayout::saveToLoadedPack()
{
    auto& presets = editor.getProcessor().getPresetManager();
    // The null test comes first because the pack's name is read right after it. A failed write
    // ends with the warning, so onSavedToPack isn't called for it.
    if (presets.currentPack != nullptr && ! presets.saveBlobConfigToPack (presets.currentPack->name, tree))
    {
        dialogs.showWarning ("Blob Not Saved", "Couldn't write the blob into the pack " + presets.currentPack->name + ".");
        return;
    }

    if (onSavedToPack)
        onSavedToPack();
}
