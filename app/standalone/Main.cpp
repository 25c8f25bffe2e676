// The entry point of the desktop program: JUCE's standalone wrapper calls this factory
// from its main function and then runs the message loop.
#include "StandaloneFilterApp.h"

juce::JUCEApplicationBase* juce_CreateApplication();

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new StandaloneFilterApp();
}
