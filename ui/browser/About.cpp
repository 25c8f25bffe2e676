/*
 * Lays out and paints the about page and assembles its technical report. resized() computes
 * imageArea, textArea and logoArea and places the two buttons, and paint() then draws into those
 * stored rectangles without changing them. The report button leads through copyTechSpecs() to
 * buildTechSpecs() and on to the clipboard; the support button leads to the browser. Both paths
 * end in the services object, which is made in the constructor and can be replaced but not
 * removed, so it is used without a null check. Two results are kept between calls: the scaled
 * picture and the OpenGL texts.
 */
#include "About.h"

#include "BinaryData.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/main/WebLinks.h"

namespace
{
juce::Font bookFont (float height)
{
    return juce::Font (orv::LookAndFeel::getBookTypeface()).withHeight (height);
}

// Cuts a strip off the top of area and shrinks area by it, so successive calls stack downwards.
// The height is rounded up so that a fractional font height still fits its line: 15.2 takes 16
// pixels. It is also limited to what is left: with 10 pixels remaining, a request for 36 gets 10
// and the next one gets an empty strip.
juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, float height)
{
    return area.removeFromTop (juce::jmin (area.getHeight(), (int)std::ceil (height)));
}
} // namespace

About::About (RumblixAudioProcessorEditor& owner)
    : editor (owner), buildDate (juce::Time::getCompilationDate().toString (true, true)),
      getSupportButton (owner, "Get Support"), services (std::make_unique<AboutServices>())
{
    backgroundImage =
        juce::ImageCache::getFromMemory (BinaryData::about_background_jpg, BinaryData::about_background_jpgSize);

    logo = orv::Drawable::fromData (BinaryData::orv_logo_svg, BinaryData::orv_logo_svgSize);
    if (logo != nullptr)
        logo->setColour (ThemePalette::textSecondary);

    copyTechSpecsButton = std::make_unique<IconTextButton> ("Copy Tech Specs to Clipboard", bookFont (15.0f));
    // The page keeps ownership of the icon; the button is handed only a plain pointer.
    copyIcon = juce::Drawable::createFromImageData (BinaryData::copy_svg, BinaryData::copy_svgSize);
    copyTechSpecsButton->setIcon (copyIcon.get(), 0);
    copyTechSpecsButton->onClick = [this] { copyTechSpecs(); };
    addAndMakeVisible (*copyTechSpecsButton);

    getSupportButton.style = 0;
    getSupportButton.mainColour = ThemePalette::accent;
    getSupportButton.pill = true;
    getSupportButton.onClick = [this] { openSupportPage(); };
    addAndMakeVisible (getSupportButton);
}

About::~About() = default;

// A null argument keeps the current services, which is what lets the other methods dereference the
// pointer unchecked. A successful swap destroys the old object, so a reference taken earlier from
// getServices() is then dangling. OpenGL texts already cached from the old object stay in use.
void About::setServices (std::unique_ptr<AboutServices> newServices)
{
    if (newServices != nullptr)
        services = std::move (newServices);
}

void About::resized()
{
    // A margin of 32 pixels on every side, held at zero so that a page smaller than 64 pixels
    // gives empty areas instead of negative sizes.
    const int w = juce::jmax (getWidth() - 64, 0);
    const int h = juce::jmax (getHeight() - 64, 0);

    // The width goes to the picture first, then to the gap, then to the text. A page 1100 wide
    // leaves w = 1036: 528 for the picture, 40 for the gap and 468 for the text, starting at x =
    // 600. With w = 540 the gap shrinks to 12 and the text gets nothing.
    imageArea = {32, 32, juce::jmin (w, 528), h};
    const int imageWidth = imageArea.getWidth();
    const int gap = juce::jmin (w - imageWidth, 40);
    textArea = {32 + imageWidth + gap, 32, w - imageWidth - gap, h};

    // Taking the strip out of textArea also ends the column that paint() fills above the logo and
    // the support button. The logo takes its 62 pixels first and the button is limited to the
    // rest, so the two cannot overlap.
    auto strip = textArea.removeFromBottom (juce::jmin (h, 30));
    logoArea = strip.removeFromRight (juce::jmin (textArea.getWidth(), 62));
    getSupportButton.setBounds (strip.getX(), strip.getY(),
                                juce::jmin (strip.getWidth(), (int)getSupportButton.getIdealWidth()),
                                strip.getHeight());

    // The offset of 270 is fixed: changing the font or strip heights that paint() stacks does not
    // move this button.
    copyTechSpecsButton->setBounds (textArea.getX() - 9, textArea.getY() + 270, copyTechSpecsButton->getIdealWidth(),
                                    copyTechSpecsButton->getIdealHeight());
}

const juce::Image& About::scaledBackground (float scale)
{
    const auto target = (imageArea.toFloat() * scale).getSmallestIntegerContainer();
    // With no valid source or an empty target the previous image is returned unchanged. Before the
    // first successful scaling that is a null image, so the caller has to test it.
    if (backgroundImage.isValid() && target.getWidth() > 0 && target.getHeight() > 0 &&
        (scaledImage.getWidth() != target.getWidth() || scaledImage.getHeight() != target.getHeight() ||
         scaledFor != scale))
    {
        // Covers the area (fillDestination) and is centred in it; made once per size.
        scaledImage = juce::Image (juce::Image::RGB, target.getWidth(), target.getHeight(), false);
        // The new image is not cleared, so the drawing below has to cover all of it.
        juce::Graphics g (scaledImage);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (backgroundImage, scaledImage.getBounds().toFloat(), juce::RectanglePlacement::fillDestination);
        scaledFor = scale;
    }
    return scaledImage;
}

void About::paint (juce::Graphics& g)
{
    if (!imageArea.isEmpty())
    {
        // A factor of zero or less would give an empty target size, so it is replaced by 1.
        const auto physical = g.getInternalContext().getPhysicalPixelScaleFactor();
        const auto scale = physical > 0.0f ? physical : 1.0f;
        const auto& picture = scaledBackground (scale);
        // Restores the clip region at the end of this block; without it the text drawn later would
        // be clipped to the rounded picture.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path corner;
        corner.addRoundedRectangle (imageArea.toFloat(), 8.0f);
        g.reduceClipRegion (corner);
        if (picture.isValid())
            g.drawImage (picture, imageArea.toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    // Works on a copy because takeTop() consumes it; eating into textArea itself would leave less
    // room at each repaint.
    auto column = textArea;
    const auto name = orv::LookAndFeel::getFont (orv::LookAndFeel::display);
    g.setFont (name);
    g.setColour (ThemePalette::accent);
    g.drawText ("Rumblix", takeTop (column, name.getHeight()), juce::Justification::centredLeft, false);

    const auto heading = orv::LookAndFeel::getFont (orv::LookAndFeel::heading);
    g.setFont (heading);
    g.setColour (juce::Colours::white);
    g.drawText (tagline, takeTop (column, heading.getHeight()), juce::Justification::centredLeft, false);

    // The returned strip is dropped on purpose: this is only blank space between the tagline and
    // the credits.
    takeTop (column, 36.0f);

    const auto body = bookFont (15.0f);
    g.setFont (body);
    g.setColour (ThemePalette::textSecondary);
    // The credits get 200 pixels whatever their length, so the version lines below keep their
    // place when the text changes.
    const auto creditsStrip = takeTop (column, 200.0f);
    // The y value is the baseline of the first line, not its top, so that line stands above the
    // strip's upper edge, in the blank space before it. Wrapping follows the column width, but
    // nothing stops long credits from running past the strip.
    g.drawMultiLineText (credits, column.getX(), creditsStrip.getY(), column.getWidth(), juce::Justification::left);

    const auto line = [&] (const juce::String& text)
    { g.drawText (text, takeTop (column, body.getHeight()), juce::Justification::centredLeft, false); };
    line ("Version " + juce::String (version));
    line ("Built " + buildDate);
    line (juce::String (juce::CharPointer_UTF8 ("\xc2\xa9 ")) + juce::String (juce::Time::getCurrentTime().getYear()) +
          " " + rightsNotice);

    // The hint is placed from the bottom up, 16 pixels above the button strip, so it keeps its
    // distance to the button however many lines are stacked from the top.
    column.removeFromBottom (juce::jmin (column.getHeight(), 16));
    const auto hint = column.removeFromBottom (juce::jmin (column.getHeight(), (int)std::ceil (body.getHeight())));
    g.drawText ("Need help? Then head on over to our support site.", hint, juce::Justification::centredLeft, false);

    if (logo != nullptr)
        logo->drawWithin (g, logoArea.toFloat(), juce::RectanglePlacement::centred, 1.0f);
}

juce::String About::buildTechSpecs()
{
    // glVersion stands for all four cached texts. While it is empty, each report asks again, so a
    // report made too early does not fix empty values; once it is filled, none of the four is read
    // again.
    if (glVersion.isEmpty())
    {
        const auto texts = services->readOpenGLTexts (editor.getContextManager());
        glVersion = texts.version;
        glslVersion = texts.glslVersion;
        gpuVendor = texts.vendor;
        gpuModel = texts.renderer;
    }

    const auto facts = services->readSystemFacts();
    const auto format = juce::AudioProcessor::getWrapperTypeDescription (editor.getAudioProcessor()->wrapperType);

    juce::String report;
    // Ends every entry with a line feed, so the empty entries below become the blank lines between
    // the three groups.
    const auto add = [&report] (const juce::String& text) { report << text << "\n"; };
    add ("Version: " + juce::String (version));
    add ("Build Date: " + buildDate);
    add ("Format: " + juce::String (format));
    add ("JUCE Version: " + facts.juceVersion);
    add ({});
    add ("Operating System: " + facts.operatingSystem);
    add ("Device Manufacturer: " + facts.deviceManufacturer);
    add ("Device Model: " + facts.deviceModel);
    add ("CPU Vendor: " + facts.cpuVendor);
    add ("CPU Model: " + facts.cpuModel);
    add ("CPU Cores (Physical): " + juce::String (facts.physicalCores));
    add ("CPU Cores (Logical): " + juce::String (facts.logicalCores));
    add ({});
    add ("OpenGL Version: " + glVersion);
    add ("OpenGL GLSL Version: " + glslVersion);
    add ("GPU Vendor: " + gpuVendor);
    add ("GPU Model: " + gpuModel);
    return report;
}

void About::copyTechSpecs()
{
    services->copyToClipboard (buildTechSpecs());
}

void About::openSupportPage()
{
    services->openInBrowser (WebLinks::getAddress (WebLinks::support));
}
