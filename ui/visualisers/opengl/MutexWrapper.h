#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <mutex>

namespace vtutil
{
template <typename T>
struct MutexWrapper;

/** A colour whose copy, read and write happen under its own lock (four bytes held
    briefly), so a colour cached from a tree on the message thread can be read on the
    render thread. Transparent black by default. Any thread. */
template <>
struct MutexWrapper<juce::Colour>
{
    MutexWrapper() = default;
    MutexWrapper (juce::Colour initial) : value (initial) {}
    MutexWrapper (const MutexWrapper& other) : value (other.get()) {}

    MutexWrapper& operator= (const MutexWrapper& other)
    {
        if (this != &other)
            set (other.get());

        return *this;
    }

    MutexWrapper& operator= (juce::Colour newValue)
    {
        set (newValue);
        return *this;
    }

    juce::Colour get() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return value;
    }

    void set (juce::Colour newValue)
    {
        const std::lock_guard<std::mutex> guard (lock);
        value = newValue;
    }

    operator juce::Colour() const { return get(); }

private:
    juce::Colour value { 0x00000000 };
    mutable std::mutex lock;
};
} // namespace vtutil

namespace juce
{
/** Colours are stored in trees as hexadecimal ARGB text. */
template <>
struct VariantConverter<vtutil::MutexWrapper<juce::Colour>>
{
    static vtutil::MutexWrapper<juce::Colour> fromVar (const var& v)
    {
        return juce::Colour ((juce::uint32) v.toString().getHexValue32());
    }

    static var toVar (const vtutil::MutexWrapper<juce::Colour>& w)
    {
        return juce::String::toHexString ((int) w.get().getARGB());
    }
};
} // namespace juce
