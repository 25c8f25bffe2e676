/*
 * Stores the three given values as they are, with no range check.
 */
#include "Marker.h"

namespace orv
{
Marker::Marker (float sampleIndex, float fractionOfLength, int crossingDirection) noexcept
    : index (sampleIndex), position (fractionOfLength), direction (crossingDirection)
{
}

Marker::~Marker() = default;
} // namespace orv
