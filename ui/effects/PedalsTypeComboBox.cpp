/*
 * Offers the pedal choices as a name-sorted list and keeps the selected row and the "type"
 * parameter in step. Rows and parameter values differ, so entries pairs each name with its choice
 * index and row i stands for entries[i].first. A parameter or file list change rebuilds the rows
 * and then selects by value; a pick by the user goes the other way, through choose(). The two
 * directions don't chase each other, because rows are selected without notification and the
 * parameter is written only when its index differs.
 */
#include "PedalsTypeComboBox.h"

#include "BinaryData.h"
#include "engine/effects/Pedals.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/FXModulePrefixes.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int numBuiltInImpulses = 3;
constexpr int firstModelChoice = 3;
// The 13 px block holds the 8 px arrow, which leaves a 5 px gap after the text.
constexpr float inset = 8.0f, arrowSize = 8.0f, textToArrowBlock = 13.0f;
} // namespace

PedalsTypeComboBox::PedalsTypeComboBox (RumblixAudioProcessorEditor& e, juce::StringRef parameterId, orv::Pedals* module)
    : juce::ComboBox (juce::String()),
      accentColour (ThemePalette::accent),
      font (orv::LookAndFeel::getFont (orv::LookAndFeel::body)),
      editor (e),
      pedals (module)
{
    hoverTrack.interpolation = AnimationTrack::linear;
    hoverTrack.phase = 0.0f;
    hoverTrack.forward = false;
    hoverTrack.loopMode = AnimationTrack::stopAtEnds;
    hoverTrack.duration = 0.16f;

    parameter = editor.getProcessor().getParamManager().getParameter (juce::String (parameterId));

    arrow = orv::Drawable::fromData (BinaryData::arrowdownicon_svg, BinaryData::arrowdownicon_svgSize);
    if (arrow != nullptr)
        arrow->setColour (accentColour);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Runs only for selections that send a notification; refreshItems() and selectItemForValue()
    // suppress theirs, so a rebuild never counts as a pick by the user.
    onChange = [this] { choose(); };

    // Listening starts before the first fill, so a change that lands in between queues another
    // refresh instead of being missed. That first fill may itself write the parameter if its value
    // has no entry.
    if (parameter != nullptr)
        parameter->addListener (this);
    if (pedals != nullptr)
        pedals->addChangeListener (this);
    refreshItems();
}

PedalsTypeComboBox::~PedalsTypeComboBox()
{
    stopTimer();
    choiceUpdate.cancelPendingUpdate();
    if (pedals != nullptr)
        pedals->removeChangeListener (this);
    if (parameter != nullptr)
        parameter->removeListener (this);
}

// Choice indices are assigned before sorting and travel with the names. The third model gets 2 + 3
// = 5 and the second user file 32 + 1 = 33, wherever they end up in the list.
std::vector<PedalsTypeComboBox::Entry> PedalsTypeComboBox::buildEntries (orv::Pedals* module)
{
    std::vector<Entry> list;
    for (int i = 0; i < std::min (numBuiltInImpulses, PedalIRNames.size()); ++i)
        list.emplace_back (i, PedalIRNames[i]);
    for (int i = 0; i < PedalModelNames.size(); ++i)
        list.emplace_back (i + firstModelChoice, PedalModelNames[i]);
    if (module != nullptr)
    {
        const auto files = module->getUserImpulses();
        for (int j = 0; j < files.size(); ++j)
            list.emplace_back (firstUserChoice + j, files[j].getFileNameWithoutExtension());
    }
    // Names that differ only in case compare equal and may land in either order; the index in the
    // pair still tells them apart.
    std::sort (list.begin(), list.end(), [] (const Entry& a, const Entry& b) { return a.second.compareIgnoreCase (b.second) < 0; });
    return list;
}

// Turns the normalised 0..1 value back into an index. Without a parameter it gives -1, which
// matches no entry.
int PedalsTypeComboBox::getCurrentChoice() const
{
    if (parameter == nullptr)
        return -1;
    return static_cast<int> (parameter->convertFrom0to1 (parameter->getValue()));
}

void PedalsTypeComboBox::refreshItems()
{
    clear (juce::dontSendNotification);
    entries = buildEntries (pedals);
    // Item ids are row + 1 because JUCE reserves id 0 for "nothing selected".
    for (size_t i = 0; i < entries.size(); ++i)
        addItem (entries[i].second, static_cast<int> (i) + 1);
    selectItemForValue (getCurrentChoice());
}

// With two user files (32 and 33), a value of 34 finds no entry, so the first row of the sorted
// list is shown and its choice index is written.
void PedalsTypeComboBox::selectItemForValue (int choiceIndex)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].first == choiceIndex)
        {
            setSelectedItemIndex (static_cast<int> (i), juce::dontSendNotification);
            return;
        }
    // A value the list does not hold (a reserved choice, a user slot without a file)
    // would play dry under a name it does not have: the first item takes its place.
    if (entries.empty())
    {
        setSelectedId (0, juce::dontSendNotification);
        return;
    }
    setSelectedItemIndex (0, juce::dontSendNotification);
    // Only a choice parameter is written; with any other kind, or none, just the shown row
    // changes.
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
    const int first = entries.front().first;
    if (choice != nullptr && choice->getIndex() != first)
    {
        choice->beginChangeGesture();
        // This write comes back through parameterValueChanged() and queues one more refresh, which
        // then finds the entry and writes nothing.
        choice->setValueNotifyingHost (choice->convertTo0to1 (static_cast<float> (first)));
        choice->endChangeGesture();
    }
}

void PedalsTypeComboBox::choose()
{
    const int i = getSelectedItemIndex();
    if (i < 0 || i >= static_cast<int> (entries.size()) || parameter == nullptr)
        return;
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
    if (choice == nullptr)
        return;
    // The row has to be translated through entries: after sorting, row 0 may well be choice 7.
    const int wanted = entries[(size_t) i].first;
    if (choice->getIndex() != wanted)
    {
        choice->beginChangeGesture();
        choice->setValueNotifyingHost (choice->convertTo0to1 (static_cast<float> (wanted)));
        choice->endChangeGesture();
    }
}

void PedalsTypeComboBox::parameterValueChanged (int, float)
{
    // Any thread: only ask for an update on the message thread.
    choiceUpdate.triggerAsyncUpdate();
}

// Each entry starts the lightening from 0 and each exit starts from 1, even when the previous run
// was cut short.
void PedalsTypeComboBox::mouseEnter (const juce::MouseEvent& e)
{
    juce::ComboBox::mouseEnter (e);
    hoverTrack.phase = 0.0f;
    hoverTrack.forward = true;
    restartAnimation (animationIntervalMs);
}

void PedalsTypeComboBox::mouseExit (const juce::MouseEvent& e)
{
    juce::ComboBox::mouseExit (e);
    hoverTrack.phase = 1.0f;
    hoverTrack.forward = false;
    restartAnimation (animationIntervalMs);
}

void PedalsTypeComboBox::animationUpdate (double elapsedSeconds)
{
    hoverTrack.advance (elapsedSeconds);
    // The timer runs only while the hover colour is moving; the repaint below still draws the end
    // state.
    if ((hoverTrack.forward && hoverTrack.phase >= 1.0f) || (! hoverTrack.forward && hoverTrack.phase <= 0.0f))
        stopTimer();
    repaint();
}

// The fade towards grey comes first and the hover brightening on top, so a fully faded box still
// reacts to the mouse.
juce::Colour PedalsTypeComboBox::getCurrentColour() const
{
    return accentColour.interpolatedWith (ThemePalette::mutedB, fadeAmount).brighter (0.9f * hoverTrack.phase);
}

juce::String PedalsTypeComboBox::getShownText() const
{
    return getSelectedId() != 0 ? getText() : getTextWhenNothingSelected();
}

// Centres text and arrow as one block. In a 200 px wide box, a 60 px text makes a 73 px block
// starting at (184 - 73) / 2 + 8 = 63.5, with the arrow at 128.5.
void PedalsTypeComboBox::paint (juce::Graphics& g)
{
    const auto c = getCurrentColour();
    const auto text = getShownText();
    const float textWidth = std::ceil (font.getStringWidthFloat (text));
    const float tw = textWidth + textToArrowBlock;
    const float th = static_cast<float> (static_cast<int> (font.getHeight()));
    const float x0 = (std::max (static_cast<float> (getWidth()) - 2.0f * inset, 0.0f) - tw) / 2.0f + inset;
    const float y0 = (std::max (static_cast<float> (getHeight()) - 2.0f * inset, 0.0f) - th) / 2.0f + inset;

    g.setFont (font);
    g.setColour (c);
    g.drawText (text, juce::Rectangle<float> (x0, y0, textWidth, th), juce::Justification::centredLeft, true);

    if (arrow != nullptr)
    {
        arrow->setColour (c);
        arrow->drawWithin (g, { x0 + tw - arrowSize, y0 + (th - arrowSize) / 2.0f, arrowSize, arrowSize },
                           juce::RectanglePlacement::centred, 1.0f);
    }
}
