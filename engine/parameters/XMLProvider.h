#pragma once

#include "shared/files/CompleteFileWriter.h"

#include <juce_data_structures/juce_data_structures.h>

/** Base of every object whose state is a juce::ValueTree (managers, presets,
    packs, settings, macros, samples).

    Holds the tree, a recursive lock and the listeners that are told before and
    after the tree is replaced as a whole, in the order they were added. Owners
    rebuild themselves in Listener::stateChanged.

    Threads: setState runs on the caller's thread (message thread or a preset-loading
    pool thread) with stateLock held across both notifications. Code that replaces
    the tree by other means takes stateLock, calls notifyBeforeStateChange, changes
    the tree, calls notifyAfterStateChange and releases the lock. The listener list
    has no lock of its own: listeners are added and removed on the message thread,
    and a provider must not be destroyed, nor its listeners changed, while another
    thread may be replacing its state (cancel background jobs first). saveToFile
    serialises under stateLock and writes the file outside it.
*/
class XMLProvider : public juce::ValueTree::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** After a replacement, with the provider's new tree. */
        virtual void stateChanged (const juce::ValueTree& newState) = 0;

        /** Before a replacement, with the tree that still holds the old content. */
        virtual void stateAboutToChange (const juce::ValueTree& oldState);
    };

    explicit XMLProvider (const juce::String& typeName);
    ~XMLProvider() override;

    /** Replaces the tree by the one the XML text describes. Text that does not parse,
        or whose root element is not closed (a file cut off part-way), or that
        GuardedXmlReader refuses, leaves the old tree in place, tells no listener and
        returns false. After the root only white space, comments and processing
        instructions may follow, as XML allows. */
    bool setState (const juce::String& xmlText);

    /** Replaces the tree by the one the element describes; always succeeds. */
    bool setState (const juce::XmlElement& xml);

    /** Tells every listener, in the order added, that the tree is about to change. */
    void notifyBeforeStateChange (const juce::ValueTree& tree);

    /** Tells every listener, in the order added, the new tree. */
    void notifyAfterStateChange();

    /** Writes the tree as a UTF-8 XML file ("\r\n" line ends) whole or not at all
        (CompleteFileWriter): the target is replaced, or with createNew made, only
        once every byte is on disk. A failed outcome, with its reason, leaves the
        target as it was; so does an invalid tree. The temporary file is written
        through openStream when one is given, else through createOutputStream. */
    CompleteFileWriter::Outcome saveToFile (const juce::File& target,
                                            CompleteFileWriter::Mode mode = CompleteFileWriter::Mode::replace,
                                            const CompleteFileWriter::StreamOpener& openStream = {});

    void valueTreeRedirected (juce::ValueTree&) override {}

    juce::ValueTree state;
    juce::ListenerList<Listener> listeners;
    juce::CriticalSection stateLock;

protected:
    /** Opens the stream the temporary file is written through; null when it cannot
        be opened. Overridable so that tests can simulate a failing disk. */
    virtual std::unique_ptr<juce::OutputStream> createOutputStream (const juce::File& temporaryFile);

private:
    void replaceState (juce::ValueTree newState);

    template <typename Callback>
    void callListenersInOrder (Callback&& callback);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XMLProvider)
};
