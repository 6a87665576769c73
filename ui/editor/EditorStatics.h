#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class TransparentCalloutLookAndFeel;
class ZuvrikWhiteSmallKnobVectorLNF;

// Drawing resources the editor's files share, made on first use and kept for the process.
namespace editorStatics
{
inline const juce::Colour paletteDarkGrey { 0xFF2D2D2D };
inline const juce::Colour paletteNearBlack { 0xFF1C1C1C };
inline const juce::Colour paletteLightGrey { 0xFFE6E7E8 };
inline const juce::Colour paletteMidGrey { 0xFF8E8E8E };

const juce::Font& smallLabelFont();

// One instance for the three small knobs of every editor.
ZuvrikWhiteSmallKnobVectorLNF& whiteSmallKnobLookAndFeel();

// The callout look-and-feel all open editors share; it lives as long as any of them.
std::shared_ptr<TransparentCalloutLookAndFeel> acquireCalloutLookAndFeel();
} // namespace editorStatics
