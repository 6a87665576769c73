// Sizes, places and captions of the confirm and preset-name dialogs, and the scrolling
// message.

#include "ui/dialogs/ConfirmContent.h"
#include "ui/dialogs/DialogParts.h"
#include "ui/dialogs/PresetNameContent.h"
#include "ui/look/LookTestSupport.h"
#include "ui/look/ZuvFonts.h"

#include <gtest/gtest.h>

namespace
{
using ZuvDialog::ConfirmContent;
using ZuvDialog::PresetNameContent;

// Long enough to pass the height limit of both dialogs, so the message has to scroll in each.
const juce::String longMessage = "This message is much longer than a dialog card can show at once, so it has to scroll. "
                                 + juce::String::repeatedString ("Every line adds to it. ", 60);

TEST (ConfirmContent, HeightFollowsTheMessageBetweenItsLimits)
{
    struct Case
    {
        int messageHeight;
        int cardHeight;
    };
    // The card is the message height plus 112, held between 180 and 360. The 112 is 46 above the
    // message, 12 below it, 32 for the buttons and 22 under them. So 68 still gives 180, 69 gives
    // 181, 247 gives 359, and from 248 on the card stays at 360.
    const Case cases[] = { { 0, 180 }, { 67, 180 }, { 68, 180 }, { 69, 181 }, { 200, 312 }, { 247, 359 }, { 248, 360 }, { 900, 360 } };

    for (auto c : cases)
        EXPECT_EQ (c.cardHeight, ConfirmContent::heightForMessage (c.messageHeight)) << c.messageHeight;
}

TEST (ConfirmContent, OneLineMessageGivesTheSmallCard)
{
    struct Case
    {
        const char* cancel;
        int okX;
        bool cancelShown;
    };

    // An empty cancel text hides that button and centres the other: (480 - 128) / 2 = 176. With
    // both shown, the pair and its gap of 20 take 276, so the first starts at (480 - 276) / 2 =
    // 102 and the second at 102 + 128 + 20 = 250.
    for (auto c : { Case { "", 176, false }, Case { "Cancel", 102, true } })
    {
        SCOPED_TRACE (c.cancel);
        ConfirmContent content ("Preset not loaded", "One short line.", "OK", c.cancel);

        EXPECT_EQ (480, content.getWidth());
        EXPECT_EQ (180, content.getHeight());
        // The label is 68 high because the smallest card leaves that much room, not because one
        // line needs it.
        EXPECT_EQ (juce::Rectangle<int> (14, 46, 452, 68), content.messageLabel.getBounds());
        EXPECT_FALSE (content.messageLabel.isScrollable());
        EXPECT_EQ (juce::Rectangle<int> (c.okX, 126, 128, 32), content.confirmButton.getBounds());
        EXPECT_EQ (c.cancelShown, content.cancelButton.isVisible());

        if (c.cancelShown)
        {
            EXPECT_EQ (juce::Rectangle<int> (250, 126, 128, 32), content.cancelButton.getBounds());
        }
    }
}

TEST (ConfirmContent, LongMessageScrollsInTheTallestCard)
{
    ConfirmContent content ("Delete Preset", longMessage, "Delete", "Cancel");
    auto& label = content.messageLabel;

    // Stops the test here if the text fits after all, since the scrolling checks below would then
    // mean nothing.
    ASSERT_GE (label.getTextHeightForWidth (452), 248);
    EXPECT_EQ (360, content.getHeight());
    EXPECT_EQ (juce::Rectangle<int> (14, 46, 452, 248), label.getBounds());
    EXPECT_TRUE (label.isScrollable());
    // The bar's bounds are relative to the label: it takes the last 10 of the 452 pixels, inside
    // the label and not beside it.
    EXPECT_EQ (juce::Rectangle<int> (442, 0, 10, 248), label.getScrollBar().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (102, 306, 128, 32), content.confirmButton.getBounds());

    // Returns the distance moved, not the position, so the second call is measured from where the
    // first one stopped.
    auto wheelDown = [&label] (bool smooth)
    {
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = -0.1f;
        wheel.isSmooth = smooth;
        const auto before = label.getScrollPosition();
        label.mouseWheelMove (lookTest::mouseAt (label, { 100.0f, 100.0f }), wheel);
        return label.getScrollPosition() - before;
    };

    // The same wheel delta moves 14 pixels from a stepped wheel and 51.2 from a smooth one.
    EXPECT_NEAR (14.0, wheelDown (false), 1.0e-3);
    EXPECT_NEAR (51.2, wheelDown (true), 1.0e-3);

    // New text starts at the top again.
    label.setText (longMessage + " More.", juce::dontSendNotification);
    // The two wheel moves left the position at about 65, so zero here can only come from setting
    // the text.
    EXPECT_EQ (0.0, label.getScrollPosition());
}

TEST (ConfirmContent, CaptionsAreUpperCasedAndButtonsNamedAsGiven)
{
    struct Case
    {
        const char* confirm;
        const char* cancel;
        const char* confirmName;
        const char* confirmCaption;
        const char* cancelName;
        const char* cancelCaption;
    };
    // The name keeps the given case while the caption is upper-cased. In the last row both texts
    // are empty and fall back to OK and CANCEL, so even a hidden cancel button has a name.
    const Case cases[] = {
        { "Delete", "Cancel", "Delete", "DELETE", "Cancel", "CANCEL" },
        { "overwrite", "keep It", "overwrite", "OVERWRITE", "keep It", "KEEP IT" },
        { "", "", "OK", "OK", "CANCEL", "CANCEL" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.confirm);
        ConfirmContent content ("Title", "Message", c.confirm, c.cancel);
        EXPECT_EQ (juce::String (c.confirmName), content.confirmButton.getName());
        EXPECT_EQ (juce::String (c.confirmCaption), content.confirmButton.getButtonText());
        EXPECT_EQ (juce::String (c.cancelName), content.cancelButton.getName());
        EXPECT_EQ (juce::String (c.cancelCaption), content.cancelButton.getButtonText());
        EXPECT_TRUE (content.confirmButton.colourFieldStyle && content.confirmButton.accentHover
                     && content.confirmButton.alwaysLightText && ! content.confirmButton.drawOutline);
    }
}

TEST (ConfirmContent, HeaderKeepsTheBrandAtItsMeasuredWidth)
{
    ConfirmContent content ("A title far too long to fit into the header of a dialog card of this width",
                            "Message", "OK", "");
    // The expected width is measured with the same font instead of written as a number, so the
    // test follows the font's real metrics.
    const auto brandW = ZuvDialog::measureTextWidth ("zuvrik  |", zuvFonts::makeMontserratBold (16.0f)) + 10;

    // A measurement of zero would leave just the 10 pixels of padding and let the layout checks
    // pass with no brand to see.
    EXPECT_GT (brandW, 20);
    EXPECT_EQ (juce::Rectangle<int> (12, 6, brandW, 28), content.brandLabel.getBounds());
    // Brand and title share 456 pixels, the card's 480 less 12 at each side; the title gets what
    // the brand leaves, however long its text is.
    EXPECT_EQ (juce::Rectangle<int> (12 + brandW, 6, 456 - brandW, 28), content.titleLabel.getBounds());

    // A header narrower than the brand gives the brand all of it.
    content.setSize (60, 180);
    // 60 less 12 at each side leaves 36, which the brand fills, so the title's width ends at zero
    // and not below it.
    EXPECT_EQ (36, content.brandLabel.getWidth());
    EXPECT_EQ (0, content.titleLabel.getWidth());
}

TEST (MeasureTextWidth, GrowsWithTheTextAndIsZeroWhenEmpty)
{
    const auto font = zuvFonts::makeMontserrat (16.0f);
    EXPECT_EQ (0, ZuvDialog::measureTextWidth ({}, font));
    EXPECT_LT (ZuvDialog::measureTextWidth ("OK", font), ZuvDialog::measureTextWidth ("OK OK", font));
    EXPECT_LT (ZuvDialog::measureTextWidth ("OK", font), ZuvDialog::measureTextWidth ("OK", zuvFonts::makeMontserrat (32.0f)));
    // Widths round up to whole pixels, so a label of the measured width is never narrower than its
    // text.
    EXPECT_EQ ((int) std::ceil (juce::GlyphArrangement::getStringWidth (juce::Font (font), "zuvrik  |")),
               ZuvDialog::measureTextWidth ("zuvrik  |", font));
}

TEST (PresetNameContent, OneLineMessageLayout)
{
    PresetNameContent content ("Save Preset", "Enter a name for the preset.", "My Preset");

    EXPECT_EQ (480, content.getWidth());
    EXPECT_EQ (192, content.getHeight());
    // The message box ends at 65 + 24 = 89 and the field starts 6 below it, at 95.
    EXPECT_EQ (juce::Rectangle<int> (12, 65, 456, 24), content.messageLabel.getBounds());
    EXPECT_EQ (juce::Rectangle<int> (24, 95, 432, 32), content.textEditor.getBounds());
    EXPECT_EQ (juce::Rectangle<int> (102, 138, 128, 32), content.primaryButton.getBounds());
    EXPECT_EQ (juce::Rectangle<int> (250, 138, 128, 32), content.cancelButton.getBounds());
    EXPECT_EQ (juce::String ("SAVE"), content.primaryButton.getButtonText());
    EXPECT_EQ (juce::String ("CANCEL"), content.cancelButton.getButtonText());
    EXPECT_EQ (juce::String ("My Preset"), content.textEditor.getText());
    EXPECT_FLOAT_EQ (15.0f, content.messageLabel.getFont().getHeight());
    EXPECT_FALSE (content.textEditor.isMultiLine());
}

TEST (PresetNameContent, LongerMessageMovesTheFieldDown)
{
    PresetNameContent oneLine ("Save Preset", "Short.", "");
    PresetNameContent twoLines ("Save Preset", longMessage, "");

    // The message gets at most 36 pixels; the field keeps 6 below it.
    EXPECT_EQ (juce::Rectangle<int> (12, 65, 456, 24), oneLine.messageLabel.getBounds());
    // The box grows evenly about y = 77: 24 high it spans 65 to 89, and 36 high it spans 59 to 95.
    // The field therefore moves down by 6, from 95 to 101, and not by the full 12.
    EXPECT_EQ (juce::Rectangle<int> (12, 59, 456, 36), twoLines.messageLabel.getBounds());
    EXPECT_EQ (juce::Rectangle<int> (24, 101, 432, 32), twoLines.textEditor.getBounds());
    EXPECT_TRUE (twoLines.messageLabel.isScrollable());
}

TEST (TextInputContent, ReturnInTheFieldSubmits)
{
    ZuvDialog::TextInputContent content ("Title", "Message", "abc");
    int submits = 0;

    // No callback is set yet, so Return has to pass without calling anything.
    content.textEditor.returnPressed();
    EXPECT_EQ (0, submits);

    content.onSubmit = [&]
    { ++submits; };
    // Goes through the real key path this time; true means the field consumed the key, so it does
    // not travel on to a parent component.
    EXPECT_TRUE (content.textEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (1, submits);
    EXPECT_EQ (juce::String ("abc"), content.textEditor.getText()) << "no new line";
}
} // namespace
