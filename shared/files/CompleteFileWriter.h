#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** Writes a file whole or not at all.

    The bytes go to a hidden temporary file beside the target (the names
    OwnTemporaryFiles knows), which takes the target's place only once every byte is
    on disk: the stream reported no failure, was flushed, and the closed file holds as
    many bytes as were handed to it. A full disk can accept part of the last block
    without an error; a file shorter than what was written is a failed save, and the
    earlier target is left as it was. The replacing rename is atomic: a kill at any
    moment leaves either the earlier file or the new one, never a mixture.

    With createNew the target must not exist yet: the check and the rename are one
    step, so of two writers racing for one name the second is told it is taken.

    Stateless; any thread (one writer per target at a time).
*/
class CompleteFileWriter
{
public:
    enum class Mode
    {
        replace,   ///< the target is created or replaced
        createNew, ///< the target must not exist; it is never replaced
    };

    /** Writes the content into the stream; false when it could not. */
    using Body = std::function<bool (juce::OutputStream&)>;
    /** Opens the stream the temporary file is written through; null when it cannot. */
    using StreamOpener = std::function<std::unique_ptr<juce::OutputStream> (const juce::File&)>;

    /** What a write came to: empty when the target holds the whole new content,
        else why not, in words that follow "cannot write <path>: ". */
    struct Outcome
    {
        juce::String problem;
        /** Set when createNew found the target there already. */
        bool alreadyExists = false;

        bool ok() const noexcept { return problem.isEmpty(); }
        explicit operator bool() const noexcept { return ok(); }
    };

    static Outcome write (const juce::File& target, const Body& body, Mode mode = Mode::replace,
                          const StreamOpener& openStream = {});

    /** The text as UTF-8, without a byte-order mark. */
    static Outcome writeText (const juce::File& target, const juce::String& text, Mode mode = Mode::replace,
                              const StreamOpener& openStream = {});

    static Outcome writeData (const juce::File& target, const void* data, size_t numBytes,
                              Mode mode = Mode::replace, const StreamOpener& openStream = {});

    /** The opener every write uses unless it is given another: a buffered file stream. */
    static std::unique_ptr<juce::OutputStream> openFileStream (const juce::File& file);
};
