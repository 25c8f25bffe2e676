#pragma once

#include "ui/browser/AboutServices.h"
#include "ui/browser/IconTextButton.h"
#include "ui/foundation/Drawable.h"
#include "ui/foundation/RoundedButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class RumblixAudioProcessorEditor;

/** The "About" tab of the settings page: a picture on the left (rounded corners,
    covering its area) and, on the right, the product name, a tagline, the credits,
    version, build date and rights line, the support hint with a "Get Support" button
    and the maker's logo, and a button that copies a 17-line plain-text technical
    report to the clipboard. Sizes in pixels at the editor's base size.

    The OpenGL texts are read once, on the first report after the context manager knows
    them. System facts, clipboard and browser go through an AboutServices, which tests
    replace. Message thread only.
*/
class About : public juce::Component
{
public:
    static constexpr const char* version = "1.0.8";
    static constexpr const char* tagline = "Deep bass, shaped by hand.";
    static constexpr const char* credits =
        "Designed and developed by the ORV sound team: the oscillator crew, the filter folk and the "
        "pixel pushers, with thanks to every bass player who tried it out in the small hours.";
    static constexpr const char* rightsNotice = "ORV. All rights reserved.";

    explicit About (RumblixAudioProcessorEditor& editor);
    ~About() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Builds the technical report and puts it on the clipboard. */
    void copyTechSpecs();
    /** Opens the support page of the project's link table in the default browser. */
    void openSupportPage();
    /** The technical report: 17 lines, each ending with a line feed. */
    juce::String buildTechSpecs();

    void setServices (std::unique_ptr<AboutServices> newServices);
    AboutServices& getServices() noexcept { return *services; }

    juce::Rectangle<int> imageArea, textArea, logoArea;
    RumblixAudioProcessorEditor& editor;
    juce::String buildDate;
    juce::Image backgroundImage;
    std::unique_ptr<orv::Drawable> logo;
    std::unique_ptr<IconTextButton> copyTechSpecsButton;
    orv::RoundedButton getSupportButton;
    juce::String glVersion, glslVersion, gpuVendor, gpuModel;

private:
    /** The picture scaled to the image area at the painting scale, made when either changes. */
    const juce::Image& scaledBackground (float scale);

    std::unique_ptr<juce::Drawable> copyIcon;
    std::unique_ptr<AboutServices> services;
    juce::Image scaledImage;
    float scaledFor = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (About)
};
