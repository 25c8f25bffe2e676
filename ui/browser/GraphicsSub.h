#pragma once

#include "ui/browser/ComboBox.h"
#include "ui/browser/ToggleButtonSwitch.h"

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The "Interface Settings" sub-page: interface zoom, spectrum resolution and sample
    previews, each read from the "GlobalSettings" tree when built and written back (and
    applied) when the user changes it. Message thread only.
*/
class GraphicsSub : public juce::Component
{
public:
    /** The zoom combo: items "70%" (id 1) to "200%" (id 14) for the zoom factors 0.6 to
        1.9 ("110%" is the editor's base size). Choosing an item sizes the editor to
        trunc(1176 z) x trunc(808 z) and stores "interfaceZoom"; the combo follows that
        value when it changes elsewhere (the editor's zoom keys), showing e.g. "60%"
        with no item selected for a factor that has no item. */
    class ZoomComboBox : public juce::ComboBox
    {
    public:
        static constexpr int numItems = 14;

        explicit ZoomComboBox (RumblixAudioProcessorEditor& editor);
        ~ZoomComboBox() override;

        /** Selects, without notification, the item whose factor + 0.1 is `factor`
            (within a few float steps); clears the selection when none is. */
        void selectZoom (float factor);
        void valueChanged (juce::Value& value) override;

        /** The percentage shown for a zoom factor: (z + 0.1) x 100, nearest integer. */
        static int shownPercent (float zoom);

        RumblixAudioProcessorEditor& editor;
        juce::Value zoomValue;
        float currentZoom = 0.9f;

    private:
        void itemChosen();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoomComboBox)
    };

    explicit GraphicsSub (RumblixAudioProcessorEditor& editor);
    ~GraphicsSub() override;

    void resized() override;

    ZoomComboBox& getZoomCombo() noexcept { return *zoomBox; }

    RumblixAudioProcessorEditor& editor;
    orv::ComboBox zoom;
    orv::ComboBox spectrumResolution;
    ToggleButtonSwitch playSamplePreviews;

private:
    static void applySpectrumResolution (RumblixAudioProcessorEditor& editor, int id);

    ZoomComboBox* zoomBox = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphicsSub)
};
