/*
 * Edits a single assignment that is identified by two ID strings, not by a kept mapping pointer.
 * The constructor resolves the mapping once to set up the slider, its attachment and the invert
 * state; the invert handler resolves it again on each click. Clearing passes the IDs to the macro
 * manager and then runs the close callback. If the processor or mapping cannot be found, the
 * controls are still built, but the slider has no attachment and an invert click changes nothing.
 */
#include "MacroRangeControlPopup.h"

#include "BinaryData.h"
#include "engine/parameters/MacroAudioParameter.h"
#include "engine/parameters/MacroMapping.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

namespace
{
constexpr std::string_view invertHelp { "Inverts the macro range" };
constexpr std::string_view clearHelp { "Clears the macro" };
constexpr std::string_view rangeHelp { "Sets the range of the parameter that the macro knob should affect" };

// Gives null when the editor's processor is of another type, so callers test the result before
// using it.
RumblixAudioProcessor* processorOf (RumblixAudioProcessorEditor& editor)
{
    return dynamic_cast<RumblixAudioProcessor*> (editor.getAudioProcessor());
}

// The icons are drawn in black; each state takes its colour.
std::unique_ptr<juce::Drawable> iconIn (const void* data, int size, juce::Colour colour)
{
    auto icon = juce::Drawable::createFromImageData (data, (size_t) size);
    if (icon != nullptr)
        icon->replaceColour (juce::Colours::black, colour);
    return icon;
}
} // namespace

MacroRangeControlPopup::MacroRangeControlPopup (RumblixAudioProcessorEditor& ed, const juce::String& macro,
                                                const juce::String& parameter, std::function<void()> onClose)
    : editor (ed),
      macroID (macro),
      parameterID (parameter),
      invertButton (ed, "Assign Invert"),
      clearButton (ed, "Clear")
{
    if (auto* processor = processorOf (editor))
        macroParameter = processor->getParamManager().getParameter (macroID);

    // Used only while constructing. The click handlers call findMapping themselves, because this
    // mapping may be gone by then.
    auto* mapping = findMapping (editor, macroID, parameterID);
    // Made even without a mapping, since resized and the invert handler use the slider without a
    // null check.
    rangeSlider = std::make_unique<ORVMacroSlider> (editor, macroParameter,
                                                    mapping != nullptr ? mapping->target : nullptr);
    rangeSlider->setColour (juce::Slider::backgroundColourId, ThemePalette::windowBackground);
    rangeSlider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    rangeSlider->helpText = rangeHelp;
    // The attachment takes references, so all three pointers must be valid before it is made.
    // Otherwise the slider can be moved but stores nothing.
    if (auto* processor = processorOf (editor); processor != nullptr && mapping != nullptr && macroParameter != nullptr)
        rangeAttachment = std::make_unique<MacroRangeAttachment> (*macroParameter, *mapping, *rangeSlider,
                                                                  processor->getMacroManager());
    addAndMakeVisible (*rangeSlider);

    const auto normal = iconIn (BinaryData::macro_paramNormal_icon_svg, BinaryData::macro_paramNormal_icon_svgSize,
                                ThemePalette::textSecondary);
    const auto inverse = iconIn (BinaryData::macro_paramInverse_icon_svg,
                                 BinaryData::macro_paramInverse_icon_svgSize, ThemePalette::accent);
    // Off images come first and on images last, so the accent-coloured icon appears only while the
    // range is inverted.
    invertButton.setImages (normal.get(), normal.get(), nullptr, nullptr, inverse.get(), inverse.get());
    invertButton.setEdgeIndent (6);
    // The icon alone shows the state; the hover disc is the only background.
    for (int id : { (int) juce::DrawableButton::backgroundColourId, (int) juce::DrawableButton::backgroundOnColourId,
                    (int) juce::TextButton::buttonColourId, (int) juce::TextButton::buttonOnColourId })
        invertButton.setColour (id, juce::Colours::transparentBlack);
    invertButton.setClickingTogglesState (true);
    // With no mapping the button stays in its default off state.
    if (mapping != nullptr)
        invertButton.setToggleState (mapping->inverse.load(), juce::dontSendNotification);
    invertButton.helpText = invertHelp;
    addAndMakeVisible (invertButton);

    invertButton.onClick = [this]
    {
        auto* processor = processorOf (editor);
        auto* mapping = findMapping (editor, macroID, parameterID);
        if (processor == nullptr || mapping == nullptr)
            return;
        // The toggle has already flipped when this handler runs, so its state is the value to
        // store.
        processor->getMacroManager().setMappingInverse (*mapping, invertButton.getToggleState());
        rangeSlider->repaint();
    };

    clearButton.helpText = clearHelp;
    clearButton.style = 3;
    clearButton.contentInsetX = 4.0f;
    clearButton.contentInsetY = 0.0f;
    clearButton.mainColour = ThemePalette::textPrimary;
    clearButton.backgroundColour = ThemePalette::textSecondary;
    clearButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (clearButton);

    // The callback is moved into the handler, so it lives as long as the button's onClick and the
    // constructor's parameter is not used again.
    clearButton.onClick = [this, onClose = std::move (onClose)]
    {
        if (auto* processor = processorOf (editor))
            processor->getMacroManager().removeParameterFromMacro (parameterID, macroID);
        // Runs last, when the removal has been requested and no member is needed any more, so the
        // callback may look at the macro's updated assignments. An empty callback is skipped.
        if (onClose)
            onClose();
    };
}

MacroRangeControlPopup::~MacroRangeControlPopup()
{
    // The attachment listens to the slider; it goes first.
    rangeAttachment.reset();
}

// Goes from the processor to the macro parameter and then scans its mappings for the target's ID,
// returning the first match. An unknown macro ID, or a parameter that is not a macro, gives null
// just as a missing assignment does. Being static, it needs no popup instance.
MacroMapping* MacroRangeControlPopup::findMapping (RumblixAudioProcessorEditor& ed, const juce::String& macro,
                                                   const juce::String& parameter)
{
    auto* processor = processorOf (ed);
    if (processor == nullptr)
        return nullptr;

    auto* macroParam = dynamic_cast<MacroAudioParameter*> (processor->getParamManager().getParameter (macro));
    if (macroParam == nullptr)
        return nullptr;

    // Entries without a target are skipped, as there is no ID to compare.
    for (auto* mapping : macroParam->getMappings())
        if (mapping != nullptr && mapping->target != nullptr)
            if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (mapping->target);
                withID != nullptr && withID->getParameterID() == parameter)
                return mapping;

    return nullptr;
}

// Shares out the width from the right: clear, invert, then the slider with the rest. At 300 by 40,
// clear starts at 256, b is 248, invert sits at (222, 7) and the slider is 214 wide. At a width of
// 60, b is only 8, so invert keeps its 26 pixels centred on an 8-pixel slot at x = -9 and the
// slider gets width 0.
void MacroRangeControlPopup::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    const auto c = juce::jmin (w, 44);
    clearButton.setBounds (w - c, 0, c, h);

    const auto b = w - c - juce::jmin (w - c, 8);
    const auto s = juce::jmin (b, 26);
    invertButton.setBounds (b - s - (26 - s) / 2, (h - 26) / 2, 26, 26);
    rangeSlider->setBounds (0, 0, b - s - juce::jmin (b - s, 8), h);
}
