/*
 * Compares where an empty text field paints its hint with where it paints the same words once
 * typed. Each field is pictured three times, with the hint, with typed text and blank, and
 * subtracting the blank picture leaves just the ink. The two ink boxes must then start at the same
 * place, give or take a pixel.
 */
#include "support/GuiFixture.h"

#include "ui/browser/NewPackDialog.h"
#include "ui/browser/SaveAsDialog.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
struct PlaceholderTextEditorTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }

    /** The box around the pixels where two pictures of one size differ. */
    static juce::Rectangle<int> changed (const juce::Image& a, const juce::Image& b)
    {
        // An empty rectangle adds nothing to a union, so the box starts at the first differing
        // pixel rather than at (0, 0). Identical pictures leave it empty.
        juce::Rectangle<int> box;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    box = box.getUnion ({ x, y, 1, 1 });
        return box;
    }
};
} // namespace

// The hint of an empty name field stands where the typed name will.
TEST_F (PlaceholderTextEditorTest, NameFieldHintsStartWhereTypedTextStarts)
{
    NewPackDialog newPack (ed());
    SaveAsDialog saveAs (ed());
    newPack.setSize (1176, 808);
    saveAs.setSize (1176, 808);

    const std::pair<juce::TextEditor*, const char*> fields[] = { { newPack.nameField.get(), "Pack Name" },
                                                                 { saveAs.nameEditor.get(), "Preset Name" } };
    for (const auto& [field, hint] : fields)
    {
        SCOPED_TRACE (hint);
        ASSERT_EQ (field->getTextToShowWhenEmpty(), hint);
        // A caret in a focused field could add pixels of its own to the difference.
        ASSERT_FALSE (field->hasKeyboardFocus (false));

        field->setText ({}, false);
        const auto withHint = snapshot (*field, juce::String ("hint_") + hint);
        field->setText (hint, false);
        const auto typed = snapshot (*field, juce::String ("typed_") + hint);
        field->setText ({}, false);
        // The hint is removed for good here, so its picture has to be taken first.
        field->setTextToShowWhenEmpty ({}, juce::Colours::transparentBlack);
        const auto blank = render (*field);

        const auto hintBox = changed (withHint, blank);
        const auto typedBox = changed (typed, blank);
        // Two empty boxes would agree with each other and let the comparison pass with nothing
        // drawn.
        ASSERT_FALSE (hintBox.isEmpty());
        ASSERT_FALSE (typedBox.isEmpty());
        EXPECT_NEAR (hintBox.getX(), typedBox.getX(), 1) << hintBox.toString() << " / " << typedBox.toString();
        EXPECT_NEAR (hintBox.getCentreY(), typedBox.getCentreY(), 1) << hintBox.toString() << " / " << typedBox.toString();
        // Agreement alone isn't enough: both texts could sit against the border, so a minimum
        // inset of 12 is required too.
        EXPECT_GE (hintBox.getX(), 12);
    }
}
