// The dialogs as a person meets them: over the editor's background in a real window,
// clicked and typed at through the window's peer. Snapshots land in build/gallery.

#include "BareDisplay.h"
#include "DialogTestSupport.h"
#include "ui/dialogs/ConfirmContent.h"
#include "ui/dialogs/PresetNameContent.h"
#include "ui/look/LookTestSupport.h"

namespace
{
using namespace dialogTest;
using lookTest::pixelNear;

// Puts the owner on the desktop as a real window and sends keys, clicks and wheel moves through
// its peer, so that focus and event routing take part in each test. The constructor keeps a
// picture of the undisturbed owner, against which the tests later compare the dimmed and the
// restored background.
struct DialogWindow : ::testing::Test
{
    DialogWindow()
    {
        // Needed for keys to reach the owner when no dialog is open, which the closing test relies
        // on.
        owner.setWantsKeyboardFocus (true);
        owner.addToDesktop (0);
        owner.setTopLeftPosition (40, 40);
        owner.setVisible (true);
        // The window gets time to appear before focus is requested, and focus gets time to arrive
        // before the picture is taken.
        settle (200);
        bareDisplay::focusWindow (owner.getWindowHandle());
        settle (200);
        before = owner.createComponentSnapshot (owner.getLocalBounds());
    }

    // The mouse event goes through the peer, so it has to be sent before the owner leaves the
    // desktop and loses that peer.
    ~DialogWindow() override
    {
        // The pointer leaves for a corner: the next test's buttons open where it was clicked.
        mouse ({ 1.0f, 1.0f }, {});
        owner.removeFromDesktop();
    }

    // Dereferenced without a check, so it may only be used between addToDesktop and
    // removeFromDesktop.
    juce::ComponentPeer& peer() { return *owner.getPeer(); }

    // The position is in the owner's coordinates. The modifiers state which buttons are held at
    // that moment, so a press or a release is simply a change between one event and the next.
    void mouse (juce::Point<float> at, juce::ModifierKeys mods)
    {
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::Time::currentTimeMillis());
    }

    // Moves onto the target first, so it is hovered before the button goes down, then holds the
    // button for 30 ms with messages running. The target must survive that pause, because the
    // release is aimed at the same spot.
    void click (juce::Component& target)
    {
        const auto at = owner.getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
        mouse (at, {});
        mouse (at, juce::ModifierKeys::leftButtonModifier);
        pumpMessages (30);
        mouse (at, {});
    }

    // Returns whether something in the window consumed the key.
    bool press (const juce::KeyPress& key) { return peer().handleKeyPress (key); }

    // Each character is sent as key code and as text, without modifiers, so capitals arrive
    // without Shift. Whether a key was consumed is not checked here.
    void type (const juce::String& text)
    {
        for (auto c : text)
            press (juce::KeyPress ((int) c, {}, c));
    }

    juce::Image snapshot (const juce::String& name)
    {
        // Rendered from the component tree rather than read from the screen, so other windows
        // can't get into the picture.
        auto image = owner.createComponentSnapshot (owner.getLocalBounds());
        lookTest::saveToGallery (name, image);
        return image;
    }

    // Outside the card the editor shows through black at 0.55. Checked on the brightest
    // spots of the editor's image, where a wrong darkness shows most.
    void expectDimmedBackground (const juce::Image& image, juce::Rectangle<int> card)
    {
        std::vector<juce::Point<int>> spots;

        // Samples every third pixel in both directions. The card is widened by 4 pixels so that
        // its edge doesn't count as background.
        for (int y = 2; y < before.getHeight(); y += 3)
            for (int x = 2; x < before.getWidth(); x += 3)
                if (! card.expanded (4).contains (x, y))
                    spots.emplace_back (x, y);

        // Only the first eight places end up sorted, brightest first; the rest stay in no
        // particular order. It needs at least eight spots.
        std::partial_sort (spots.begin(), spots.begin() + 8, spots.end(), [this] (auto a, auto b)
                           { return before.getPixelAt (a.x, a.y).getBrightness() > before.getPixelAt (b.x, b.y).getBrightness(); });
        // Index 7 is the darkest of the eight. If even the brightest spots were dark, a wrong
        // darkness would hardly change them and the comparison would prove little. A failure here
        // leaves only this helper, and the calling test goes on.
        ASSERT_GT (before.getPixelAt (spots[7].x, spots[7].y).getBrightness(), 0.5f);

        // Black at alpha 140 leaves 115 / 255 of each channel, so a value of 200 should show as
        // about 90.
        const auto dim = juce::Colour (0xFF000000).withAlpha ((juce::uint8) 140);

        for (auto p = spots.begin(); p != spots.begin() + 8; ++p)
            EXPECT_TRUE (pixelNear (image, p->x, p->y, before.getPixelAt (p->x, p->y).overlaidWith (dim), 2));
    }

    // The dark glass inside the card, away from text, inside its light outline.
    void expectCard (const juce::Image& image, juce::Rectangle<int> card)
    {
        // For the card at (16, 174) sized 480 x 180 these are (472, 194) near the top right and
        // (40, 316) near the bottom left.
        for (auto p : { card.getTopRight() + juce::Point<int> (-24, 20), card.getBottomLeft() + juce::Point<int> (24, -38) })
            EXPECT_LT (image.getPixelAt (p.x, p.y).getBrightness(), 0.2f) << p.toString();

        const auto y = card.getCentreY();
        // The outline is compared with the glass 6 pixels further in, so the check needs no exact
        // colour. On the right side getRight() is one past the last column: for a card from 16 to
        // 496 the outline is read at 495 and the glass at 489.
        EXPECT_GT (image.getPixelAt (card.getX(), y).getBrightness(),
                   image.getPixelAt (card.getX() + 6, y).getBrightness() + 0.05f);
        EXPECT_GT (image.getPixelAt (card.getRight() - 1, y).getBrightness(),
                   image.getPixelAt (card.getRight() - 7, y).getBrightness() + 0.05f);
    }

    void expectButtonBody (const juce::Image& image, juce::Component& button)
    {
        // A point near the button's left end instead of its centre, converted to the owner's
        // coordinates because the image shows the whole owner.
        const auto at = owner.getLocalPoint (&button, juce::Point<int> (8, 16));
        EXPECT_TRUE (pixelNear (image, at.x, at.y, juce::Colour (0xFF2D2D2D), 2)) << button.getName();
    }

    template <typename ContentType>
    ContentType* openContent()
    {
        auto* host = newestHost (owner);
        // Null when no dialog is open or when its content has another type, so each test asserts
        // on the pointer before using it.
        return host != nullptr ? dynamic_cast<ContentType*> (host->getContent()) : nullptr;
    }

    // The content's bounds are relative to its container. Converted to the owner's coordinates
    // they match the pixels of a snapshot at scale 1.
    juce::Rectangle<int> cardBounds (juce::Component& content)
    {
        return owner.getLocalArea (content.getParentComponent(), content.getBounds());
    }

    // Declared before the owner, so it is constructed first and destroyed last and covers the
    // whole life of the window.
    bareDisplay::ExclusiveFocus focusLock;
    TestDialogOwner owner;
    // The owner without a dialog, taken at the end of the constructor.
    juce::Image before;
};

TEST_F (DialogWindow, MessageWithOneButtonAnswersAClickOnce)
{
    ASSERT_NE (nullptr, owner.getPeer());
    std::vector<int> results;
    // An empty cancel text gives a message with a single button; the cancel button still exists
    // but must be hidden.
    ZuvDialog::Factory::showConfirm (&owner, "Preset not loaded", "We couldn't load this preset. Please try again.",
                                     "OK", "", [&] (int r)
                                     { results.push_back (r); });
    settle();

    auto* content = openContent<ZuvDialog::ConfirmContent>();
    ASSERT_NE (nullptr, content);
    EXPECT_TRUE (newestHost (owner)->hasKeyboardFocus (false));
    const auto card = cardBounds (*content);
    // Centred in the 512 x 528 owner: (512 - 480) / 2 = 16 and (528 - 180) / 2 = 174.
    EXPECT_EQ (juce::Rectangle<int> (16, 174, 480, 180), card);

    const auto image = snapshot ("dialog_confirm_one_button");
    expectDimmedBackground (image, card);
    expectCard (image, card);
    expectButtonBody (image, content->confirmButton);
    EXPECT_FALSE (content->cancelButton.isVisible());

    click (content->confirmButton);
    // The first click pumps messages for 30 ms, so this one lands during the closing fade. The
    // content still exists then, but the click must not add a second result.
    click (content->confirmButton);
    settle();

    EXPECT_EQ (std::vector<int> { 1 }, results);
    EXPECT_EQ (0, owner.getOpenDialogCount());
    EXPECT_EQ (0, owner.getNumChildComponents());

    // Nothing is left behind: the editor shows as before.
    const auto after = snapshot ("dialog_confirm_closed");
    // The first point is the middle of the window, where the card stood; the second, near the
    // corner, was only darkened. A tolerance of 0 demands the exact original colours.
    EXPECT_TRUE (pixelNear (after, 256, 264, before.getPixelAt (256, 264), 0));
    EXPECT_TRUE (pixelNear (after, 6, 6, before.getPixelAt (6, 6), 0));
}

TEST_F (DialogWindow, ConfirmWithTwoButtonsCancelsOnEscapeAndSwallowsKeysWhileClosing)
{
    std::vector<int> results;
    ZuvDialog::Factory::showConfirm (&owner, "Delete Preset",
                                     "Are you sure you want to permanently delete\n\"Warm Crunch\"?", "Delete",
                                     "Cancel", [&] (int r)
                                     { results.push_back (r); });
    settle();

    auto* content = openContent<ZuvDialog::ConfirmContent>();
    ASSERT_NE (nullptr, content);
    const auto card = cardBounds (*content);
    const auto image = snapshot ("dialog_confirm_two_buttons");
    expectDimmedBackground (image, card);
    expectCard (image, card);
    expectButtonBody (image, content->confirmButton);
    expectButtonBody (image, content->cancelButton);
    // The text was passed as "Delete", so the dialog turns button captions into capitals.
    EXPECT_EQ (juce::String ("DELETE"), content->confirmButton.getButtonText());

    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::escapeKey)));
    // Long enough for the posted answer to arrive and short enough to stay inside the 250 ms fade.
    pumpMessages (40); // mid-fade
    EXPECT_EQ (std::vector<int> { 0 }, results);
    ASSERT_TRUE (newestHost (owner) == nullptr || newestHost (owner)->isClosing());

    // Mid-fade: keys stop at the closing dialog and clicks do nothing.
    ASSERT_EQ (1u, owner.dialogHosts.size());
    EXPECT_TRUE (press (juce::KeyPress ('x', {}, 'x')));
    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::returnKey)));
    click (content->confirmButton);
    settle();

    // Neither the letter nor Return got past the closing dialog, and neither Return nor the click
    // added an answer to the Escape already reported.
    EXPECT_EQ (0, owner.keysReachingOwner);
    EXPECT_EQ (std::vector<int> { 0 }, results);
    EXPECT_TRUE (owner.dialogHosts.empty());

    // With the dialog gone, keys reach the editor again.
    press (juce::KeyPress ('x', {}, 'x'));
    // Shows that the counter does react to a key, which gives the zero above its meaning.
    EXPECT_EQ (1, owner.keysReachingOwner);
}

TEST_F (DialogWindow, ReturnConfirmsAndAMessageDialogCanOpenFromTheAnswer)
{
    std::vector<int> results;
    ZuvDialog::Factory::showConfirm (&owner, "Overwrite Preset", "\"Lead\" already exists. Overwrite it?",
                                     "OVERWRITE", "CANCEL",
                                     [&] (int r)
                                     {
                                         results.push_back (r);
                                         // Opened from inside the first answer, with both button
                                         // texts empty. Its results are shifted by 10 to tell them
                                         // apart: confirming gives 11, cancelling would give 10.
                                         ZuvDialog::Factory::showConfirm (&owner, "Preset not saved", "Disk full.",
                                                                          "", "", [&] (int r2)
                                                                          { results.push_back (10 + r2); });
                                     });
    settle();

    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::returnKey)));
    settle();
    EXPECT_EQ (std::vector<int> { 1 }, results);
    EXPECT_EQ (1, owner.getOpenDialogCount());
    // The second dialog opened while the first was still there, yet a single darkness may remain.
    // The background check below would also fail on a doubled layer.
    EXPECT_EQ (1, owner.countDimHolders());

    const auto image = snapshot ("dialog_message_after_answer");
    auto* message = openContent<ZuvDialog::ConfirmContent>();
    ASSERT_NE (nullptr, message);
    expectDimmedBackground (image, cardBounds (*message));

    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0)));
    settle();
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ ((std::vector<int> { 1, 11 }), results);
    EXPECT_EQ (0, owner.getOpenDialogCount());
    EXPECT_EQ (nullptr, owner.newestDialogHost.getComponent());
}

TEST_F (DialogWindow, PresetNameFieldIsSelectedTypedOverAndConfirmedWithReturn)
{
    std::vector<std::pair<int, juce::String>> results;
    ZuvDialog::Factory::showPresetNameDialog (&owner, "Save Preset", "Enter a name for your preset.", "Default",
                                              [&] (int r, const juce::String& text)
                                              { results.emplace_back (r, text); });
    settle();

    auto* content = openContent<ZuvDialog::PresetNameContent>();
    ASSERT_NE (nullptr, content);
    auto& field = content->textEditor;
    EXPECT_TRUE (field.hasKeyboardFocus (false));
    // The suggestion "Default" has 7 characters and the end of the range is exclusive, so 0 to 7
    // means that the whole text is selected.
    EXPECT_EQ (juce::Range<int> (0, 7), field.getHighlightedRegion());

    const auto card = cardBounds (*content);
    // This card is 192 high, so its top is at (528 - 192) / 2 = 168.
    EXPECT_EQ (juce::Rectangle<int> (16, 168, 480, 192), card);
    const auto image = snapshot ("dialog_preset_name");
    expectDimmedBackground (image, card);
    expectButtonBody (image, content->primaryButton);
    expectButtonBody (image, content->cancelButton);

    // The field: its grey body and the white focus ring on its left edge.
    const auto fieldAt = owner.getLocalPoint (&field, juce::Point<int> (0, 0));
    EXPECT_TRUE (pixelNear (image, fieldAt.x + 8, fieldAt.y + 16, juce::Colour (0xFF2D2D2D), 2));
    EXPECT_TRUE (pixelNear (image, fieldAt.x, fieldAt.y + 16, juce::Colours::white, 8));

    // Typing replaces the suggestion; Escape stays with the field.
    type ("Lead Tone");
    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::escapeKey)));
    // A dialog answers a key through a posted call, so messages have to run before the empty
    // result list proves that Escape didn't cancel.
    settle (50);
    EXPECT_TRUE (results.empty());
    snapshot ("dialog_preset_name_typed");

    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::returnKey)));
    settle();
    ASSERT_EQ (1u, results.size());
    EXPECT_EQ (1, results[0].first);
    // Exactly the typed text: had the suggestion not been selected, "Default" would still be part
    // of it.
    EXPECT_EQ (juce::String ("Lead Tone"), results[0].second);
    EXPECT_TRUE (owner.dialogHosts.empty());
}

TEST_F (DialogWindow, LongNamesStayClearOfTheFieldsRoundedEnds)
{
    ZuvDialog::Factory::showPresetNameDialog (&owner, "Save Preset", "Enter a name for your preset.", "Default", {});
    settle();
    auto* content = openContent<ZuvDialog::PresetNameContent>();
    ASSERT_NE (nullptr, content);
    auto& field = content->textEditor;
    type (juce::String::repeatedString ("MW", 40)); // far wider than the field, caret at the end
    settle (50);

    // Between the focus ring and the end of each rounded end only the field's grey shows.
    const auto fieldAt = owner.getLocalPoint (&field, juce::Point<int>());
    // Read from the editor class, so the checked area follows when the inset changes.
    const auto inset = ZuvDialog::ZuvDialogTextEditor::cornerInset;
    // Drawn at normal and at double density, as text may spill into the ends at one scale and not
    // at the other.
    for (const auto scale : { 1, 2 })
    {
        const auto image = owner.createComponentSnapshot (owner.getLocalBounds(), true, (float) scale);
        lookTest::saveToGallery ("dialog_preset_name_long_" + juce::String (scale * 100), image);

        // Collects each stray point instead of failing at the first, so that one message shows
        // where the text runs under the ends.
        juce::StringArray underTheEnds;
        // Looks at rows 8 to 23 and, from column 3 up to the inset, at each column and its mirror
        // image on the right. Starting at 3 leaves out the focus ring. At scale 2 a point is read
        // at twice its coordinates, the first pixel of its 2 x 2 block.
        for (int y = 8; y < 24; ++y)
            for (int x = 3; x < inset; ++x)
                for (const auto column : { x, field.getWidth() - 1 - x })
                    if (! pixelNear (image, (fieldAt.x + column) * scale, (fieldAt.y + y) * scale, juce::Colour (0xFF2D2D2D), 6))
                        underTheEnds.add (juce::String (column) + "," + juce::String (y));

        EXPECT_TRUE (underTheEnds.isEmpty()) << "text under the rounded ends at " << scale << "x: "
                                             << underTheEnds.joinIntoString (" ").substring (0, 200);
    }
}

TEST_F (DialogWindow, PresetNameCancelReportsZeroWithTheText)
{
    std::vector<std::pair<int, juce::String>> results;
    // The spaces around the name are deliberate: they would be missing from the result if the
    // dialog trimmed the text.
    ZuvDialog::Factory::showPresetNameDialog (&owner, "Save Preset", "Enter a name for your preset.", " Spaced ",
                                              [&] (int r, const juce::String& text)
                                              { results.emplace_back (r, text); });
    settle();

    auto* content = openContent<ZuvDialog::PresetNameContent>();
    ASSERT_NE (nullptr, content);

    // Without focus the field shows no ring.
    owner.grabKeyboardFocus();
    const auto image = owner.createComponentSnapshot (owner.getLocalBounds());
    const auto fieldAt = owner.getLocalPoint (&content->textEditor, juce::Point<int> (0, 0));
    // The same spot on the left edge is white while the field has focus; here it must show the
    // grey of the body.
    EXPECT_TRUE (pixelNear (image, fieldAt.x, fieldAt.y + 16, juce::Colour (0xFF2D2D2D), 8));

    // Cancelling still passes the text along, so a caller has to look at the number to tell the
    // two answers apart.
    click (content->cancelButton);
    settle();
    ASSERT_EQ (1u, results.size());
    EXPECT_EQ (0, results[0].first);
    EXPECT_EQ (juce::String (" Spaced "), results[0].second) << "passed on exactly as typed";
}
TEST_F (DialogWindow, LongMessageScrollsUnderTheWheel)
{
    const auto message = "A message far longer than the card. "
                         + juce::String::repeatedString ("It goes on and on, line after line. ", 40);
    ZuvDialog::Factory::showConfirm (&owner, "Long", message, "OK", "Cancel", {});
    settle();

    auto* content = openContent<ZuvDialog::ConfirmContent>();
    ASSERT_NE (nullptr, content);
    auto& label = content->messageLabel;
    // Twice the 180 of the short message. The text needs more room than this, which is why the
    // label has to scroll.
    EXPECT_EQ (360, content->getHeight());
    ASSERT_TRUE (label.isScrollable());

    const auto at = owner.getLocalPoint (&label, label.getLocalBounds().getCentre()).toFloat();
    // The braces zero the remaining fields, so the event carries no sideways movement and no
    // reversed or inertial flag.
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -0.5f;
    peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at, juce::Time::currentTimeMillis(),
                             wheel);
    settle (50);

    // A negative delta moves down through the text: -0.5 takes the position from the top to 70.
    EXPECT_NEAR (70.0, label.getScrollPosition(), 1.0e-3);
    snapshot ("dialog_confirm_long_scrolled");
}

// The card's header as the window shows it: the brand and the title in their warm
// off-white on the dark glass of the card's top.
TEST_F (DialogWindow, HeaderShowsBrandAndTitleInTheirColourOnTheCardsTop)
{
    ZuvDialog::Factory::showConfirm (&owner, "Delete Preset", "Are you sure?", "Delete", "Cancel", [] (int) {});
    settle();
    auto* content = openContent<ZuvDialog::ConfirmContent>();
    ASSERT_NE (nullptr, content);
    const auto image = snapshot ("dialog_confirm_header");

    // The fullest pixel of each label's text carries the text colour itself.
    for (auto* label : { &content->brandLabel, &content->titleLabel })
    {
        // The label's bounds are relative to its parent and are converted so that the loops can
        // read the picture directly.
        const auto area = owner.getLocalArea (label->getParentComponent(), label->getBounds());
        // A default colour is transparent black with brightness 0, so the first lit pixel replaces
        // it.
        juce::Colour brightest;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > brightest.getBrightness())
                    brightest = image.getPixelAt (x, y);
        EXPECT_TRUE (lookTest::near (brightest, juce::Colour (0xFFF2F0E9), 3)) << label->getText();
    }

    // Beside the title, the header is the card's top: near-black glass with a faint sheen.
    const auto card = cardBounds (*content);
    // Measured from the card's top right corner, 24 in and 20 down. The two limits below enclose
    // the brightness: under 0.2 it is still dark glass, above 0.03 it is more than plain black.
    const auto band = image.getPixelAt (card.getRight() - 24, card.getY() + 20);
    EXPECT_LT (band.getBrightness(), 0.2f);
    EXPECT_GT (band.getBrightness(), 0.03f) << "the sheen lifts the top of the card";
}
} // namespace
