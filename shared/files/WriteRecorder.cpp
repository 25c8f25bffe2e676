/*
 * Ties the making of files and folders to a record of them. Temporary files are recorded from
 * inside the stream opener, the last point before they exist, while new targets and folders are
 * recorded once made. With a null recorder the same paths run and nothing is recorded.
 */
#include "WriteRecorder.h"

CompleteFileWriter::StreamOpener WriteRecorder::openerFor (WriteRecorder* recorder,
                                                           CompleteFileWriter::StreamOpener open)
{
    if (open == nullptr)
        open = CompleteFileWriter::openFileStream;
    if (recorder == nullptr)
        return open;

    // The recorder is captured as a plain pointer and must outlive the returned opener; open is
    // copied into it.
    return [recorder, open] (const juce::File& file) -> std::unique_ptr<juce::OutputStream>
    {
        // Nothing is made that the record does not name.
        if (!recorder->recordTemporaryFile (file))
            return nullptr;
        return open (file);
    };
}

CompleteFileWriter::Outcome WriteRecorder::write (WriteRecorder* recorder, const juce::File& target,
                                                  const CompleteFileWriter::Body& body, CompleteFileWriter::Mode mode,
                                                  const CompleteFileWriter::StreamOpener& open)
{
    // Has to be read before the write, after which the target exists either way. exists() follows
    // links, so a dangling link needs the second test to count as something already there.
    const bool isNew = !target.exists() && !target.isSymbolicLink();
    bool refused = false;
    auto outcome =
        CompleteFileWriter::write (target, body, mode,
                                   [&] (const juce::File& file) -> std::unique_ptr<juce::OutputStream>
                                   {
                                       if (recorder != nullptr && !recorder->recordTemporaryFile (file))
                                       {
                                           refused = true;
                                           return nullptr;
                                       }
                                       return open != nullptr ? open (file) : CompleteFileWriter::openFileStream (file);
                                   });
    // A null stream alone would look like a file that could not be opened, so the recorder's own
    // reason replaces that one.
    if (refused)
        outcome.problem = recorder->getProblem();

    // Since isNew is required, the deletion below can never hit a target that stood there before
    // this call.
    if (outcome.ok() && isNew && recorder != nullptr && !recorder->recordCreatedFile (target))
    {
        target.deleteFile();
        outcome.problem = recorder->getProblem();
    }
    return outcome;
}

bool WriteRecorder::createFolder (WriteRecorder* recorder, const juce::File& folder)
{
    if (folder.isDirectory())
        return true;
    // A folder equal to its parent is the root, where the recursion must stop. With only "/a"
    // present, "/a/b/c" first makes and records "/a/b", then "/a/b/c".
    if (folder == juce::File() || folder.exists() || folder.getParentDirectory() == folder ||
        !createFolder (recorder, folder.getParentDirectory()))
        return false;

    return folder.createDirectory().wasOk() && folder.isDirectory() &&
           (recorder == nullptr || recorder->recordCreatedFolder (folder));
}
