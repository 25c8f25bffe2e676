#pragma once

/** Keeps libjack from writing to the terminal. With no JACK server running, the
    library reports every failed connection of the audio device scan in several
    lines at each start. This loads libjack the way the JACK device type does (the
    same shared handle) and gives it error and info handlers that drop the text;
    JUCE puts in its own error handler once a JACK device opens, so a running server
    is found and used as before. Without libjack it does nothing.

    Message thread, once, before the audio devices are first scanned.
*/
class JackMessageSilencer
{
public:
    /** True when libjack was found and now stays quiet. */
    static bool install();
};
