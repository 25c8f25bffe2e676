/*
 * Wraps a JUCE drawable and recolours it in place by searching for the colour it put there last.
 * The one-colour setColour keeps that in lastColour, while the two-colour overload keeps one entry
 * per source colour. The two records are independent: the overload does not change what getColour
 * or isRecoloured return.
 */
#include "Drawable.h"

#include <algorithm>
#include <iterator>

namespace orv
{
Drawable::Drawable (std::unique_ptr<juce::Drawable> drawableToWrap) : drawable (std::move (drawableToWrap))
{
}

Drawable::~Drawable() = default;

std::unique_ptr<Drawable> Drawable::fromData (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return nullptr;

    auto made = juce::Drawable::createFromImageData (data, numBytes);
    if (made == nullptr)
        return nullptr;
    return std::make_unique<Drawable> (std::move (made));
}

std::unique_ptr<Drawable> Drawable::copyOf (const juce::Drawable* source)
{
    if (source == nullptr)
        return nullptr;
    // Recolouring works on the copy, so the source keeps its colours.
    return std::make_unique<Drawable> (source->createCopy());
}

void Drawable::setColour (juce::Colour newColour)
{
    // Has to be read before the two fields below change, since getColour depends on both. Setting
    // red and then blue replaces black by red, then red by blue.
    const auto previous = getColour();
    recoloured = true;
    lastColour = newColour;

    // Painting recolours every frame; only a real change walks the drawable's tree.
    if (drawable != nullptr && previous != newColour)
        drawable->replaceColour (previous, newColour);
}

void Drawable::setColour (juce::Colour sourceColour, juce::Colour newColour)
{
    auto entry = std::find_if (sourceColours.begin(), sourceColours.end(),
                               [&] (const auto& e) { return e.first == sourceColour.getARGB(); });
    if (entry == sourceColours.end())
    {
        // A source seen for the first time stands for itself, so the first replacement searches
        // for the original colour. White set to grey and then green keeps its key, white, while
        // the second call replaces grey.
        sourceColours.emplace_back (sourceColour.getARGB(), sourceColour);
        entry = std::prev (sourceColours.end());
    }

    const auto previous = entry->second;
    entry->second = newColour;
    if (drawable != nullptr && previous != newColour)
        drawable->replaceColour (previous, newColour);
}

juce::Colour Drawable::getColourFor (juce::Colour sourceColour) const
{
    for (const auto& e : sourceColours)
        if (e.first == sourceColour.getARGB())
            return e.second;
    return sourceColour;
}

void Drawable::drawWithin (juce::Graphics& g, juce::Rectangle<float> area, juce::RectanglePlacement placement,
                           float opacity) const
{
    if (drawable != nullptr)
        drawable->drawWithin (g, area, placement, opacity);
}
} // namespace orv
