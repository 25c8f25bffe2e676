#pragma once

#include <juce_graphics/juce_graphics.h>

/** The editor's palette: 53 named ARGB colours, then two layout constants.

    Entries with equal values stay separate names (the three muted greys, the
    spare copies). dialogDim is the only translucent entry. Namespace-scope
    constants built during static initialisation and never changed; readable from
    any thread, the OpenGL render thread included. A colour constant of another
    file that copies an entry must be defined after this header is included.
*/
namespace ThemePalette
{
const juce::Colour textPrimary{0xfff1f1f1};      // main text
const juce::Colour textSecondary{0xff92969e};    // labels, popup menu text
const juce::Colour outline{0xff586368};          // button and control outlines
const juce::Colour windowBackground{0xff1d1d1f}; // main window, popup menus
const juce::Colour panelBackground{0xff25292d};
const juce::Colour innerPanelBackground{0xff2d2f34}; // inner panels, rounded buttons
const juce::Colour dropAreaBackground{0xff1c1d22};   // drag strip
const juce::Colour controlBackground{0xff25262c};    // slider tracks, handle backgrounds
const juce::Colour popupBackground{0xff24262b};      // alert windows, combo popups
const juce::Colour knobBody{0xff3f3f41};
const juce::Colour knobRim{0xff4a4850};
const juce::Colour accent{0xfffcc400}; // accent yellow
const juce::Colour accentDim{0xff5a522e};
const juce::Colour separator{0xff3e4351}; // text editor and list outlines
const juce::Colour popupOutline{0xff586368};
const juce::Colour mutedA{0xff525660};
const juce::Colour mutedB{0xff525660}; // the grey most components copy
const juce::Colour mutedC{0xff525660};
const juce::Colour synthSpectrum{0xff00ba61};   // first spectrum line
const juce::Colour samplerSpectrum{0xffff8a00}; // second spectrum line
const juce::Colour tectra{0xffb545ed};          // third spectrum line, sub-oscillator displays
const juce::Colour blue{0xff3a71ff};            // spare
const juce::Colour red{0xffff4545};             // spare
const juce::Colour pink{0xffff6aa9};            // LFO tab
const juce::Colour teal{0xff33cac1};            // filter response curve
const juce::Colour meterBackground{0xff1c1d22};
const juce::Colour alertRed{0xffe53226};  // missing sample warning
const juce::Colour dialogDim{0xb304060b}; // translucent dimming behind dialogs
const juce::Colour topBarBackground{0xff1d1d1f};
const juce::Colour black{0xff000000};        // spare
const juce::Colour accentAlt{0xfffcc400};    // spare
const juce::Colour synthChannel{0xff00ba61}; // dry/wet, mixer
const juce::Colour samplerChannel{0xffff8a00};
const juce::Colour samplerChannelDim{0xff4a3318}; // sample editor
const juce::Colour volEnvelope{0xff3a71ff};       // modulation colour of envelope 1
const juce::Colour pitchEnvelope{0xffff4545};     // envelope 2
const juce::Colour filterEnvelope{0xff33cac1};    // envelope 3
const juce::Colour lfo{0xffff6aa9};
const juce::Colour keyboard{0xffb5e824};    // key follow and glide
const juce::Colour yellowLight{0xfffff14d}; // spare
const juce::Colour blackAlt{0xff000000};    // spare
const juce::Colour white{0xffffffff};
const juce::Colour darkGrey{0xff1e1f23};   // spare
const juce::Colour whiteAlt{0xffffffff};   // spare
const juce::Colour rowText{0xff757882};    // rows of the popup parameter lists
const juce::Colour legendText{0xff92969e}; // master volume slider legend
const juce::Colour meterTrack{0xff515156};
const juce::Colour blobForeground{0xff4fc3c2}; // new blob's foreground
const juce::Colour blobBackground{0xff7600f0}; // new blob's background
const juce::Colour buttonDark{0xff1d2125};     // preset button, top bar
const juce::Colour lightGrey{0xffbfbfbf};      // spare
const juce::Colour sampleStartMarker{0xffff7b42};
const juce::Colour sampleLoopMarker{0xffffc100};

/** Inner border of labels and text editors: 12 px left and right, none above or below. */
const juce::BorderSize<int> textBorder{0, 12, 0, 12};

/** Size of the small handles centred on points (envelope editor, EQ bands), in px. */
const juce::Rectangle<float> handleBounds{0.0f, 0.0f, 24.0f, 24.0f};
} // namespace ThemePalette

/** Colour of a pack row in state 3 in the pack import overlay. One program-wide
    instance built during static initialisation; read-only afterwards. */
inline const juce::Colour importOverlayStateColour{0xffe06060};
