/*
 * Checks the preset list that opens in a callout, mostly without a window. The tests build plain
 * rows, hand them to the content through a recorder that writes each callback into a log, and call
 * the list's click and paint methods directly with a row number. Expected heights come from 28 px
 * rows plus 4 px of padding above and below, and a test sets a size first because that height is
 * the limit the content then shrinks from. The callout box test adds a parent, and only the wheel
 * test needs a real desktop peer.
 */
#include "ui/dialogs/PresetCalloutContent.h"

#include "state/PresetManager.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using Content = ZuvDialog::PresetCalloutContent;
using Row = Content::Row;

// The second field is the group name under which the fold state is kept, the third the text shown.
// For a preset row the second field is the key passed to the "chosen" callback.
Row header (const char* name, const char* label) { return { Content::header, name, label, false, false }; }
Row presetRow (const char* key, const char* label, bool current = false) { return { Content::preset, key, label, current, false }; }

// The tests address rows by number, so the order separator, save, delete must stay: with n rows
// before them they are rows n, n + 1 and n + 2.
std::vector<Row> withActions (std::vector<Row> rows)
{
    rows.push_back ({ Content::separator, {}, {}, false, false });
    rows.push_back ({ Content::saveAction, {}, {}, false, false });
    rows.push_back ({ Content::deleteAction, {}, {}, false, false });
    return rows;
}

// Factory: Default + 2, User: n presets, then the actions.
std::vector<Row> sampleRows (int userPresets, int currentUser = -1)
{
    // These five rows are fixed, so user preset i is always row 5 + i while both groups are open,
    // and the whole list has 5 + n + 3 rows.
    std::vector<Row> rows { header ("Factory", "FACTORY"), presetRow ("Factory/Default", "Default"),
                            presetRow ("Factory/Grit", "Grit"), presetRow ("Factory/Push", "Push"),
                            header ("User", "USER") };
    for (int i = 0; i < userPresets; ++i)
    {
        const auto name = "P" + juce::String (i);
        // The default of -1 for currentUser matches no index, which leaves the list without a
        // current preset.
        rows.push_back ({ Content::preset, "User/" + name, name, i == currentUser, false });
    }
    return withActions (std::move (rows));
}

// Records what the content calls, in order. The callbacks keep a pointer to this object, so it has
// to be declared before the content and outlive it.
struct Calls
{
    std::vector<juce::String> log;

    std::unique_ptr<Content> make (std::vector<Row> rows, Content::GroupStates* states = nullptr, bool canDelete = true)
    {
        // With a null map the content keeps the fold states in its own ownGroupStates, which the
        // folding test reads.
        return std::make_unique<Content> (
            std::move (rows), states, canDelete, [this] (const juce::String& key)
            { log.push_back ("chosen " + key); },
            [this]
            { log.push_back ("save"); },
            [this]
            { log.push_back ("delete"); },
            [this]
            { log.push_back ("dismiss"); });
    }
};

// A single click at the origin with no modifiers. The position does not matter to these tests
// because listBoxItemClicked gets the row as its own argument.
juce::MouseEvent clickOn (juce::Component& c)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, {}, now, 1, false);
}

// How far the list is scrolled, in pixels; a row lies exactly at the top when this is a multiple
// of 28.
int viewY (Content& c) { return c.list.getViewport()->getViewPositionY(); }

//==============================================================================
TEST (PresetCalloutContent, KeepsEveryGroupOfTheCallersMap)
{
    // "User" arrives folded and must stay so, "Gone" has no rows but must not be dropped, and
    // "Factory" is missing and must be added as open: three entries in the end.
    Content::GroupStates states { { "User", false }, { "Gone", false } };
    Calls calls;
    auto content = calls.make (sampleRows (2), &states);

    EXPECT_EQ (states.size(), 3u);
    EXPECT_TRUE (states["Factory"]);
    EXPECT_FALSE (states["User"]);
    EXPECT_FALSE (states["Gone"]);

    // Factory gives 4 rows, the folded User group 1 and the actions 3, so the 400 px shrink to 8 *
    // 28 + 8 = 232.
    content->setSize (406, 400);
    content->applyHeightToMatchRows();
    EXPECT_EQ (content->getNumRows(), 4 + 1 + 3); // the folded User group shows its header only
    EXPECT_EQ (content->getHeight(), 8 * 28 + 8);

    EXPECT_EQ (content->list.getName(), "PresetList");
    EXPECT_EQ (content->list.getRowHeight(), 28);
    EXPECT_FALSE (content->isOpaque());
}

TEST (PresetCalloutContent, HeaderClicksFoldGroupsAndShrinkTheList)
{
    Calls calls;
    auto content = calls.make (sampleRows (3));
    content->setSize (406, 400);
    content->applyHeightToMatchRows();
    EXPECT_EQ (content->getNumRows(), 4 + 4 + 3);
    EXPECT_EQ (content->getHeight(), 11 * 28 + 8);

    // Folding Factory hides its three presets: 11 rows become 8 and 316 px become 232. The header
    // keeps index 0, so the same click opens the group again.
    content->listBoxItemClicked (0, clickOn (*content));
    EXPECT_FALSE (content->ownGroupStates["Factory"]);
    EXPECT_EQ (content->getNumRows(), 1 + 4 + 3);
    EXPECT_EQ (content->getHeight(), 8 * 28 + 8);
    EXPECT_EQ (content->lastToggledGroup, "Factory");

    content->listBoxItemClicked (0, clickOn (*content));
    EXPECT_EQ (content->getNumRows(), 11);
    // A click on a header is no choice: neither an action nor the dismissal may be called, or the
    // callout would close while the user folds groups.
    EXPECT_TRUE (calls.log.empty());
}

TEST (PresetCalloutContent, HeaderWithoutNameFoldsByItsLabel)
{
    Content::GroupStates states;
    Calls calls;
    auto content = calls.make (withActions ({ header ("", "LOOSE"), presetRow ("A", "A") }), &states);
    content->setSize (406, 200);
    content->applyHeightToMatchRows();

    // The group name is empty, so the label has to serve as the key. Reading with at() throws if
    // "LOOSE" was not stored, where operator[] would quietly add it.
    content->listBoxItemClicked (0, clickOn (*content));
    EXPECT_FALSE (states.at ("LOOSE"));
    EXPECT_EQ (content->getNumRows(), 4);
}

TEST (PresetCalloutContent, LongListsScrollAndTheClickedHeaderMovesToTheTop)
{
    Calls calls;
    // 4 + 21 + 3 = 28 rows would need 792 px, so the height stays at the 400 px given and the list
    // scrolls.
    auto content = calls.make (sampleRows (20));
    content->setSize (406, 400);
    content->applyHeightToMatchRows();
    EXPECT_EQ (content->getHeight(), 400);
    EXPECT_EQ (viewY (*content), 0);

    // Fold Factory after scrolling down: the header row (index 0) comes back to the top.
    content->list.getViewport()->setViewPosition (0, 5 * 28);
    // With Factory folded 25 rows remain, still 708 px, so the list could stay scrolled; a
    // position of 0 therefore comes from the header being moved to the top.
    content->listBoxItemClicked (0, clickOn (*content));
    EXPECT_EQ (viewY (*content), 0);

    // Fold User, now at row 1, with the list scrolled: it lands at the top row.
    content->list.getViewport()->setViewPosition (0, 3 * 28);
    content->listBoxItemClicked (1, clickOn (*content));
    // Two headers and three actions are left. They need 148 px and fit without scrolling, so the
    // count and the height are what is checked.
    EXPECT_EQ (content->getNumRows(), 5);
    EXPECT_EQ (content->getHeight(), 5 * 28 + 8);
}

TEST (PresetCalloutContent, OpensWithTheRowAboveTheCurrentPresetOnTop)
{
    // Pairs of user preset and expected top row. Preset 8 is row 13, so row 12 is on top at 336
    // px, still short of the list's furthest scroll of 784 - 392 = 392 px. Preset 0 is row 5, with
    // the User header above it.
    const std::pair<int, int> cases[] = { { 8, 4 + 8 }, { 0, 4 } };

    for (const auto& [current, topRow] : cases)
    {
        Calls calls;
        auto content = calls.make (sampleRows (20, current));
        content->setSize (406, 400);
        // Set after setSize, since the first layout that scrolls to the current preset clears the
        // flag.
        content->scrollToCurrentOnResize = true;
        content->applyHeightToMatchRows();
        // JUCE calls resized only when the size changes, and this long list keeps its 400 px, so
        // the layout is asked for by hand.
        content->resized();

        EXPECT_EQ (viewY (*content), 28 * topRow) << current;
        EXPECT_EQ (content->list.getSelectedRow(), 5 + current);
        EXPECT_FALSE (content->scrollToCurrentOnResize);
    }

    Calls calls;
    auto first = calls.make (withActions ({ header ("User", "USER"), presetRow ("User/A", "A", true) }));
    first->setSize (406, 200);
    first->applyHeightToMatchRows();
    EXPECT_EQ (viewY (*first), 0); // the current preset itself when nothing is above it
}

TEST (PresetCalloutContent, ClicksCallTheirActionAndThenDismiss)
{
    struct ClickCase
    {
        // The log is compared whole, so it fixes the order too: the action first, then the
        // dismissal. The separator and the rows outside the list (9 and -1) must not even dismiss,
        // while a delete that is not allowed only dismisses.
        int row;
        bool canDelete;
        std::vector<juce::String> log;
    };

    // Rows of sampleRows (1): 0 header, 1-3 factory, 4 header, 5 P0, 6 separator, 7 save, 8 delete.
    const ClickCase cases[] = {
        { 2, true, { "chosen Factory/Grit", "dismiss" } },
        { 5, true, { "chosen User/P0", "dismiss" } },
        { 6, true, {} },
        { 7, true, { "save", "dismiss" } },
        { 8, true, { "delete", "dismiss" } },
        { 8, false, { "dismiss" } },
        { 9, true, {} },
        { -1, true, {} },
    };

    for (const auto& c : cases)
    {
        Calls calls;
        auto content = calls.make (sampleRows (1), nullptr, c.canDelete);
        content->setSize (406, 300);
        content->applyHeightToMatchRows();
        content->listBoxItemClicked (c.row, clickOn (*content));
        EXPECT_EQ (calls.log, c.log) << "row " << c.row;
    }
}

TEST (PresetCalloutContent, ACallbackMayDeleteTheContent)
{
    std::unique_ptr<Content> content;
    int dismissed = 0;
    // The callback destroys the content while its listBoxItemClicked is still running. After the
    // callback the content must not touch its members, and the dismissal that would normally
    // follow is left out.
    content = std::make_unique<Content> (
        sampleRows (1), nullptr, true, [&] (const juce::String&)
        { content.reset(); },
        [] {}, [] {},
        [&]
        { ++dismissed; });
    content->setSize (406, 300);
    content->applyHeightToMatchRows();

    content->listBoxItemClicked (2, clickOn (*content));
    EXPECT_EQ (content, nullptr);
    EXPECT_EQ (dismissed, 0);

    // A null content must be accepted, with nothing called.
    Content::invokeDismiss (nullptr);
}

TEST (PresetCalloutContent, FoldingKeepsTheCalloutBoxWhereItWas)
{
    juce::Component parent;
    parent.setSize (512, 528);

    Calls calls;
    auto owned = calls.make (sampleRows (3));
    auto* content = owned.get();
    content->setSize (406, 11 * 28 + 8);

    // The box refers to the content without owning it. Being declared after the owner, it is
    // destroyed first.
    juce::CallOutBox box (*content, { 54, 49, 406, 1 }, &parent);
    box.setBounds (54, 55, 406, content->getHeight());
    content->pinnedPosition = { 54, 55 };
    content->hasPinnedPosition = true;
    content->applyHeightToMatchRows();

    // The fold shrinks the content from 316 to 232 px, and a CallOutBox places itself anew when
    // its content changes size. The pinned position has to win over that, also after posted calls
    // have run.
    content->listBoxItemClicked (0, clickOn (*content));
    pumpMessages (30);
    EXPECT_EQ (box.getPosition(), juce::Point<int> (54, 55));
    EXPECT_EQ (box.getHeight(), 8 * 28 + 8);
    EXPECT_EQ (content->getHeight(), 8 * 28 + 8);
}

TEST (PresetCalloutContent, FactoryWarningTakesAtMostHalfTheList)
{
    // The flag is shared by the whole process, so it is put back at the end for the tests that
    // follow.
    const bool before = PresetManager::factoryPresetUpdateFailed.load();

    Calls calls;
    auto content = calls.make (sampleRows (5));
    content->setSize (406, 400);
    EXPECT_FALSE (content->warningLabel.isVisible());
    EXPECT_EQ (content->list.getBounds(), juce::Rectangle<int> (4, 4, 398, 392));

    PresetManager::factoryPresetUpdateFailed = true;
    // Setting the flag tells the content nothing; it is the layout that reads it and shows the
    // label.
    content->resized();
    const auto label = content->warningLabel.getBounds();
    EXPECT_TRUE (content->warningLabel.isVisible());
    EXPECT_EQ (content->warningLabel.getText(),
               "Some factory presets couldn't be updated. If this continues, contact support.");
    EXPECT_GT (label.getHeight(), 14);
    EXPECT_EQ (content->list.getY(), 4 + label.getHeight());
    EXPECT_EQ (content->list.getBottom(), 396);

    // 60 - 8 leaves 52 px inside the padding, shared as 26 for the warning and 26 for the list.
    content->setSize (406, 60); // a tiny list: the warning is cut to half the inner height
    EXPECT_EQ (content->warningLabel.getHeight(), 26);
    EXPECT_EQ (content->list.getHeight(), 26);

    PresetManager::factoryPresetUpdateFailed = before;
}

//==============================================================================
juce::Colour pixelOfRow (Content& content, int row, juce::Point<int> at, bool selected = false)
{
    // The image starts out transparent, so an alpha of 0 means that the row painted nothing at
    // that point.
    juce::Image image (juce::Image::ARGB, 398, 28, true);
    juce::Graphics g (image);
    content.paintListBoxItem (row, g, 398, 28, selected);
    return image.getPixelAt (at.x, at.y);
}

bool near (juce::Colour a, juce::Colour b)
{
    // A half-transparent colour is stored multiplied by its alpha and loses a little to rounding
    // when read back, hence the tolerance of 2 per channel.
    const auto close = [] (int x, int y)
    { return std::abs (x - y) <= 2; };
    return close (a.getRed(), b.getRed()) && close (a.getGreen(), b.getGreen()) && close (a.getBlue(), b.getBlue())
           && close (a.getAlpha(), b.getAlpha());
}

TEST (PresetCalloutContent, RowBackgroundsFollowCurrentSelectionAndHover)
{
    Calls calls;
    // Rows here: 0 header, 1-3 factory, 4 header, 5 P0 (current), 6 P1, 7 separator, 8 save, 9
    // delete, which is disabled.
    auto content = calls.make (sampleRows (2, 0), nullptr, false);
    content->setSize (406, 300);
    content->applyHeightToMatchRows();

    const juce::Point<int> inBody { 300, 14 }; // right of any text
    const auto nearBlack = juce::Colour (0xFF1C1C1C);
    const auto hover = juce::Colour (0xD98E8E8E);

    EXPECT_EQ (pixelOfRow (*content, 5, inBody), nearBlack); // current preset
    EXPECT_EQ (pixelOfRow (*content, 6, inBody).getAlpha(), 0);
    EXPECT_EQ (pixelOfRow (*content, 8, inBody, true), nearBlack);    // selected save row
    EXPECT_EQ (pixelOfRow (*content, 9, inBody, true).getAlpha(), 0); // disabled delete row, selected

    content->list.hoverRow = 9;
    // The disabled delete row takes the hover colour although it refused the selection colour
    // above.
    EXPECT_TRUE (near (pixelOfRow (*content, 9, inBody), hover));
    content->list.hoverRow = 0;
    EXPECT_EQ (pixelOfRow (*content, 0, inBody).getAlpha(), 0); // headers never fill

    const auto line = pixelOfRow (*content, 7, { 200, 14 }); // the separator straddles pixel rows 13 and 14
    EXPECT_GT (line.getAlpha(), 0);
    EXPECT_EQ (line.getBrightness(), 0.0f);
    EXPECT_EQ (pixelOfRow (*content, 99, inBody).getAlpha(), 0);
}
TEST (PresetCalloutContent, AWheelNotchScrollsOnceByWholeRows)
{
    Calls calls;
    auto content = calls.make (sampleRows (20));
    content->setSize (406, 400);
    content->applyHeightToMatchRows();
    content->setTopLeftPosition (60, 60);
    content->addToDesktop (0);
    content->setVisible (true);
    pumpMessages (100);
    auto* peer = content->getPeer();
    ASSERT_NE (peer, nullptr);

    // The content is the top-level component, so its local coordinates are also the peer's. The
    // point is the middle of the sixth visible row.
    const auto overRows = content->getLocalPoint (&content->list, juce::Point<int> (100, 5 * 28 + 14)).toFloat();
    auto time = juce::Time::currentTimeMillis();
    auto turn = [&] (float deltaY, bool smooth)
    {
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = deltaY;
        wheel.isSmooth = smooth;
        // Goes in through the peer, the way a real wheel event does, so a notch handled by both
        // the list and its viewport would show up as a double scroll.
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, overRows, time += 50, wheel);
        pumpMessages (20);
        return viewY (*content);
    };

    // A notch as the X11 wheel reports it, down, down and up again: one row each.
    constexpr auto notch = 50.0f / 256.0f;
    const auto step = Content::rowHeight * ZuvDialog::HoverListBox::rowsPerNotch;
    EXPECT_EQ (turn (-notch, false), step);
    EXPECT_EQ (turn (-notch, false), 2 * step);
    EXPECT_EQ (turn (notch, false), step);

    // A trackpad scrolls smoothly, once: by the viewport's own amount.
    const auto before = viewY (*content);
    // 0.1 * 14 * 28 = 39.2, rounded to 39 px: no whole number of rows, so a smooth scroll is seen
    // not to snap to them.
    const auto smoothStep = juce::roundToInt (0.1f * 14.0f * Content::rowHeight); // the viewport's wheel rule
    EXPECT_EQ (turn (-0.1f, true), before + smoothStep);
    content->removeFromDesktop();
}
} // namespace
