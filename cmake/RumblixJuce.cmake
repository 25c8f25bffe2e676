# JUCE from Debian's juce-modules-source, compiled once inside the plug-in's
# shared-code archive. Our own libraries, the tests, the benchmarks and the
# tools compile against the same headers and definitions and link that archive.

find_package(JUCE CONFIG REQUIRED)
if(NOT JUCE_VERSION VERSION_EQUAL "7.0.5")
    message(FATAL_ERROR "JUCE 7.0.5 is required, found ${JUCE_VERSION}")
endif()

find_package(PkgConfig REQUIRED)
# Debian's JUCE uses the system codecs; FLAC and Ogg/Vorbis are not linked by JUCE itself.
pkg_check_modules(RUMBLIX_CODECS REQUIRED IMPORTED_TARGET flac vorbisenc vorbisfile vorbis ogg)
# JUCE's own FFT is the slow fallback; its FFTW engine carries the pedals' convolution.
pkg_check_modules(RUMBLIX_FFTW REQUIRED IMPORTED_TARGET fftw3f)
# The threads library's planner lock: our convolutions plan on their loader threads
# while JUCE's FFTs plan on others, each behind its own lock.
find_library(RUMBLIX_FFTW_THREADS fftw3f_threads REQUIRED)

juce_add_plugin(Rumblix
    PRODUCT_NAME "Rumblix"
    COMPANY_NAME "ORV"
    BUNDLE_ID "org.orv.rumblix"
    PLUGIN_MANUFACTURER_CODE Orvx
    PLUGIN_CODE Rmbx
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    COPY_PLUGIN_AFTER_BUILD FALSE
    FORMATS Standalone)

target_compile_definitions(Rumblix PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_JACK=1
    JUCE_ALSA=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_DSP_USE_STATIC_FFTW=1
    # The standalone runs our own application class (app/standalone); JUCE's wrapper
    # still supplies main().
    JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)

target_link_libraries(Rumblix
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_audio_devices
        juce::juce_dsp
        juce::juce_gui_extra
        juce::juce_opengl
        juce::juce_recommended_config_flags
    PUBLIC
        PkgConfig::RUMBLIX_CODECS
        ${RUMBLIX_FFTW_THREADS}
        PkgConfig::RUMBLIX_FFTW
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS)

# JUCE's own sources are not ours to keep warning-free; g++ 12 also reports false
# dangling-pointer warnings from ListenerList in Release builds.
target_compile_options(Rumblix PRIVATE -w)

# Gives a target JUCE's headers and definitions as the plug-in sees them.
function(rumblix_use_juce target)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Rumblix,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Rumblix,COMPILE_DEFINITIONS>)
endfunction()

# Our own code: strict warnings, no fast-math.
function(rumblix_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# An executable (test, benchmark, tool) built from our libraries and the compiled JUCE archive.
function(rumblix_link_executable target)
    rumblix_use_juce(${target})
    rumblix_warnings(${target})
    target_link_libraries(${target} PRIVATE ${ARGN} Rumblix)
endfunction()
