#pragma once

#include "AtomicWrapper.h"
#include "MutexWrapper.h"

namespace vtutil
{
/** One property of a tree, cached in an atomic or mutex-guarded wrapper so the render
    thread can read it while the message thread keeps it in step with the tree. Read only:
    nothing written through it reaches the tree. A missing property reads as T().

    Threads: referTo and the tree's notifications on the message thread; get on any thread.
*/
template <typename T>
class CachedValueReadOnly : private juce::CachedValue<T>
{
public:
    CachedValueReadOnly() = default;

    void referTo (juce::ValueTree& tree, const juce::Identifier& property, juce::UndoManager* undoManager)
    {
        juce::CachedValue<T>::referTo (tree, property, undoManager);
    }

    using juce::CachedValue<T>::get;
    using juce::CachedValue<T>::forceUpdateOfCachedValue;
    using juce::CachedValue<T>::getValueTree;
    using juce::CachedValue<T>::getPropertyID;
};
} // namespace vtutil
