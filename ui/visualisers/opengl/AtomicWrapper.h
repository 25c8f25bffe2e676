#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

namespace vtutil
{
/** A bool, int or float whose copy, read and write are atomic, so a value cached from a
    tree on the message thread can be read on the render thread. Any thread. */
template <typename T>
struct AtomicWrapper
{
    AtomicWrapper() = default;
    AtomicWrapper (T initial) noexcept : value (initial) {}
    AtomicWrapper (const AtomicWrapper& other) noexcept : value (other.value.load()) {}

    AtomicWrapper& operator= (const AtomicWrapper& other) noexcept
    {
        value.exchange (other.value.load());
        return *this;
    }

    AtomicWrapper& operator= (T newValue) noexcept
    {
        value.exchange (newValue);
        return *this;
    }

    operator T() const noexcept { return value.load(); }

    std::atomic<T> value { T() };
};
} // namespace vtutil

namespace juce
{
template <>
struct VariantConverter<vtutil::AtomicWrapper<bool>>
{
    static vtutil::AtomicWrapper<bool> fromVar (const var& v) { return (bool) v; }
    static var toVar (const vtutil::AtomicWrapper<bool>& w) { return (bool) w; }
};

template <>
struct VariantConverter<vtutil::AtomicWrapper<int>>
{
    static vtutil::AtomicWrapper<int> fromVar (const var& v) { return (int) v; }
    static var toVar (const vtutil::AtomicWrapper<int>& w) { return (int) w; }
};

template <>
struct VariantConverter<vtutil::AtomicWrapper<float>>
{
    static vtutil::AtomicWrapper<float> fromVar (const var& v) { return (float) (double) v; }
    static var toVar (const vtutil::AtomicWrapper<float>& w) { return (float) w; }
};
} // namespace juce
