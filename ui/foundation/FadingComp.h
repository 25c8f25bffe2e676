#pragma once

/** Mix-in of a component that dims with its panel: a fade amount from 0 (full
    colour) to 1 (muted), stored by its container, which then calls fadeChanged so the
    component can recolour itself and repaint.

    Message thread only.
*/
class FadingComp
{
public:
    virtual ~FadingComp() = default;

    /** Called after a new fade amount was stored. */
    virtual void fadeChanged() = 0;

    /** Stores the amount (clamped to 0..1) and calls fadeChanged. */
    void setFadeAmount (float amount);
    float getFadeAmount() const noexcept { return fadeAmount; }

protected:
    float fadeAmount = 0.0f;
};
