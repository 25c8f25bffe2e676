#pragma once

/** Registers the editor and the visualiser programs with the processor, so that every
    processor made afterwards has both. Message thread, before the first processor is
    made; it registers them once, and calling it again changes nothing. The plug-in entry point, the standalone app
    and the GUI tests call it. */
void registerEditorFactories();
