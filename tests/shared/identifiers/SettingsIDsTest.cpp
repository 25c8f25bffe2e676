/*
 * Compares the settings identifiers with the default settings embedded as XML. One table holds
 * key, spelling and default text in the order of the XML attributes, and each test parses the XML
 * afresh into a ValueTree. The tests then check the stored text, how it converts to bool, int and
 * double, and that keys are case-sensitive.
 */
#include "shared/identifiers/SettingsIDs.h"

#include "BinaryData.h"

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

namespace
{
struct SettingRow
{
    const juce::Identifier& id;
    const char* text;
    // Kept as text because fromXml stores each attribute as a string, so "0.9" and "false" are
    // compared as written.
    const char* defaultText;
};

// The keys in the order of the embedded defaults ("interfaceZoom" leads).
const SettingRow settingRows[] = {
    {SettingsIDs::interfaceZoom, "interfaceZoom", "0.9"},
    {SettingsIDs::openPanel, "openPanel", "0"},
    {SettingsIDs::helpTipsEnabled, "helpTipsEnabled", "1"},
    {SettingsIDs::tectraMode, "tectraMode", "1"},
    {SettingsIDs::copyImportedSamples, "copyImportedSamples", "1"},
    {SettingsIDs::spectrumResolution, "spectrumResolution", "2"},
    {SettingsIDs::octaveOffset, "octaveOffset", "1"},
    {SettingsIDs::phaseResetMode, "phaseResetMode", "1"},
    {SettingsIDs::tuningScale, "tuningScale", "1"},
    {SettingsIDs::globalTune, "globalTune", "0.5"},         // normalised: 0 semitones
    {SettingsIDs::globalFineTune, "globalFineTune", "0.5"}, // normalised: 0 cents
    {SettingsIDs::a2TuneInHz, "a2TuneInHz", "440"},
    {SettingsIDs::bypassAttackSampler, "bypassAttackSampler", "0"},
    {SettingsIDs::crossfadeSample, "crossfadeSample", "1"},
    {SettingsIDs::disableOpenGL, "disableOpenGL", "false"},
    {SettingsIDs::noteVelocityOn, "noteVelocityOn", "1"},
    {SettingsIDs::tectraGlideOn, "tectraGlideOn", "1"},
    {SettingsIDs::phaseLockEnginesOn, "phaseLockEnginesOn", "0"},
    {SettingsIDs::playSamplePreviews, "playSamplePreviews", "1"},
    {SettingsIDs::declickAttack, "declickAttack", "0"},
    {SettingsIDs::filterDcFix, "filterDcFix", "1"},
    {SettingsIDs::classicMacros, "classicMacros", "0"},
};

juce::ValueTree embeddedDefaults()
{
    // The resource is raw bytes, so its length is passed along with the pointer.
    return juce::ValueTree::fromXml (juce::String::fromUTF8 (BinaryData::settings_xml, BinaryData::settings_xmlSize));
}
} // namespace

TEST (SettingsIDs, EmbeddedDefaultsHoldEveryKeyInOrderWithItsDefault)
{
    const auto tree = embeddedDefaults();
    // Text that does not parse gives an invalid tree, and the checks below would then fail without
    // saying why.
    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (tree.getType(), SettingsIDs::GlobalSettings);
    EXPECT_EQ (SettingsIDs::GlobalSettings.toString(), "GlobalSettings");
    // The settings are properties of the root itself, not child nodes.
    EXPECT_EQ (tree.getNumChildren(), 0);
    // Catches a key present on one side only, and keeps settingRows[i] in range in the loop below.
    ASSERT_EQ (tree.getNumProperties(), (int)std::size (settingRows));

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto& row = settingRows[i];
        SCOPED_TRACE (row.text);
        EXPECT_EQ (row.id.toString(), row.text);
        // Checks the position, while the next line looks the value up by key.
        EXPECT_EQ (tree.getPropertyName (i), row.id);
        EXPECT_EQ (tree[row.id].toString(), row.defaultText);
    }
}

TEST (SettingsIDs, DefaultsReadAsTheirKindsThroughVarConversions)
{
    const auto tree = embeddedDefaults();
    // A string var is true for a non-zero number, "true" or "yes". So "false" reads as false, just
    // as "0" does for classicMacros, and "1" as true.
    EXPECT_FALSE ((bool)tree[SettingsIDs::disableOpenGL]);
    EXPECT_TRUE ((bool)tree[SettingsIDs::noteVelocityOn]);
    EXPECT_FALSE ((bool)tree[SettingsIDs::classicMacros]);
    EXPECT_DOUBLE_EQ ((double)tree[SettingsIDs::interfaceZoom], 0.9);
    EXPECT_DOUBLE_EQ ((double)tree[SettingsIDs::a2TuneInHz], 440.0);
    EXPECT_DOUBLE_EQ ((double)tree[SettingsIDs::globalTune], 0.5);
    // The stored "2" is parsed on conversion; the property itself stays a string.
    EXPECT_EQ ((int)tree[SettingsIDs::spectrumResolution], 2);
}

TEST (SettingsIDs, IdentifiersBuiltFromTheSameTextCompareEqualAndCaseMatters)
{
    EXPECT_EQ (juce::Identifier ("tectraMode"), SettingsIDs::tectraMode);
    // Only the capital T differs, which is enough to make another key.
    EXPECT_NE (juce::Identifier ("globaltune"), SettingsIDs::globalTune);
    EXPECT_EQ (CommonIDs::uuid, juce::Identifier ("uuid"));
}
