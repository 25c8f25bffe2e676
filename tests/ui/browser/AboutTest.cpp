/*
 * Checks the settings page that shows and copies a technical report, its layout and its picture,
 * and the simpler placeholder panel. The page reads the system, the clipboard and the browser
 * through a services object; make replaces that object with a fake, whose fields then show what
 * the page asked for. Two tests go without the fake: one builds a report from the real machine,
 * the other calls the static text readers on small files.
 */
#include "SettingsFixture.h"

#include "ui/browser/About.h"
#include "ui/browser/AboutPanel.h"
#include "ui/main/WebLinks.h"

namespace
{
// Answers with fixed facts, so the report can be compared word for word, and records calls instead
// of touching the real clipboard or browser.
struct FakeServices : public AboutServices
{
    SystemFacts readSystemFacts() override
    {
        SystemFacts f;
        f.juceVersion = "JUCE v7.0.5";
        f.operatingSystem = "Linux Test OS 1";
        f.deviceManufacturer = "Maker";
        f.deviceModel = "Model 7";
        f.cpuVendor = "Vendor";
        f.cpuModel = "Fast CPU";
        f.physicalCores = 4;
        f.logicalCores = 8;
        return f;
    }
    OpenGLTexts readOpenGLTexts (OpenGLUtil::ContextManager*) override
    {
        // Counting the reads shows whether the page asked again or used the texts it had kept.
        ++openGLReads;
        return gl;
    }
    void copyToClipboard (const juce::String& text) override { clipboard = text; }
    void openInBrowser (const juce::URL& address) override { opened = address.toString (false); }

    OpenGLTexts gl;
    int openGLReads = 0;
    juce::String clipboard, opened;
};

struct AboutTest : public SettingsFixture
{
    void TearDown() override
    {
        // The page was built on the editor, so it goes before the base class takes down what it
        // set up.
        about.reset();
        SettingsFixture::TearDown();
    }

    // Builds the page with the fake inside. The page owns the fake, so the raw pointer is good
    // only while this page lives, and it stays null in a test that creates its page without
    // calling make.
    About& make (int width = 1038, int height = 579)
    {
        about = std::make_unique<About> (ed());
        auto services = std::make_unique<FakeServices>();
        fake = services.get();
        about->setServices (std::move (services));
        about->setSize (width, height);
        return *about;
    }

    std::unique_ptr<About> about;
    FakeServices* fake = nullptr;
};
} // namespace

TEST_F (AboutTest, ReportHasSeventeenLabelledLinesWithTwoEmpty)
{
    auto& page = make();
    page.copyTechSpecs();
    const auto report = fake->clipboard;

    ASSERT_TRUE (report.endsWith ("\n"));
    // The last newline is taken off first; otherwise the split would give an eighteenth, empty
    // line.
    const auto lines = juce::StringArray::fromTokens (report.dropLastCharacters (1), "\n", {});
    ASSERT_EQ (lines.size(), 17);

    // The order is part of the check: line i must start with label i. The two empty labels match
    // any line, so those lines are tested for emptiness separately.
    const char* labels[] = {"Version: ",
                            "Build Date: ",
                            "Format: ",
                            "JUCE Version: ",
                            "",
                            "Operating System: ",
                            "Device Manufacturer: ",
                            "Device Model: ",
                            "CPU Vendor: ",
                            "CPU Model: ",
                            "CPU Cores (Physical): ",
                            "CPU Cores (Logical): ",
                            "",
                            "OpenGL Version: ",
                            "OpenGL GLSL Version: ",
                            "GPU Vendor: ",
                            "GPU Model: "};
    for (int i = 0; i < 17; ++i)
        EXPECT_TRUE (lines[i].startsWith (labels[i])) << "line " << i + 1 << ": " << lines[i];
    EXPECT_TRUE (lines[4].isEmpty());
    EXPECT_TRUE (lines[12].isEmpty());

    EXPECT_EQ (lines[0], "Version: 1.0.8");
    EXPECT_EQ (lines[1], "Build Date: " + page.buildDate);
    EXPECT_EQ (lines[2],
               "Format: " + juce::String (juce::AudioProcessor::getWrapperTypeDescription (processor().wrapperType)));
    EXPECT_EQ (lines[3], "JUCE Version: JUCE v7.0.5");
    EXPECT_EQ (lines[5], "Operating System: Linux Test OS 1");
    EXPECT_EQ (lines[9], "CPU Model: Fast CPU");
    EXPECT_EQ (lines[10], "CPU Cores (Physical): 4");
    EXPECT_EQ (lines[11], "CPU Cores (Logical): 8");
    // OpenGL is off in the tests: its lines end after the label.
    for (int i = 13; i < 17; ++i)
        EXPECT_EQ (lines[i], labels[i]);
}

TEST_F (AboutTest, OpenGLTextsAreReadUntilKnownThenKept)
{
    auto& page = make();
    page.buildTechSpecs();
    page.buildTechSpecs();
    EXPECT_EQ (fake->openGLReads, 2); // still empty: every report asks again

    // With texts to find, the third report reads them and the fourth reuses them: four reports,
    // three reads.
    fake->gl = {"4.5 (Core Profile) Mesa", "4.50", "Mesa", "llvmpipe"};
    const auto report = page.buildTechSpecs();
    page.buildTechSpecs();
    EXPECT_EQ (fake->openGLReads, 3);
    EXPECT_TRUE (report.contains ("\nOpenGL Version: 4.5 (Core Profile) Mesa\n"));
    EXPECT_TRUE (report.contains ("\nGPU Model: llvmpipe\n"));
}

TEST_F (AboutTest, RealReportNamesNeitherUserNorComputerNorHome)
{
    // No services are set here, so the report comes from the page's own ones and describes the
    // real machine.
    about = std::make_unique<About> (ed());
    const auto report = about->buildTechSpecs();
    EXPECT_TRUE (report.contains ("\nOperating System: Linux"));
    EXPECT_TRUE (report.contains ("JUCE Version: " + juce::SystemStats::getJUCEVersion()));

    for (const auto& secret :
         {juce::SystemStats::getLogonName(), juce::SystemStats::getFullUserName(), juce::SystemStats::getComputerName(),
          juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName()})
    {
        // An empty name is contained in any text and a single letter would match by chance, so
        // both are skipped.
        if (secret.length() > 1)
        {
            EXPECT_FALSE (report.contains (secret)) << secret;
        }
    }
}

TEST_F (AboutTest, SystemFactFilesAreReadAsOneCleanLine)
{
    juce::TemporaryFile file;
    struct Case
    {
        const char* content;
        const char* prettyName;
    };
    // The cases are a quoted value, a bare one, a missing key and one with control characters. In
    // the last, the tab and the escape character go but the printable "[31m" stays, which gives
    // "Oddname[31m".
    for (auto c : {Case{"NAME=\"X\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
                        "Debian GNU/Linux 12 (bookworm)"},
                   Case{"PRETTY_NAME=Plain\n", "Plain"}, Case{"ID=none\n", ""},
                   Case{"PRETTY_NAME=\"Odd\tname\x1b[31m\"\n", "Oddname[31m"}})
    {
        SCOPED_TRACE (c.content);
        file.getFile().replaceWithText (c.content);
        EXPECT_EQ (AboutServices::readPrettyName (file.getFile()), c.prettyName);
    }
    // Spaces at both ends and the second line must go.
    file.getFile().replaceWithText ("  Board Maker Inc.  \nsecond line\n");
    EXPECT_EQ (AboutServices::readFirstLine (file.getFile()), "Board Maker Inc.");
    EXPECT_EQ (AboutServices::readFirstLine (juce::File ("/nonexistent/dmi/sys_vendor")), "");
    // 300 characters are cut to 100, so an odd system file cannot flood the report.
    EXPECT_EQ (AboutServices::cleaned (juce::String::repeatedString ("a", 300)).length(), 100);
}

TEST_F (AboutTest, ButtonsCopyTheReportAndOpenTheSupportPage)
{
    if (!hasDisplay())
        GTEST_SKIP() << "needs a display";
    auto& page = make();
    click (*page.copyTechSpecsButton);
    // The report is built afresh for the comparison; the fake's facts do not change, so both texts
    // must be equal.
    EXPECT_EQ (fake->clipboard, page.buildTechSpecs());
    click (page.getSupportButton);
    EXPECT_EQ (fake->opened, WebLinks::getAddress (WebLinks::support).toString (false));
    // The top-level domain "invalid" is reserved and does not resolve, so an address used in tests
    // leads nowhere.
    EXPECT_TRUE (fake->opened.contains (".invalid"));
}

TEST_F (AboutTest, LayoutKeepsTheCopyButtonAtItsIdealSizeAtAnyWidth)
{
    auto& page = make();
    EXPECT_EQ (page.imageArea, juce::Rectangle<int> (32, 32, 528, 515));
    EXPECT_EQ (page.textArea.getX(), 32 + 528 + 40);
    // With a margin of 32 on both sides, 1038 - 64 leaves 974 pixels; the picture takes 528 and
    // the gap 40, so the text gets 406, from x 600 to 1006.
    EXPECT_EQ (page.textArea.getWidth(), 1038 - 64 - 528 - 40);
    EXPECT_EQ (page.logoArea, juce::Rectangle<int> (page.textArea.getRight() - 62, 32 + 515 - 30, 62, 30));
    EXPECT_EQ (page.getSupportButton.getX(), page.textArea.getX());
    EXPECT_EQ (page.getSupportButton.getWidth(), (int)page.getSupportButton.getIdealWidth());

    struct Case
    {
        int width;
        int imageWidth;
    };
    // The picture gets the width less 64, at least 0 and at most 528: 300 gives 236, 592 just
    // reaches 528, and 40 would give -24 but stops at 0. In these cases nothing is left for the
    // text.
    for (auto c : {Case{64, 0}, Case{40, 0}, Case{592, 528}, Case{300, 236}})
    {
        SCOPED_TRACE (c.width);
        page.setSize (c.width, 579);
        EXPECT_EQ (page.imageArea.getWidth(), c.imageWidth);
        EXPECT_EQ (page.textArea.getWidth(), 0);
        EXPECT_EQ (page.logoArea.getWidth(), 0);
        EXPECT_EQ (page.getSupportButton.getWidth(), 0);
        auto& copy = *page.copyTechSpecsButton;
        EXPECT_EQ (copy.getBounds().getTopLeft(), juce::Point<int> (page.textArea.getX() - 9, 302));
        EXPECT_EQ (copy.getWidth(), copy.getIdealWidth());
        EXPECT_EQ (copy.getHeight(), 24);
    }
    page.setSize (64, 579);
    // At width 64 the text area starts at the margin, x 32, and the button sits 9 to its left, at
    // 23, even though the area has no width.
    EXPECT_EQ (page.copyTechSpecsButton->getPosition(), juce::Point<int> (23, 302));
}

TEST_F (AboutTest, PictureCoversItsAreaWithRoundedCorners)
{
    auto& page = make();
    ASSERT_TRUE (page.backgroundImage.isValid());
    const auto image = render (page);
    const auto area = page.imageArea;
    EXPECT_EQ (image.getPixelAt (area.getX(), area.getY()).getAlpha(), 0); // the corner is cut
    // The right and bottom edges lie one past the last pixel, so 9 back from them is as deep
    // inside as 8 in from the top left.
    for (auto p : {area.getCentre(), area.getTopLeft() + juce::Point<int> (8, 8),
                   area.getBottomRight() - juce::Point<int> (9, 9)})
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getAlpha(), 255) << p.toString();
    EXPECT_EQ (image.getPixelAt (area.getRight() + 5, area.getCentreY()).getAlpha(), 0);
}

TEST_F (AboutTest, PlaceholderPageShowsTheBuildDate)
{
    AboutPanel panel (ed());
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (60, 56, 1100, 650));
    EXPECT_EQ (panel.buildDate, juce::Time::getCompilationDate().toString (true, true));
    const auto image = render (panel);
    // Only whole glyphs that fit the 120 px box at x 490 are drawn, near y 325.
    int inside = 0, outside = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 128)
                ++(x >= 490 && x < 610 && y >= 315 && y < 365 ? inside : outside);
    // Enough solid pixels inside show that text was drawn at all; none outside show that it does
    // not spill over the box.
    EXPECT_GT (inside, 50);
    EXPECT_EQ (outside, 0);
}
