#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The four embedded faces, the rule that maps a font request onto them, and the
// font makers every control draws its text with.
namespace zuvFonts
{
juce::Typeface::Ptr getMontserratMedium();
juce::Typeface::Ptr getMontserratLight();
juce::Typeface::Ptr getMontserratBold();
juce::Typeface::Ptr getJostBlack();

void preloadTypefaces();

enum class Face
{
    montserratMedium,
    montserratLight,
    montserratBold,
    jostBlack
};

// The picker rule on a typeface name and style, without touching any typeface.
Face pickFace (const juce::String& typefaceName, const juce::String& typefaceStyle);
juce::Typeface::Ptr getFace (Face face);
juce::Typeface::Ptr pickTypeface (const juce::Font& font);

juce::FontOptions makeMontserrat (float height);
juce::FontOptions makeMontserratBold (float height);
juce::FontOptions makeJost (float height);
juce::FontOptions makeMontserrat17();
juce::FontOptions makeMontserratLight16();
juce::FontOptions makeMontserratBold18();
} // namespace zuvFonts

// Base of the look-and-feels that answer typeface requests with the embedded faces.
class ZuvGlobalLNF : public juce::LookAndFeel_V4
{
public:
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;
};
