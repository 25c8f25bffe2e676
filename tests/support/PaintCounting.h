#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace rumblix::test
{
/** The component, built as it is, counting the paints it is asked for: shows whether
    a display draws only when what it shows changes. */
template <typename ComponentType>
struct PaintCounting : public ComponentType
{
    using ComponentType::ComponentType;

    void paint (juce::Graphics& g) override
    {
        ++paints;
        ComponentType::paint (g);
    }

    int paints = 0;
};
} // namespace rumblix::test
