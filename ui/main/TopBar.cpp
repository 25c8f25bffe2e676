#include "TopBar.h"

#include "BinaryData.h"
#include "engine/processor/AudioRecorder.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/BlobIDs.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

namespace
{
constexpr std::string_view macroEditHelp { "Click to edit Macro assignments." };
constexpr std::string_view macroAHelp { "Controls all parameters assigned to Macro A. To assign a parameter to this "
                                        "Macro, Drag the macro arrows and drop on control." };
constexpr std::string_view macroBHelp { "Controls all parameters assigned to Macro B. To assign a parameter to this "
                                        "Macro, Drag the macro arrows and drop on control." };
} // namespace

TopBar::TopBar (RumblixAudioProcessorEditor& owner) : editor (owner)
{
    setOpaque (true);

    recordButton = std::make_unique<RecordButton> (editor, recordStrip);
    macroKnobA = std::make_unique<MacroParamKnob> (editor, "macroA");
    macroKnobB = std::make_unique<MacroParamKnob> (editor, "macroB");
    macroEditButton = std::make_unique<orv::RoundedButton> (editor, juce::String());

    presetButton = std::make_unique<orv::PresetButton> (editor, orv::PresetButton::topBar);
    presetButton->setClickingTogglesState (true);
    presetButton->onClick = [this] { sendActionMessage ("show preset dialog"); };
    presetButton->onSavePresetRequested = [this] { sendActionMessage ("show saveas dialog"); };
    addAndMakeVisible (*presetButton);

    recordButton->getRecorder().addListener (recordButton.get(), true);
    addAndMakeVisible (*recordButton);
    addChildComponent (recordStrip);

    macroKnobA->helpText = macroAHelp;
    macroKnobB->helpText = macroBHelp;
    addAndMakeVisible (*macroKnobA);
    addAndMakeVisible (*macroKnobB);

    auto& edit = *macroEditButton;
    edit.setClickingTogglesState (true);
    edit.getToggleStateValue().referTo (editor.macroEditDialogOpen);
    edit.style = 3;
    edit.mainColour = ThemePalette::textSecondary;
    edit.backgroundColour = ThemePalette::outline;
    {
        auto close = juce::Drawable::createFromImageData (BinaryData::closexicon_svg,
                                                          (size_t) BinaryData::closexicon_svgSize);
        auto pencil = juce::Drawable::createFromImageData (BinaryData::macroediticon_svg,
                                                           (size_t) BinaryData::macroediticon_svgSize);
        edit.setIcons (close.get(), 7, pencil.get(), 6);
    }
    edit.pill = true;
    edit.helpText = macroEditHelp;
    edit.onClick = [this]
    {
        sendActionMessage (macroEditButton->getToggleState() ? "show macro edit dialog" : "hide macro edit dialog");
    };
    addAndMakeVisible (edit);
}

TopBar::~TopBar()
{
    recordButton->getRecorder().removeListener (recordButton.get());
}

void TopBar::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int y = (h - 40) / 2;

    presetButton->setBounds (272, 8, 520, 40);
    recordButton->setBounds (96, y, 113, 40);
    recordStrip.setBounds (96, y, 113, 40);

    const int r = w - juce::jmin (w, 8);
    const int m = juce::jmin (r, 280);
    const int x = r - m - (280 - m) / 2;
    macroWell = { x, y, 280, 40 };

    macroKnobA->setBounds (x + 4, y + 4, 120, 32);
    macroKnobB->setBounds (x + 124, y + 4, 120, 32);
    macroEditButton->setBounds (x + 246, y + 7, 26, 26);
}

void TopBar::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::panelBackground);
    g.setColour (ThemePalette::buttonDark);
    g.fillRoundedRectangle (macroWell.toFloat(), 8.0f);
}

void TopBar::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property != BlobIDs::backgroundColor && property != BlobIDs::foregroundColor)
        return;

    const juce::Colour c ((juce::uint32) tree.getProperty (BlobIDs::foregroundColor).toString().getHexValue32());
    auto& macros = editor.getProcessor().getMacroManager();

    for (auto* knob : { macroKnobA.get(), macroKnobB.get() })
    {
        const bool mapped = macros.getNumMappings (knob->macroId) > 0;
        knob->nameLabel.setColour (juce::Label::textColourId, mapped ? c : knob->idleColour);
        knob->nameLabel.setColour (juce::Label::outlineWhenEditingColourId, c);
        knob->nameLabel.setColour (juce::TextEditor::focusedOutlineColourId, c);
        knob->nameLabel.setColour (juce::CaretComponent::caretColourId, c);
        knob->repaint();
    }
}
