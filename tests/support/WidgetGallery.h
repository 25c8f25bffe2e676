/*
 * Declares one component that owns a set of foundation widgets, with the combo box looks, shadows
 * and rectangles kept beside them. The constructor takes the plugin editor by reference, paint and
 * resized override the JUCE callbacks, and a caller can ask how many child widgets the page holds.
 */
#pragma once

#include "ui/foundation/ADSRParamControl.h"
#include "ui/foundation/Button.h"
#include "ui/foundation/ControlHandle.h"
#include "ui/foundation/FilterComboBoxLNF.h"
#include "ui/foundation/FilterResponse.h"
#include "ui/foundation/IconButtonWithHover.h"
#include "ui/foundation/MinimalComboBoxLAF.h"
#include "ui/foundation/PathShadowCache.h"
#include "ui/foundation/PopupParamList.h"
#include "ui/foundation/RoundedButton.h"
#include "ui/foundation/XYParamControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class RumblixAudioProcessorEditor;

namespace rumblix::test
{
/** One of each foundation widget in its usual states, laid out on the window
    background: the review picture of the widget set and the repaint benchmark's page.
    Message thread only.
*/
class WidgetGallery : public juce::Component
{
public:
    static constexpr int width = 1000;
    static constexpr int height = 720;

    explicit WidgetGallery (RumblixAudioProcessorEditor& editor);
    ~WidgetGallery() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Counts direct children, visible or not. The shadows and rectangles below are plain members,
    // not components, so they add nothing to it.
    int getNumWidgets() const noexcept { return getNumChildComponents(); }

private:
    std::vector<std::unique_ptr<orv::RoundedButton>> roundedButtons;
    std::vector<std::unique_ptr<orv::Button>> textButtons;
    std::vector<std::unique_ptr<IconButtonWithHover>> iconButtons;
    std::vector<std::unique_ptr<ControlHandle>> handles;
    // The looks are declared before the combo boxes because members are destroyed in reverse
    // order: a look and feel must outlive the components that use it.
    MinimalComboBoxLAF minimalLook;
    FilterComboBoxLNF filterLook;
    juce::ComboBox minimalCombo, filterCombo, emptyCombo;
    std::unique_ptr<XYParamControl> twoAxisPad, oneAxisPad;
    std::unique_ptr<PopupParamList> paramList;
    std::unique_ptr<juce::Drawable> closeIcon;
    PathShadowCache discShadow { juce::Colours::black.withAlpha (0.6f), { 0, 4 }, 12 };
    juce::Image sliderShadow;
    juce::Rectangle<float> disc;
    juce::Rectangle<int> sliderTrack;
    std::unique_ptr<FilterResponse> filterResponse;
    std::unique_ptr<ADSRParamControl> envelope;
};
} // namespace rumblix::test
