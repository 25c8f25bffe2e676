/*
 * Builds StandalonePluginHolder objects directly, on a temporary properties file or on none, and
 * checks what they store and what they bring back. Plugin state is judged through one parameter, a
 * filter cutoff: a test moves it to 0.3, saves or damages the state, and compares the value read
 * later. Other tests cover channel counts, running without an audio device, the last used file and
 * a state file cut short. Where a holder is given settings, the settings are declared first, so
 * the holder, which has just a raw pointer to them, is destroyed before them.
 */
#include "StandaloneTestSupport.h"
#include "app/standalone/StandalonePluginHolder.h"
#include "support/RepeatedText.h"
#include "support/ShortFileStream.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "library/PresetManager.h"

#include <gtest/gtest.h>

namespace
{
using namespace StandaloneTestSupport;

// Must be the ID of a parameter the processor has, because the tests use the result of the lookup
// directly.
const juce::String cutoffId { "synth0-voice0-AnalogFilter1-cutoff" };

// Gives the normalised value, 0 to 1, the scale setValueNotifyingHost takes too, so 0.3 written
// can be compared with 0.3 read.
float cutoffOf (StandalonePluginHolder& holder)
{
    return holder.getRumblixProcessor()->getParamManager().getParameter (cutoffId)->getValue();
}

// GoogleTest makes a new fixture for each test, so tests share no stored settings, while a second
// open() within one test finds what the first left.
class StandalonePluginHolderTest : public ::testing::Test
{
protected:
    TemporaryProperties properties;
};

// The inner scope plays the first run of the app and the code after it the next start; leaving the
// scope destroys the holder and then its settings.
TEST_F (StandalonePluginHolderTest, StateIsSavedToThePropertiesFileAndRestoredAtTheNextStart)
{
    float defaultCutoff = 0.0f;
    {
        auto settings = properties.open();
        StandalonePluginHolder holder (settings.get(), false);
        ASSERT_NE (holder.getRumblixProcessor(), nullptr);
        EXPECT_EQ (holder.getProcessor()->wrapperType, juce::AudioProcessor::wrapperType_Standalone);

        defaultCutoff = cutoffOf (holder);
        holder.getRumblixProcessor()->getParamManager().getParameter (cutoffId)->setValueNotifyingHost (0.3f);
        holder.savePluginState();
        // JUCE's base64 text for a memory block is the byte count, a dot and the data, so the dot
        // shows that a block was stored.
        EXPECT_TRUE (settings->getValue ("filterState").containsChar ('.'));
        // The device state goes in when the holder goes.
    }
    // If the default were already close to 0.3, the last check would pass with nothing restored.
    ASSERT_GT (std::abs (defaultCutoff - 0.3f), 0.01f);

    auto settings = properties.open();
    EXPECT_TRUE (settings->containsKey ("audioSetup"));
    // The fallback is false, so true has to come from the file.
    EXPECT_TRUE (settings->getBoolValue ("shouldMuteInput", false));

    StandalonePluginHolder holder (settings.get(), false);
    pump();
    EXPECT_NEAR (cutoffOf (holder), 0.3f, 1e-4f);
}

TEST_F (StandalonePluginHolderTest, DamagedFilterStateIsIgnoredAndTheDefaultStateLoads)
{
    // A valid state of another processor, cut in half.
    juce::MemoryBlock valid;
    {
        // The cutoff is moved off its default so that applying part of the cut state could show up
        // in the comparison below.
        RumblixAudioProcessor source;
        source.getParamManager().getParameter (cutoffId)->setValueNotifyingHost (0.3f);
        source.getStateInformation (valid);
    }
    juce::MemoryBlock noise (300);
    // A fixed seed gives the same 300 bytes in every run, so a failure can be repeated.
    juce::Random random (3);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);

    // A state nested deeper than the parser's stack allows, as the host wrapper stores it.
    juce::MemoryOutputStream deep;
    {
        // The tags are left open: 8 + 100,000 * 3 = 300,008 bytes of text.
        const auto text = "<PRESET>" + rumblix::test::repeat ("<a>", 100000);
        deep.writeInt (0x21324356);
        deep.writeInt ((int) text.getNumBytesAsUTF8());
        deep << text;
        deep.writeByte (0);
    }

    // The texts break at different stages. "12." has a size but no data, the noise decodes to 300
    // bytes that are no state, and the halved state carries its own shorter size, so it decodes
    // cleanly and is wrong just in content.
    const juce::String damaged[] = {
        deep.getMemoryBlock().toBase64Encoding(),
        "not a state at all",
        "",
        "0.",
        "12.",
        noise.toBase64Encoding(),
        juce::MemoryBlock (valid.getData(), valid.getSize() / 2).toBase64Encoding(),
    };

    float defaultCutoff = 0.0f;
    {
        // Without properties there is no stored state to restore, so this is the true default.
        StandalonePluginHolder reference (nullptr, false);
        defaultCutoff = cutoffOf (reference);
    }

    for (const auto& text : damaged)
    {
        auto settings = properties.open();
        // Replaces what the previous pass left, and must come before the holder is built, which is
        // when the state is read.
        settings->setValue ("filterState", text);
        StandalonePluginHolder holder (settings.get(), false);
        pump (20);
        ASSERT_NE (holder.getRumblixProcessor(), nullptr);
        EXPECT_FALSE (holder.getRumblixProcessor()->getPresetManager().isLoading()) << text;
        EXPECT_NEAR (cutoffOf (holder), defaultCutoff, 1e-6f) << text;
    }
}

TEST_F (StandalonePluginHolderTest, InstrumentHasNoInputSoNoFeedbackLoopAndStereoOut)
{
    auto settings = properties.open();
    StandalonePluginHolder holder (settings.get(), false);
    EXPECT_EQ (holder.getNumInputChannels(), 0);
    EXPECT_EQ (holder.getNumOutputChannels(), 2);
    EXPECT_FALSE (holder.getProcessorHasPotentialFeedbackLoop());
    EXPECT_TRUE ((bool) holder.getMuteInputValue().getValue());

    // Between deletePlugin and createPlugin the holder stays usable and reports no channels.
    holder.deletePlugin();
    EXPECT_EQ (holder.getNumOutputChannels(), 0);
    holder.createPlugin();
    EXPECT_EQ (holder.getNumOutputChannels(), 2);
}

TEST_F (StandalonePluginHolderTest, WithoutAnAudioDeviceTheHolderRunsAndSaysSo)
{
    auto settings = properties.open();
    // A stored set-up naming devices that do not exist falls back to the defaults.
    settings->setValue ("audioSetup", "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"gone\"/>");
    StandalonePluginHolder holder (settings.get(), false);

    // Whether the machine has a device is measured, not assumed, so the test holds with and
    // without one; the error text, the processor and the panel must all agree with it.
    const bool noDevice = holder.getDeviceManager().getCurrentAudioDevice() == nullptr;
    EXPECT_EQ (noDevice, holder.getDeviceError().isNotEmpty());
    if (noDevice)
    {
        EXPECT_FALSE (holder.getRumblixProcessor()->isAudioRunning());
    }

    StandalonePluginHolder::SettingsComponent panel (holder, holder.getDeviceManager(), 0, 0, 2, 2);
    panel.setSize (500, 300);
    EXPECT_EQ (panel.isShowingNoDeviceNotice(), noDevice);
}

TEST_F (StandalonePluginHolderTest, AStateFileCutShortKeepsTheEarlierFileWithOneLineAndTheWarning)
{
    StandalonePluginHolder holder (nullptr, false);
    const auto file = properties.folder.getChildFile ("saved.state");
    ASSERT_TRUE (holder.saveStateToFile (file));
    juce::MemoryBlock earlier;
    ASSERT_TRUE (file.loadFileAsData (earlier));

    // Makes the second state differ from the saved one; otherwise equal bytes at the end would not
    // prove that the earlier file was kept.
    holder.getRumblixProcessor()->getParamManager().getParameter (cutoffId)->setValueNotifyingHost (0.3f);
    juce::MemoryBlock state;
    holder.getProcessor()->getStateInformation (state);
    // The state must be larger than the 1000 bytes the stream below accepts, or nothing would be
    // cut.
    ASSERT_GT (state.getSize(), 1000u);

    holder.setStateFileOpener (rumblix::test::ShortFileStream::opener (1000));
    testing::internal::CaptureStderr();
    EXPECT_FALSE (holder.saveStateToFile (file));
    const juce::String report (testing::internal::GetCapturedStderr());
    EXPECT_EQ (report, "Rumblix: could not save " + file.getFullPathName() + ": only 1000 of "
                           + juce::String (state.getSize()) + " bytes reached the disk (is it full?)\n");
    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    EXPECT_TRUE (after == earlier);

    // The user is told in the warning box the save has always shown.
    pump();
    auto* modals = juce::ModalComponentManager::getInstance();
    ASSERT_EQ (modals->getNumModalComponents(), 1);
    EXPECT_EQ (modals->getModalComponent (0)->getName(), "Error whilst saving");
    // Closes the box and lets the message loop finish with it, so it does not stay open into the
    // next test.
    modals->cancelAllModalComponents();
    pump();
}

TEST_F (StandalonePluginHolderTest, LastStateFileIsTheDialogsStartingPoint)
{
    auto settings = properties.open();
    StandalonePluginHolder holder (settings.get(), false);
    EXPECT_EQ (holder.getLastFile(), juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));

    // The same holder must see the new value, so getLastFile has to look it up at the call.
    settings->setValue ("lastStateFile", "/tmp/some state.bin");
    EXPECT_EQ (holder.getLastFile(), juce::File ("/tmp/some state.bin"));

    StandalonePluginHolder unsaved (nullptr, false);
    EXPECT_EQ (unsaved.getLastFile(), juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
}
} // namespace
