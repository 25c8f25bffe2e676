#pragma once

#include "CompleteFileWriter.h"

/** Told what a series of writes makes, so that the series can be taken back should
    the process die before it ends (OperationJournal keeps such a record in the data
    folder). A temporary file is told before it is made, anything else right after:
    a kill at any moment leaves nothing of the series that was not told, but for the
    instant between a step and its telling.

    Each call returns false when it could not record, and the writer then gives up,
    taking back what it made itself. Implementations say which threads may call.
*/
class WriteRecorder
{
public:
    virtual ~WriteRecorder() = default;

    /** Before a temporary file (CompleteFileWriter's hidden file beside its target) is made. */
    virtual bool recordTemporaryFile (const juce::File& file) = 0;
    /** After a file was made where there was none. */
    virtual bool recordCreatedFile (const juce::File& file) = 0;
    /** After a folder was made where there was none. */
    virtual bool recordCreatedFolder (const juce::File& folder) = 0;
    /** Why the last record could not be made. */
    virtual juce::String getProblem() const = 0;

    /** An opener for CompleteFileWriter that records the temporary file before it opens
        it through open (the writer's default when empty). Without a recorder, open. */
    static CompleteFileWriter::StreamOpener openerFor (WriteRecorder* recorder,
                                                       CompleteFileWriter::StreamOpener open = {});

    /** CompleteFileWriter::write, its temporary file and (when the target was new)
        the target told to the recorder, which may be null. A target made whose
        record fails is removed again, and the write fails. */
    static CompleteFileWriter::Outcome write (WriteRecorder* recorder, const juce::File& target,
                                              const CompleteFileWriter::Body& body,
                                              CompleteFileWriter::Mode mode = CompleteFileWriter::Mode::replace,
                                              const CompleteFileWriter::StreamOpener& open = {});

    /** Makes the folder with its missing parents, each one made told to the recorder
        (which may be null), outermost first. False when it could not be made or told. */
    static bool createFolder (WriteRecorder* recorder, const juce::File& folder);
};
