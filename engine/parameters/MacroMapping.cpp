/*
 * Copies a macro-to-target assignment and computes the target value for a macro position; the
 * atomic members rule out implicit copying, so it is spelled out.
 */
#include "MacroMapping.h"

MacroMapping::MacroMapping (const MacroMapping& other)
{
    *this = other;
}

MacroMapping& MacroMapping::operator= (const MacroMapping& other)
{
    if (this != &other)
    {
        macroID = other.macroID;
        target = other.target;
        // Fields are copied one at a time, so an edit running meanwhile can leave old and new ones
        // mixed.
        rangeStart.store (other.rangeStart.load());
        rangeEnd.store (other.rangeEnd.load());
        locked.store (other.locked.load());
        relation.store (other.relation.load());
        pickup.store (other.pickup.load());
        inverse.store (other.inverse.load());
    }
    return *this;
}

float MacroMapping::getMappedValue (float macroValue) const noexcept
{
    const float c = inverse.load() ? 1.0f - macroValue : macroValue;
    const float start = rangeStart.load();
    // Range 0.2..0.6 at macro 0.25 gives 0.3, inverted 0.5.
    return start + (rangeEnd.load() - start) * c;
}

int MacroMapping::sideCode (float t, float d) noexcept
{
    if (t > d)
        return 0;
    if (t < d)
        return 1;
    return 2;
}
