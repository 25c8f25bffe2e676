#!/usr/bin/env bash
# The engine, the sound library and the shared tables build without the GUI: none of
# them includes the OpenGL or extra GUI modules, or anything under ui/ (but the
# parameter-change delivery the engine's managers derive from).
set -u
root="$1"
cd "$root" || exit 2
hits=$(grep -rnE '#[[:space:]]*include[[:space:]]*[<"]([^">]*/)?(juce_opengl|juce_gui_extra)|#[[:space:]]*include[[:space:]]*"ui/' \
           --include='*.h' --include='*.hpp' --include='*.cpp' engine library shared \
       | grep -vE '"ui/foundation/(ParamListener|ParamValueCoalescer)\.h"')
if [ -n "$hits" ]; then
    echo "GUI includes in the engine, library or shared code:"
    echo "$hits"
    exit 1
fi
echo "engine, library and shared code include no GUI"
