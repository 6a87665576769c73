/*
 * Checks that font requests end at the embedded typefaces, at three levels. pickFace is tested as
 * a plain mapping from name and style to a Face, the getters and makers are tested for handing out
 * one shared typeface object, and both look-and-feels are asked for a typeface through JUCE's own
 * call. Typefaces are compared by address, so an equal-looking copy would fail.
 */
#include "ui/look/PhatLookAndFeel.h"
#include "ui/look/TransparentCalloutLookAndFeel.h"
#include "ui/look/ZuvFonts.h"

#include <gtest/gtest.h>

using zuvFonts::Face;

namespace
{
struct PickCase
{
    const char* name;
    const char* style;
    Face expected;
};

// Empty on purpose: it ties the test body to its parameter type, and each PickCase below runs as a
// test of its own.
class FacePicker : public ::testing::TestWithParam<PickCase>
{
};

TEST_P (FacePicker, MapsRequestOntoEmbeddedFace)
{
    const auto& c = GetParam();
    EXPECT_EQ (zuvFonts::pickFace (c.name, c.style), c.expected) << c.name << " / " << c.style;
}

// The cases fix the order of the rules. "Light" in the name wins over a Bold style, Montserrat
// wins over Jost when both are named, and Jost ignores the style. Bold must stand as its own word,
// in any case, so SemiBold and ExtraBold fall to the medium face. Other families and empty names
// get medium too, even when bold is asked for.
INSTANTIATE_TEST_SUITE_P (Requests, FacePicker,
                          ::testing::Values (PickCase{"Montserrat Light", "Bold", Face::montserratLight},
                                             PickCase{"montserrat light", "Regular", Face::montserratLight},
                                             PickCase{"Montserrat", "SemiBold", Face::montserratMedium},
                                             PickCase{"Montserrat", "ExtraBold", Face::montserratMedium},
                                             PickCase{"Montserrat", "bold", Face::montserratBold},
                                             PickCase{"Montserrat", "Bold Italic", Face::montserratBold},
                                             PickCase{"Montserrat", "Regular", Face::montserratMedium},
                                             PickCase{"MONTSERRAT", "Medium", Face::montserratMedium},
                                             PickCase{"Jost", "Regular", Face::jostBlack},
                                             PickCase{"JOST", "Bold", Face::jostBlack},
                                             PickCase{"Montserrat Jost", "Regular", Face::montserratMedium},
                                             PickCase{"<Sans-Serif>", "Regular", Face::montserratMedium},
                                             PickCase{"Helvetica", "Bold", Face::montserratMedium},
                                             PickCase{"", "", Face::montserratMedium}));

TEST (EmbeddedFaces, AreCreatedOnceAndShared)
{
    zuvFonts::preloadTypefaces();

    for (auto* getter : {&zuvFonts::getMontserratMedium, &zuvFonts::getMontserratLight, &zuvFonts::getMontserratBold,
                         &zuvFonts::getJostBlack})
    {
        // Holding the first pointer keeps its typeface alive, so equal addresses cannot come from
        // memory that was freed and used again.
        auto first = getter();
        ASSERT_NE (first, nullptr);
        EXPECT_EQ (first.get(), getter().get());
    }

    EXPECT_TRUE (zuvFonts::getJostBlack()->getName().containsIgnoreCase ("Jost"));
    // The weight may be reported in the style or in the family name, and either is accepted.
    EXPECT_TRUE (zuvFonts::getMontserratLight()->getStyle().containsIgnoreCase ("Light") ||
                 zuvFonts::getMontserratLight()->getName().containsIgnoreCase ("Light"));
}

struct MakerCase
{
    const char* label;
    // A plain function pointer, so makers without arguments fit directly, and those that take a
    // height are wrapped in lambdas without captures, which convert to it.
    juce::FontOptions (*make)();
    juce::Typeface::Ptr (*face)();
    float height;
};

class FontMakers : public ::testing::TestWithParam<MakerCase>
{
};

TEST_P (FontMakers, CarryTheEmbeddedFaceAtTheirHeight)
{
    const auto& c = GetParam();
    const auto options = c.make();

    // Checked first because options without a typeface would leave the choice to a lookup by name,
    // and the comparisons below would mean little.
    ASSERT_NE (options.getTypeface(), nullptr) << c.label;
    EXPECT_EQ (options.getTypeface().get(), c.face().get()) << c.label;
    EXPECT_FLOAT_EQ (options.getHeight(), c.height) << c.label;
    // A font made from them resolves to the same face whatever the look-and-feel.
    EXPECT_EQ (juce::Font (options).getTypefacePtr().get(), c.face().get()) << c.label;
}

INSTANTIATE_TEST_SUITE_P (
    Makers, FontMakers,
    ::testing::Values (
        MakerCase{"montserrat 15", [] { return zuvFonts::makeMontserrat (15.0f); }, &zuvFonts::getMontserratMedium,
                  15.0f},
        MakerCase{"montserrat bold 23", [] { return zuvFonts::makeMontserratBold (23.0f); },
                  &zuvFonts::getMontserratBold, 23.0f},
        MakerCase{"jost 18", [] { return zuvFonts::makeJost (18.0f); }, &zuvFonts::getJostBlack, 18.0f},
        MakerCase{"montserrat 17", &zuvFonts::makeMontserrat17, &zuvFonts::getMontserratMedium, 17.0f},
        MakerCase{"montserrat light 16", &zuvFonts::makeMontserratLight16, &zuvFonts::getMontserratLight, 16.0f},
        MakerCase{"montserrat bold 18", &zuvFonts::makeMontserratBold18, &zuvFonts::getMontserratBold, 18.0f}));

TEST (TypefaceRequests, LookAndFeelsAnswerWithThePickedFace)
{
    PhatLookAndFeel phat;
    TransparentCalloutLookAndFeel callout;

    const juce::Font light (juce::FontOptions ("Montserrat Light", 14.0f, juce::Font::plain));
    const juce::Font bold (juce::FontOptions ("Montserrat", 14.0f, juce::Font::bold));
    // A family that is not embedded must end at the medium face, as the Helvetica case does in the
    // table above.
    const juce::Font other (juce::FontOptions ("Arial", 14.0f, juce::Font::plain));

    // The casts give both list elements one type; with two different pointer types the list could
    // not be deduced.
    for (juce::LookAndFeel* lnf : {static_cast<juce::LookAndFeel*> (&phat), static_cast<juce::LookAndFeel*> (&callout)})
    {
        EXPECT_EQ (lnf->getTypefaceForFont (light).get(), zuvFonts::getMontserratLight().get());
        EXPECT_EQ (lnf->getTypefaceForFont (bold).get(), zuvFonts::getMontserratBold().get());
        EXPECT_EQ (lnf->getTypefaceForFont (other).get(), zuvFonts::getMontserratMedium().get());
    }
}
} // namespace
