#pragma once

/** The codes that an orv::Message carries in its id, with who sends them.

    Codes missing from the list are sent by nobody. "direct" is delivered on the
    sender's thread, "posted" on the message thread. Constants only: readable from
    any thread.
*/
namespace MessageId
{
enum Code : int
{
    sampleChanged = 1,           // synth manager; [0] String: the sample's "uuid"
    presetLoadStarted = 3,       // preset manager; direct (also from the audio thread), then posted
    presetApplied = 4,           // preset manager; posted and direct, end of every load
    defaultPresetLoaded = 5,     // preset manager to itself; posted
    presetListChanged = 6,       // preset manager; direct
    sampleCleared = 8,           // synth manager; direct
    recorderArmed = 10,          // recorder; posted
    recorderDisarmed = 11,       // recorder; posted; [1] String: why, when a take or arming failed
    recordingStarted = 12,       // recorder; posted
    recordingFinished = 13,      // recorder; posted; [0] String: path of the written file
    noteStarted = 14,            // synth manager; direct (audio thread for MIDI); [0] int: note number
    allVoicesIdle = 15,          // synth manager; direct from the audio thread
    sampleListLoaded = 17,       // sample manager; mode chosen by the caller
    waveformRangeChanged = 18,   // waveform view; direct; [0] start, [1] end, [2] zoom, [3] total length (double)
    amplitudeEnvelopeEnded = 19, // synth manager; direct from the audio thread
    presetLoadJobDone = 20,      // preset manager to itself; posted
    stateRestored = 21,          // preset manager to itself; posted
    presetFileLoaded = 22,       // preset manager to itself; posted
    effectChainChanged = 23,     // effect manager; posted; carries an FXMessage
    effectSwitched = 24,         // effect manager; posted
    modulationChanged = 26,      // modulation manager; posted
    sampleMissing = 27,          // synth manager; direct
    macroHoverStarted = 28,      // macro manager; posted; [0] String: "macroA" or "macroB"
    macroHoverEnded = 29,        // macro manager; posted; [0] String: the macro's parameter ID
    macroMappingsChanged = 30,   // macro manager; posted
    macroLabelChanged = 31,      // macro manager; posted
    macroDragStarted = 32,       // macro manager; posted
    macroDragEnded = 33          // macro manager; posted
};
} // namespace MessageId
