/*
 * Fills a settings page and carries its changes to the engine. The sliders are bound to parameters
 * by ID and need no handlers here. The combos and switches take their starting values from the
 * settings tree in the constructor; afterwards each handler stores the new value in the tree and
 * then calls the matching apply method of the settings manager, in that order. The page does not
 * listen to the tree, so a value changed elsewhere while it exists is not shown.
 */
#include "NotesSub.h"

#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/browser/SettingsControls.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <string_view>

namespace
{
// The slider is returned without a parent; the constructor adds it to the page. The help text is a
// view, and each caller passes a literal, which lives as long as the program.
std::unique_ptr<NumberParamSlider> makeSlider (RumblixAudioProcessorEditor& editor, const char* parameterID,
                                               const char* caption, std::string_view help)
{
    auto slider = std::make_unique<NumberParamSlider> (&editor, parameterID, ThemePalette::accent, 1);
    slider->setDisplayName (caption);
    slider->repaint();
    slider->helpText = help;
    return slider;
}

// Item IDs count up from 1 in list order, since JUCE keeps 0 for "nothing selected". Saved
// settings hold these numbers, so reordering the items or inserting one in the middle changes what
// an existing setting means.
void setUpCombo (juce::Component& page, orv::ComboBox& combo, const char* caption, std::string_view help,
                 std::initializer_list<const char*> items)
{
    combo.caption = caption;
    combo.helpText = help;
    int id = 1;
    for (auto* item : items)
        combo.comboBox->addItem (item, id++);
    page.addAndMakeVisible (combo);
}

// Reads through text, so a number stored as a string works as well. A missing property gives 1,
// and text that does not start with a number gives 0.
int intSetting (const juce::ValueTree& settings, const juce::Identifier& key)
{
    return settings.getProperty (key, 1).toString().getIntValue();
}
} // namespace

NotesSub::NotesSub (RumblixAudioProcessorEditor& owner)
    : editor (owner), noteVelocity (&owner, "Note velocity on"), tectraGlide (&owner, "Tectra glide on"),
      octaveOffset (&owner), phaseReset (&owner), tuningScale (&owner)
{
    auto& manager = SettingsControls::settingsOf (editor);
    // A juce::ValueTree copy refers to the same shared data, so this is a handle on the live
    // settings and not a snapshot.
    auto settings = manager.state;

    globalTune =
        makeSlider (editor, "synth0-voice0-KeyFollow1-global_tune", "Global Tune", "Sets the global tune in semitones");
    fineTune = makeSlider (editor, "synth0-voice0-KeyFollow1-global_fine_tune", "Fine Tune",
                           "Fine tune the global tuning in cents");
    a2InHz = makeSlider (editor, "synth0-voice0-KeyFollow1-a2TuneInHz", "A2 In Hz",
                         "Set the tuning of the A2 note on keyboard in Hz");
    for (auto* slider : {globalTune.get(), fineTune.get(), a2InHz.get()})
        addAndMakeVisible (*slider);

    setUpCombo (*this, octaveOffset, "Octave Offset", "Sets the octave range Rumblix responds to",
                {"No Offset", "-1 Octave", "-2 Octaves", "-3 Octaves"});
    setUpCombo (*this, tuningScale, "Tuning Scale", "Sets the tuning scale between each note",
                {"Equal Temp. (Default)", "Bohlen Pierce", "Delta", "Gamma", "Beta", "Alpha"});
    setUpCombo (*this, phaseReset, "Phase Reset", "Sets how the oscillator resets its phase on new notes",
                {"No Reset", "First Note Reset", "Hard Reset"});

    // Octave offset and tuning scale are stored as the item ID itself: 2 selects "-1 Octave", and
    // a missing property selects the first item.
    octaveOffset.comboBox->setSelectedId (intSetting (settings, SettingsIDs::octaveOffset), juce::dontSendNotification);
    tuningScale.comboBox->setSelectedId (intSetting (settings, SettingsIDs::tuningScale), juce::dontSendNotification);
    // The phase reset mode is stored counting from 0, one below the item ID. A stored 0 shows "No
    // Reset"; a missing property reads as 1 and so shows "First Note Reset".
    phaseReset.comboBox->setSelectedId (intSetting (settings, SettingsIDs::phaseResetMode) + 1,
                                        juce::dontSendNotification);

    // The manager is fetched again on each change, because the reference above is local to the
    // constructor. The apply call takes no value, so the property has to be written before it. The
    // nullptr means that no undo manager records the change.
    octaveOffset.comboBox->onChange = [this]
    {
        auto& settingsManager = SettingsControls::settingsOf (editor);
        settingsManager.state.setProperty (SettingsIDs::octaveOffset, octaveOffset.comboBox->getSelectedId(), nullptr);
        settingsManager.applyOctaveOffset();
    };
    tuningScale.comboBox->onChange = [this]
    {
        auto& settingsManager = SettingsControls::settingsOf (editor);
        settingsManager.state.setProperty (SettingsIDs::tuningScale, tuningScale.comboBox->getSelectedId(), nullptr);
        settingsManager.applyTuningScale();
    };
    phaseReset.comboBox->onChange = [this]
    {
        auto& settingsManager = SettingsControls::settingsOf (editor);
        // Reverses the + 1 used when reading: "Hard Reset" has ID 3 and is stored as 2. Both
        // places must keep the same offset.
        settingsManager.state.setProperty (SettingsIDs::phaseResetMode, phaseReset.comboBox->getSelectedId() - 1,
                                           nullptr);
        settingsManager.applyPhaseResetMode();
    };

    for (auto* toggle : {&noteVelocity, &tectraGlide})
        addAndMakeVisible (*toggle);
    SettingsControls::styleSwitch (noteVelocity, "Toggles if midi note velcity is enabled");
    SettingsControls::styleSwitch (tectraGlide, "Toggles if Tectra's pitch glides with the synth oscillators");

    // Set with notification before the handlers exist: nothing is written back.
    noteVelocity.setToggleState (SettingsControls::isOneAsText (settings, SettingsIDs::noteVelocityOn),
                                 juce::sendNotification);
    tectraGlide.setToggleState (SettingsControls::isOneAsText (settings, SettingsIDs::tectraGlideOn),
                                juce::sendNotification);

    noteVelocity.onClick = [this]
    {
        auto& settingsManager = SettingsControls::settingsOf (editor);
        // Stored as a bool, which juce::var turns into the text "1" or "0"; the constructor reads
        // the setting back by its text.
        settingsManager.state.setProperty (SettingsIDs::noteVelocityOn, noteVelocity.getToggleState(), nullptr);
        settingsManager.applyNoteVelocity();
    };
    tectraGlide.onClick = [this]
    {
        auto& settingsManager = SettingsControls::settingsOf (editor);
        settingsManager.state.setProperty (SettingsIDs::tectraGlideOn, tectraGlide.getToggleState(), nullptr);
        settingsManager.applyTectraGlide();
    };
}

NotesSub::~NotesSub() = default;

// The slider pointers are dereferenced unchecked: the constructor fills all three and sets no size
// itself, so they exist before a first layout.
void NotesSub::resized()
{
    SettingsControls::stackRows (getLocalBounds(), {{*globalTune, 80, 43},
                                                    {*fineTune, 80, 43},
                                                    {*a2InHz, 80, 43},
                                                    {octaveOffset, 144, 54},
                                                    {tuningScale, 144, 54},
                                                    {phaseReset, 144, 54},
                                                    {noteVelocity, 300, 40},
                                                    {tectraGlide, 300, 40}});
}
