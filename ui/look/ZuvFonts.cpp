/*
 * Loads four embedded typefaces once each and maps font requests onto them. A request passes
 * through pickFace, which looks only at the names, and then getFace, which returns the shared
 * typeface. The make functions skip that rule and build font options straight from a known face.
 * ZuvGlobalLNF plugs the same mapping into JUCE's look-and-feel, so fonts requested by name end up
 * on the same faces.
 */
#include "ui/look/ZuvFonts.h"

#include "BinaryData.h"

namespace zuvFonts
{
namespace
{
    // Heap-held and never freed: the faces outlive every editor and no destructor
    // runs at unload.
    juce::Typeface::Ptr* createFace (const char* data, int size)
    {
        return new juce::Typeface::Ptr (juce::Typeface::createSystemTypefaceFor (data, (size_t) size));
    }

    const juce::String& montserratFamily()
    {
        static const juce::String name ("Montserrat");
        return name;
    }

    const juce::String& jostFamily()
    {
        static const juce::String name ("Jost");
        return name;
    }

    const juce::String& montserratLightFamily()
    {
        static const juce::String name ("Montserrat Light");
        return name;
    }

    // JUCE asserts when a typeface is added to options that already carry a name
    // and style, so the family and flags are used only when the face is missing.
    juce::FontOptions makeOptions (const juce::String& family, float height, int flags, juce::Typeface::Ptr face)
    {
        if (face != nullptr)
            return juce::FontOptions (face).withHeight (height);

        return juce::FontOptions (family, height, flags);
    }
} // namespace

juce::Typeface::Ptr getMontserratMedium()
{
    // The function-local static creates the face on the first call, and later calls share it. The
    // other three getters work the same way.
    static auto* face = createFace (BinaryData::MontserratMedium_ttf, BinaryData::MontserratMedium_ttfSize);
    return *face;
}

juce::Typeface::Ptr getMontserratLight()
{
    static auto* face = createFace (BinaryData::MontserratLight_ttf, BinaryData::MontserratLight_ttfSize);
    return *face;
}

juce::Typeface::Ptr getMontserratBold()
{
    static auto* face = createFace (BinaryData::MontserratBold_ttf, BinaryData::MontserratBold_ttfSize);
    return *face;
}

juce::Typeface::Ptr getJostBlack()
{
    static auto* face = createFace (BinaryData::JostBlack_ttf, BinaryData::JostBlack_ttfSize);
    return *face;
}

// Calling this again is cheap: after the first time each getter only returns its stored pointer,
// which is why the functions below can call it freely.
void preloadTypefaces()
{
    getMontserratMedium();
    getMontserratLight();
    getMontserratBold();
    getJostBlack();
}

// The order of the tests decides: "Montserrat Light" in style Bold gives the light face,
// "Montserrat" in "Bold Italic" gives bold, and an unrelated family such as "Arial" gives medium.
Face pickFace (const juce::String& typefaceName, const juce::String& typefaceStyle)
{
    // Lower-casing first makes the name tests below ignore case.
    const auto name = typefaceName.toLowerCase();

    if (name.contains ("montserrat"))
    {
        if (name.contains ("light"))
            return Face::montserratLight;

        if (typefaceStyle.containsWholeWordIgnoreCase ("Bold"))
            return Face::montserratBold;

        return Face::montserratMedium;
    }

    // There is a single Jost face, so the style is not consulted.
    if (name.contains ("jost"))
        return Face::jostBlack;

    return Face::montserratMedium;
}

juce::Typeface::Ptr getFace (Face face)
{
    switch (face)
    {
        case Face::montserratLight:
            return getMontserratLight();
        case Face::montserratBold:
            return getMontserratBold();
        case Face::jostBlack:
            return getJostBlack();
        // Medium leaves the switch and shares the final return, which also catches a value outside
        // the enum.
        case Face::montserratMedium:
            break;
    }

    return getMontserratMedium();
}

juce::Typeface::Ptr pickTypeface (const juce::Font& font)
{
    preloadTypefaces();
    return getFace (pickFace (font.getTypefaceName(), font.getTypefaceStyle()));
}

juce::FontOptions makeMontserrat (float height)
{
    preloadTypefaces();
    return makeOptions (montserratFamily(), height, juce::Font::plain, getMontserratMedium());
}

juce::FontOptions makeMontserratBold (float height)
{
    // The family name and bold flag take effect only if the embedded face is null; otherwise the
    // weight comes from the face itself.
    preloadTypefaces();
    return makeOptions (montserratFamily(), height, juce::Font::bold, getMontserratBold());
}

juce::FontOptions makeJost (float height)
{
    preloadTypefaces();
    return makeOptions (jostFamily(), height, juce::Font::plain, getJostBlack());
}

juce::FontOptions makeMontserrat17() { return makeMontserrat (17.0f); }

juce::FontOptions makeMontserratLight16()
{
    preloadTypefaces();
    // No style flag stands for light, so the fallback carries the weight in its family name, which
    // pickFace also maps to the light face.
    return makeOptions (montserratLightFamily(), 16.0f, juce::Font::plain, getMontserratLight());
}

juce::FontOptions makeMontserratBold18() { return makeMontserratBold (18.0f); }
} // namespace zuvFonts

juce::Typeface::Ptr ZuvGlobalLNF::getTypefaceForFont (const juce::Font& font)
{
    // A null result means the picked face did not load; the medium one is then tried in its place.
    if (auto face = zuvFonts::pickTypeface (font))
        return face;

    return zuvFonts::getMontserratMedium();
}
