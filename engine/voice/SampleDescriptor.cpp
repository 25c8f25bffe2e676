#include "SampleDescriptor.h"

namespace orv
{
SampleDescriptor::SampleDescriptor() = default;
SampleDescriptor::SampleDescriptor (const SampleDescriptor&) = default;
SampleDescriptor& SampleDescriptor::operator= (const SampleDescriptor&) = default;
SampleDescriptor::~SampleDescriptor() = default;
} // namespace orv
