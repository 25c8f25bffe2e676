#pragma once

/** A private value holder of an effect (not a host parameter): a plain value in
    [minimum, maximum] on a grid of 0.01 from the minimum.

    set() snaps and clamps every write and skips a value approximately equal to the
    stored one. Owned by one module; written and read on the audio thread only, so
    it neither locks nor notifies anyone.
*/
class InternalSetting
{
public:
    InternalSetting (float minimum, float maximum, float defaultValue) noexcept;

    /** Stores minimum + 0.01 x floor ((v - minimum) / 0.01 + 0.5), clamped. */
    void set (float v) noexcept;
    float get() const noexcept { return value; }

    static constexpr float step = 0.01f;

private:
    float minimum, maximum, value;
};
