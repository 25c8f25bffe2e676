#include "SampleDescriptor.h"

namespace orv
{
namespace
{
// Built once: a list of many rows starts each from the defaults without allocating them.
const juce::String& defaultName()
{
    static const juce::String text ("not-set");
    return text;
}

const juce::String& defaultPrimaryTag()
{
    static const juce::String text ("Imported");
    return text;
}

const juce::String& defaultSource()
{
    static const juce::String text ("user");
    return text;
}
} // namespace

SampleDescriptor::SampleDescriptor() : name (defaultName()), primaryTag (defaultPrimaryTag()), source (defaultSource()) {}
SampleDescriptor::SampleDescriptor (const SampleDescriptor&) = default;
SampleDescriptor& SampleDescriptor::operator= (const SampleDescriptor&) = default;
SampleDescriptor::SampleDescriptor (SampleDescriptor&&) noexcept = default;
SampleDescriptor& SampleDescriptor::operator= (SampleDescriptor&&) noexcept = default;
SampleDescriptor::~SampleDescriptor() = default;
} // namespace orv
