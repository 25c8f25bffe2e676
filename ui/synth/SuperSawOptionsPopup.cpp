/*
 * Builds a card of controls, each bound by identifier to a parameter of the first voice's
 * AnalogOscillator1, so edits go straight to the parameters and the card keeps no values of its
 * own. The constructor creates and styles the controls, resized lays them out in two rows of three
 * columns under a header line, and paint draws the card and the two header texts in the rectangles
 * resized computed. Showing and hiding are left to the owner, which can ask isComboMenuOpen before
 * it treats a click as outside.
 */
#include "SuperSawOptionsPopup.h"

#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/foundation/NumberParamSlider.h"
#include "ui/main/MainWindow.h"
#include "ui/synth/ParamComboBox.h"
#include "ui/synth/ParamSliderFlexible.h"
#include "ui/synth/StereoWidthParamControl.h"

namespace
{
// The size paint draws, whatever the component's bounds; it matches the size SuperSawOptionButton
// gives the popup.
constexpr int cardWidth = 394;
constexpr int cardHeight = 194;
} // namespace

SuperSawOptionsPopup::SuperSawOptionsPopup (RumblixAudioProcessorEditor& e)
    : PopupComponentBetter (&e.getMainWindow()), editor (e), modelSwitch (&e)
{
    hideOnMouseExit = false;
    const auto colour = ThemePalette::synthChannel;
    // Both combo boxes share this look, so a colour set here applies to each of them.
    comboLook.setColour (juce::ComboBox::focusedOutlineColourId, colour);
    comboLook.setColour (juce::PopupMenu::highlightedTextColourId, colour);
    comboLook.setColour (juce::ComboBox::textColourId, ThemePalette::textSecondary);

    waveType = std::make_unique<ParamComboBox> (e, "synth0-voice0-AnalogOscillator1-super_wave_type");
    waveType->showLabel = true;
    waveType->comboBox.setLookAndFeel (&comboLook);
    waveType->helpText = "The wave type to be used for the stacked oscillators";
    addAndMakeVisible (*waveType);

    voices = std::make_unique<NumberParamSlider> (&e, "synth0-voice0-AnalogOscillator1-num_osc", colour, 1);
    voices->setColour (juce::ComboBox::textColourId, colour);
    voices->setColour (juce::ComboBox::arrowColourId, colour);
    voices->helpText = "The number of oscillators that will be stacked in unison";
    addAndMakeVisible (*voices);

    layout = std::make_unique<ParamComboBox> (e, "synth0-voice0-AnalogOscillator1-stack");
    layout->showLabel = true;
    layout->labelText = "Layout";
    layout->comboBox.setLookAndFeel (&comboLook);
    layout->helpText = "The layout of the stacked oscillators";
    addAndMakeVisible (*layout);

    detune = std::make_unique<ParamSliderFlexible> (e, "synth0-voice0-AnalogOscillator1-detune", "Detune");
    detune->setAccentColour (colour);
    detune->helpText = "The amount you want each stacked oscillator to be detuned";
    addAndMakeVisible (*detune);

    mix = std::make_unique<ParamSliderFlexible> (e, "synth0-voice0-AnalogOscillator1-mix", "Mix");
    mix->setAccentColour (colour);
    mix->helpText = "The dry/wet mix between the main oscillator and the stack oscillator";
    addAndMakeVisible (*mix);

    width = std::make_unique<StereoWidthParamControl> (e, "synth0-voice0-AnalogOscillator1-width");
    // Set before the first layout, because the control reserves the caption's height when its
    // bounds are set.
    width->showCaption = true;
    width->colour = ThemePalette::synthSpectrum;
    width->helpText = "Sets the stereo width of the super oscillator";
    if (auto* widthParameter = width->getParameter())
    {
        // The value shows inside this popup, not in the main window behind it.
        width->valuePopup = std::make_unique<PopupValueLabel> (widthParameter, this);
        // The replacement popup starts without the percentage text function and with its own label
        // colours, so both are set again. Without a parameter the control has no popup, and this
        // block is skipped.
        width->initPopupLabel();
        auto& label = width->valuePopup->getValueLabel();
        label.setColour (juce::TextEditor::focusedOutlineColourId, ThemePalette::synthSpectrum);
        label.setColour (juce::CaretComponent::caretColourId, ThemePalette::synthSpectrum);
        label.setColour (juce::Label::outlineWhenEditingColourId, ThemePalette::synthSpectrum);
    }
    addAndMakeVisible (*width);

    // If the parameter is missing, the switch is still shown but changes nothing in the processor.
    if (auto* model = e.getProcessor().getParamManager().getParameter ("synth0-voice0-AnalogOscillator1-classic_model"))
        modelAttachment = std::make_unique<juce::ButtonParameterAttachment> (*model, modelSwitch, nullptr);
    modelSwitch.thumbColour = juce::Colour (0xffffffff);
    modelSwitch.thumbColourOff = ThemePalette::textSecondary;
    modelSwitch.trackColour = colour;
    modelSwitch.trackColourOff = ThemePalette::controlBackground;
    modelSwitch.helpText = "Models a classic stacked-saw synthesizer with the same controls";
    addAndMakeVisible (modelSwitch);
}

// The boxes let go of comboLook while all three still exist. The width control is removed early
// because its value popup was given this component as its owner, which is still whole at this
// point.
SuperSawOptionsPopup::~SuperSawOptionsPopup()
{
    waveType->comboBox.setLookAndFeel (nullptr);
    layout->comboBox.setLookAndFeel (nullptr);
    modelAttachment.reset();
    width.reset();
}

void SuperSawOptionsPopup::resized()
{
    const int w = getWidth(), h = getHeight();
    const int cw = juce::jmax (w - 32, 0);
    int rest = juce::jmax (h, 0);
    // Deals out height from the top and never more than is left. The first five calls use up 109
    // px, so a height of 194 leaves 85 and h2 gets its full 50, while a height of 140 leaves only
    // 31 for the second row.
    auto take = [&rest] (int amount) {
        const int taken = juce::jmin (rest, amount);
        rest -= taken;
        return taken;
    };
    take (14);
    take (16);
    take (14);
    take (50);
    take (15);
    const int h2 = take (50);

    titleRect = { 16, 14, cw, 16 };
    // The switch ends 16 px from the right edge: at width 394, cw is 362 and the switch starts at
    // 350. Its label ends 8 px before it, at 342.
    modelSwitch.setBounds (16 + cw - 28, 14, 28, 16);
    switchLabelRect = { 16 + cw - 28 - 8 - 80, 14, 80, 16 };

    int left = cw;
    // Cuts columns from the left, rounding down. For cw = 362 this gives c1 = 130, g = 10, c2 =
    // 130 and c3 = 79. The second gap is taken only to reduce what is left; its width equals g,
    // which the positions below use twice.
    auto column = [&left] (double share, int total) {
        const int c = juce::jmin (left, (int) (share * total));
        left -= c;
        return c;
    };
    const int c1 = column (0.36, cw);
    const int g = column (0.03, cw);
    const int c2 = column (0.36, cw);
    column (0.03, cw);
    const int c3 = column (0.22, cw);

    // The sum of the first three takes, 14 + 16 + 14. It is fixed, so a low card shortens only the
    // second row.
    const int y0 = 44;
    waveType->setBounds (16, y0, c1, 50);
    // The mix and detune sliders sit 6 px right of and above their cells. At full width mix runs
    // from 162 to 292, just short of the third column at 296.
    mix->setBounds (16 + c1 + g + 6, y0 - 6, c2, 50);
    // Centred in the third column and then moved 4 px right: 296 + 14 + 4 = 314 at full width.
    voices->setBounds (20 + c1 + g + c2 + g + (c3 - 50) / 2, y0, 50, 50);

    // The first row's top plus its 50 px and the 15 px gap, the same 109 that the takes above add
    // up to.
    const int y1 = 109;
    layout->setBounds (16, y1, c1, h2);
    detune->setBounds (16 + c1 + g + 6, y1 - 6, c2, h2);
    width->setBounds (16 + c1 + g + c2 + g, y1, c3, h2);
}

void SuperSawOptionsPopup::paint (juce::Graphics& g)
{
    // Centres the fixed-size card in the component; at 394 x 194 both offsets are 0.
    const float x = (float) ((getWidth() - cardWidth) / 2), y = (float) ((getHeight() - cardHeight) / 2);
    g.setColour (ThemePalette::windowBackground);
    g.fillRoundedRectangle (x, y, (float) cardWidth, (float) cardHeight, 4.0f);
    g.setColour (ThemePalette::popupOutline);
    // A stroke is centred on its path, so the half-pixel inset keeps the 1 px outline inside the
    // card and sharp.
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, (float) cardWidth - 1.0f, (float) cardHeight - 1.0f, 4.0f, 1.0f);

    g.setColour (ThemePalette::textSecondary);
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::body));
    g.drawText ("Super Oscillator Options", titleRect, juce::Justification::topLeft, true);
    g.drawText ("Classic", switchLabelRect, juce::Justification::centredRight, true);
}

// Asks the boxes directly at each call, so there is no open flag to keep in step with their menus.
bool SuperSawOptionsPopup::isComboMenuOpen() const
{
    for (auto* box : { waveType.get(), layout.get() })
        if (box != nullptr && box->getComboBox().isPopupActive())
            return true;
    return false;
}
