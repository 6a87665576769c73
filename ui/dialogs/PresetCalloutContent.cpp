/*
 * Shows the preset menu as a scrolling list in a callout, where a click either folds a group of
 * presets or runs a callback and dismisses the menu. The rows passed in stay unchanged in allRows;
 * visibleRows is filtered from them by the folding map, and painting, clicks and scrolling all
 * index into visibleRows. A header click flips the map and notes the group, then
 * applyHeightToMatchRows rebuilds the rows, resizes the callout and scrolls. Callbacks may end the
 * content's life, so clicks work on copies and a weak reference.
 */
#include "ui/dialogs/PresetCalloutContent.h"

#include "state/PresetManager.h"
#include "ui/look/CardPainter.h"
#include "ui/look/ZuvFonts.h"

namespace ZuvDialog
{
namespace
{
    const juce::Colour nearBlack { 0xFF1C1C1C };
    const juce::Colour midGrey { 0xFF8E8E8E };
    // The cast picks withAlpha's 0 to 255 overload rather than the 0.0 to 1.0 one: 0xD9 is 217 of
    // 255, about 85% opaque.
    const juce::Colour hoverFill = midGrey.withAlpha ((juce::uint8) 0xD9);

    // The body runs from a lighter grey at 90% opacity (0xE6) to a darker one at 84% (0xD6), so a
    // little of what lies behind shows through.
    CardStyle calloutCardStyle()
    {
        const auto grey = juce::Colour::fromString ("FF4C4C4C");

        CardStyle style;
        style.shadow1 = { juce::Colours::black.withAlpha ((juce::uint8) 0x4C), 36, 5.0f, 10.0f };
        style.shadow2 = { grey.brighter (0.24f).withAlpha ((juce::uint8) 0x24), 24, 2.0f, 2.0f };
        style.bodyTop = grey.brighter (0.16f).withAlpha ((juce::uint8) 0xE6);
        style.bodyBottom = grey.darker (0.24f).withAlpha ((juce::uint8) 0xD6);
        style.outline = juce::Colours::white.withAlpha ((juce::uint8) 0x2E);
        style.sheen = juce::Colours::white.withAlpha ((juce::uint8) 0x08);
        style.shade = juce::Colours::black.withAlpha ((juce::uint8) 0x2E);
        style.cornerRadius = 12.0f;
        style.outlineWidth = 1.0f;
        return style;
    }

    // Text that does not fit ends in an ellipsis. Callers subtract margins from the width, so a
    // very narrow row can pass a negative one; it becomes 0 here.
    void drawRowText (juce::Graphics& g, const juce::String& text, int x, int width, int height)
    {
        g.drawText (text, x, 0, juce::jmax (0, width), juce::jmax (0, height), juce::Justification::centredLeft, true);
    }

    // The tick's corners are fractions of a box that starts at (12, 6). With a = 16 and a 28 pixel
    // row the box is 12 by 16, so the stroke runs from (13.8, 14.8) down to (16.8, 18.8) and up to
    // (22.2, 9.2).
    void strokeCheckMark (juce::Graphics& g, int a, int height)
    {
        const auto cw = (float) juce::jmax (0, a - 4);
        const auto ch = (float) juce::jmax (0, height - 12);

        juce::Path tick;
        tick.startNewSubPath (12.0f + 0.15f * cw, 6.0f + 0.55f * ch);
        tick.lineTo (12.0f + 0.4f * cw, 6.0f + 0.8f * ch);
        tick.lineTo (12.0f + 0.85f * cw, 6.0f + 0.2f * ch);

        g.setColour (juce::Colours::white);
        g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    constexpr const char* factoryWarningText =
        "Some factory presets couldn't be updated. If this continues, contact support.";
} // namespace

//==============================================================================
// Holds the rows in place of the list's own container. A wheel notch over the rows would
// otherwise scroll twice (the viewport, then the list box through its scroll bar) by an
// amount that leaves a row cut; here it scrolls once, by whole rows. A trackpad's smooth
// scroll still goes to the viewport.
class HoverListBox::RowContainer : public juce::Component
{
public:
    explicit RowContainer (HoverListBox& owner) : list (owner) { setWantsKeyboardFocus (false); }

    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override
    {
        // A purely horizontal scroll has no vertical delta and would otherwise count as a notch
        // upwards, so it takes the default path to the parent too.
        if (wheel.isSmooth || juce::approximatelyEqual (wheel.deltaY, 0.0f))
        {
            juce::Component::mouseWheelMove (e, wheel);
            return;
        }

        // A negative delta means scrolling towards the end of the list, which is a positive row
        // count for scrollByRows.
        list.scrollByRows (wheel.deltaY < 0.0f ? rowsPerNotch : -rowsPerNotch);
    }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        // Keeps the container itself out of the accessibility tree; it is only a holder for the
        // rows.
        return createIgnoredAccessibilityHandler (*this);
    }

private:
    HoverListBox& list;
};

HoverListBox::HoverListBox() : juce::ListBox ("PresetList", nullptr)
{
    auto* view = getViewport();
    auto* old = view->getViewedComponent();
    // This has to be a copy: removeAllChildren empties the array that getChildren refers to, and
    // the loop below still needs the rows.
    const auto rows = old->getChildren(); // the list owns them; only their parent changes
    old->removeAllChildren();

    auto* container = new RowContainer (*this);
    // The viewport owns the container from here on and deletes it, so nothing else may.
    view->setViewedComponent (container, true);
    for (auto* row : rows)
        container->addAndMakeVisible (row);
}

void HoverListBox::scrollByRows (int rows)
{
    auto* view = getViewport();
    const auto rowH = getRowHeight();
    // Rounds to the nearest row before moving, so a list left between rows by a smooth scroll
    // lines up again. With 28 pixel rows and an offset of 40, top is (40 + 14) / 28 = 1; one row
    // down gives 56 and one row up gives 0.
    const auto top = (view->getViewPositionY() + rowH / 2) / rowH;
    view->setViewPosition (view->getViewPositionX(), juce::jmax (0, (top + rows) * rowH));
}

// The viewed component belongs to the base class and outlives this part of the object, so it must
// stop sending mouse events here first. The weak reference is null if it has already gone.
HoverListBox::~HoverListBox()
{
    if (auto* viewed = viewedComponent.get())
        viewed->removeMouseListener (this);
}

// Can be called repeatedly: the listener is registered again only when the viewport shows a
// different component, and the old one is released first.
void HoverListBox::attachToViewedComponent()
{
    auto* viewed = getViewport() != nullptr ? getViewport()->getViewedComponent() : nullptr;
    if (viewed == viewedComponent.get())
        return;

    if (auto* old = viewedComponent.get())
        old->removeMouseListener (this);

    viewedComponent = viewed;
    // The true asks for events from nested children as well; the rows cover the container, so the
    // mouse is mostly over them.
    if (viewed != nullptr)
        viewed->addMouseListener (this, true);
}

void HoverListBox::mouseMove (const juce::MouseEvent& e) { updateHoverRow (e); }

void HoverListBox::mouseDrag (const juce::MouseEvent& e) { updateHoverRow (e); }

// Also runs when the mouse leaves one row for the next; the move that follows sets the hover
// again.
void HoverListBox::mouseExit (const juce::MouseEvent&) { setHoverRow (-1); }

void HoverListBox::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Over the rows the container or the viewport has scrolled already; this listener
    // sees the same event again.
    auto* viewed = viewedComponent.get();
    if (viewed != nullptr && (e.originalComponent == viewed || viewed->isParentOf (e.originalComponent)))
        return;

    juce::ListBox::mouseWheelMove (e, wheel);
}

void HoverListBox::resized()
{
    // The base class lays out the viewport first. The constructor does not start listening, so the
    // first resize is what turns on hover tracking over the rows.
    juce::ListBox::resized();
    attachToViewedComponent();
}

void HoverListBox::updateHoverRow (const juce::MouseEvent& e)
{
    // Events arrive from the list itself and from the rows, each in its own coordinates, so they
    // are converted to the list's before use.
    const auto pos = e.getEventRelativeTo (this).getPosition();
    int row = -1;

    if (auto* view = getViewport(); view != nullptr && pos.x >= 0 && pos.x < getWidth() && getRowHeight() > 0)
    {
        // Turns a position in the list into one in the scrolled content. With the viewport at 0,
        // scrolled by 56, a mouse at y = 30 gives 86, and 86 / 28 is row 3.
        const auto y = pos.y + view->getViewPositionY() - view->getY();
        // Negative values are caught before dividing, because integer division rounds towards zero
        // and would report row 0 for a point just above the rows.
        row = y >= 0 ? y / getRowHeight() : -1;
        if (row >= getListBoxModel()->getNumRows())
            row = -1;
    }

    setHoverRow (row);
}

// Repaints just the row losing the fill and the row gaining it, and nothing while the mouse stays
// within one row. A row of -1 means no hover, and repaintRowArea ignores it.
void HoverListBox::setHoverRow (int row)
{
    if (row == hoverRow)
        return;

    repaintRowArea (hoverRow);
    hoverRow = row;
    repaintRowArea (hoverRow);
}

void HoverListBox::repaintRowArea (int row)
{
    auto* view = getViewport();
    if (row < 0 || view == nullptr)
        return;

    // The reverse of the sum in updateHoverRow: from a row index back to list coordinates. A row
    // scrolled out of view gives an empty intersection, so nothing is repainted.
    const auto top = view->getY() + row * getRowHeight() - view->getViewPositionY();
    repaint (juce::Rectangle<int> (view->getX(), top, view->getViewWidth(), getRowHeight())
                 .getIntersection (getLocalBounds()));
}

//==============================================================================
PresetCalloutContent::PresetCalloutContent (std::vector<Row> rows, GroupStates* states, bool canDelete,
                                            std::function<void (const juce::String&)> presetChosen,
                                            std::function<void()> save, std::function<void()> remove,
                                            std::function<void()> dismiss)
    : visibleRows (std::move (rows)), allRows (visibleRows), groupStates (states), onPresetChosen (std::move (presetChosen)), onSave (std::move (save)), onDelete (std::move (remove)), onDismiss (std::move (dismiss)), deleteEnabled (canDelete)
{
    // allRows is copied from visibleRows in the initialiser list, which relies on visibleRows
    // being declared first in the class. Both hold the full list at this point; folding takes
    // effect once applyHeightToMatchRows has run.
    auto& groups = activeGroupStates();
    for (const auto& row : allRows)
        if (row.kind == header)
            groups.emplace (groupKeyOf (row), true); // keeps a value already there

    setOpaque (false);

    list.setModel (this);
    list.setRowHeight (rowHeight);
    list.setMultipleSelectionEnabled (false);
    // Transparent, so the card painted by this component shows behind the rows.
    list.setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00000000));
    list.setColour (juce::ListBox::outlineColourId, juce::Colour (0x00000000));
    list.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0x80FFFFFF));
    list.getVerticalScrollBar().setColour (juce::ScrollBar::trackColourId, juce::Colour (0xFF383838));
    addAndMakeVisible (list);

    // Added hidden; layoutWarning decides on each resize whether it shows.
    addChildComponent (warningLabel);
}

// Detaches the model first, so the list cannot ask for rows while this object is being torn down.
PresetCalloutContent::~PresetCalloutContent() { list.setModel (nullptr); }

// Headers that end up with the same key share one entry in the folding map and so open and close
// together.
juce::String PresetCalloutContent::groupKeyOf (const Row& row) { return row.name.isNotEmpty() ? row.name : row.label; }

PresetCalloutContent::GroupStates& PresetCalloutContent::activeGroupStates()
{
    // A map passed in is used in place and not copied, so it has to outlive this content.
    return groupStates != nullptr ? *groupStates : ownGroupStates;
}

const PresetCalloutContent::GroupStates& PresetCalloutContent::activeGroupStates() const
{
    return groupStates != nullptr ? *groupStates : ownGroupStates;
}

bool PresetCalloutContent::isGroupExpanded (const Row& headerRow) const
{
    const auto& groups = activeGroupStates();
    const auto it = groups.find (groupKeyOf (headerRow));
    // A group with no entry counts as open.
    return it == groups.end() || it->second;
}

int PresetCalloutContent::heightForRowCount (int rowCount)
{
    // The 8 is the 4 pixel margin above and below the list. Five rows need 5 * 28 + 8 = 148;
    // twenty are capped at 14 * 28 + 8 = 400 and scroll.
    return juce::jmin (maxVisibleRows * rowHeight, rowHeight * juce::jmax (0, rowCount)) + 8;
}

void PresetCalloutContent::invokeDismiss (juce::WeakReference<juce::Component> content)
{
    if (auto* callout = dynamic_cast<PresetCalloutContent*> (content.get()))
    {
        // Runs from a local copy, because dismissing may destroy the content and with it the
        // onDismiss member while it is still executing.
        const auto dismiss = callout->onDismiss;
        if (dismiss)
            dismiss();
    }
}

//==============================================================================
void PresetCalloutContent::paint (juce::Graphics& g)
{
    static const auto style = calloutCardStyle();
    drawCardPanel (g, style, getLocalBounds().toFloat());
}

// Returns the height the warning takes from the top of the list area, or 0 when it is hidden. The
// flag is read anew on every layout.
int PresetCalloutContent::layoutWarning (int width, int height)
{
    if (! PresetManager::factoryPresetUpdateFailed.load())
    {
        warningLabel.setVisible (false);
        return 0;
    }

    warningLabel.setFont (
        juce::Font (juce::FontOptions (juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::plain)));
    warningLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    warningLabel.setText (factoryWarningText, juce::dontSendNotification);
    // Measured after the font and text are set, as the wrapped height depends on both.
    const auto needed = warningLabel.getTextHeightForWidth (width);

    // The warning gets at most half the room, so the list keeps the rest. Of 140 pixels, a text
    // needing 34 gets 34, but one needing 90 gets 70.
    const auto labelH = juce::jmin (height, juce::jmin (needed, height / 2));
    warningLabel.setBounds (4, 4, width, labelH);
    warningLabel.setVisible (true);
    return labelH;
}

void PresetCalloutContent::resized()
{
    const auto w = juce::jmax (0, getWidth() - 8);
    const auto h = juce::jmax (0, getHeight() - 8);

    const auto labelH = layoutWarning (w, h);
    // The warning's height comes out of the list's share; heightForRowCount does not add to the
    // content for it.
    list.setBounds (4, 4 + labelH, w, h - labelH);

    if (scrollToCurrentOnResize)
    {
        // One use only: the request is spent even if no current row is visible. It waits for a
        // resize because the list needs its bounds before it can scroll.
        scrollToCurrentOnResize = false;
        if (const auto current = findCurrentRow(); current >= 0)
        {
            list.selectRow (current, true, true);
            scrollRowAboveToTop (current);
        }
    }
}

int PresetCalloutContent::findCurrentRow() const
{
    // Gives an index into visibleRows, so a current preset inside a folded group is not found and
    // yields -1.
    for (size_t i = 0; i < visibleRows.size(); ++i)
        if (visibleRows[i].kind == preset && visibleRows[i].isCurrent)
            return (int) i;
    return -1;
}

void PresetCalloutContent::scrollRowAboveToTop (int row)
{
    // Leaves one row of context above the given one: row 5 puts row 4 at the top, at 4 * 28 = 112.
    // Rows 0 and 1 both scroll to the start.
    if (auto* viewport = list.getViewport())
        viewport->setViewPosition (viewport->getViewPositionX(), rowHeight * juce::jmax (0, row - 1));
}

//==============================================================================
void PresetCalloutContent::rebuildVisibleRows()
{
    visibleRows.clear();
    // Carries the last header's state over the rows after it. Starting at true keeps presets
    // listed before any header visible.
    bool expanded = true;

    for (const auto& row : allRows)
    {
        if (row.kind == header)
            expanded = isGroupExpanded (row);

        // Folding hides presets only; headers, separators and the actions stay.
        if (row.kind != preset || expanded)
            visibleRows.push_back (row);
    }
}

void PresetCalloutContent::fitCalloutBox (int targetHeight)
{
    auto* box = findParentComponentOfClass<juce::CallOutBox>();
    if (box == nullptr)
    {
        setSize (getWidth(), targetHeight);
        return;
    }

    // Read before any resizing, since that is what moves the box.
    const auto position = hasPinnedPosition ? pinnedPosition : box->getPosition();
    if (targetHeight != getHeight())
    {
        setBounds (getX(), getY(), getWidth(), targetHeight);
        box->setBounds (box->getX(), box->getY(), getWidth(), targetHeight);
    }

    // The callout box re-places itself when its content changes size; keep it where it was.
    box->setTopLeftPosition (position);
    // Sets the position once more after pending layout has run. The box may be closed by then, so
    // the callback holds a safe pointer to it and nothing of this object.
    juce::Component::SafePointer<juce::CallOutBox> safeBox (box);
    juce::Timer::callAfterDelay (1, [safeBox, position]
                                 {
                                     if (auto* b = safeBox.getComponent())
                                         b->setTopLeftPosition (position); });
}

void PresetCalloutContent::applyHeightToMatchRows()
{
    auto* viewport = list.getViewport();
    // Taken before the rows change, because updating the list can shift the scroll offset.
    const auto remembered = viewport != nullptr ? viewport->getViewPosition() : juce::Point<int>();
    // Reads and clears the flag together, so a later call from elsewhere is not mistaken for a
    // header click.
    const bool fromHeaderClick = std::exchange (scrollToToggledGroup, false);

    rebuildVisibleRows();
    // The list must learn the new row count, and get its new size, before the scrolling below; the
    // viewport limits positions to the content it knows.
    list.updateContent();
    fitCalloutBox (heightForRowCount ((int) visibleRows.size()));

    int toggled = -1;
    if (fromHeaderClick)
        for (size_t i = 0; i < visibleRows.size() && toggled < 0; ++i)
            if (visibleRows[i].kind == header && groupKeyOf (visibleRows[i]) == lastToggledGroup)
                toggled = (int) i;

    // Puts the clicked header at the top where the content is long enough: header index 3 goes to
    // 84. Otherwise the old offset is restored.
    if (viewport != nullptr)
        viewport->setViewPosition (toggled >= 0 ? juce::Point<int> (remembered.x, rowHeight * toggled) : remembered);

    if (const auto current = findCurrentRow(); current >= 0)
    {
        // Indices shift when groups fold, so the selection is set again. After a header click the
        // view stays on that group instead of jumping to the current preset.
        list.selectRow (current, true, true);
        if (! fromHeaderClick)
            scrollRowAboveToTop (current);
    }
    else
    {
        list.deselectAllRows();
    }

    repaint();
}

//==============================================================================
int PresetCalloutContent::getNumRows() { return (int) visibleRows.size(); }

void PresetCalloutContent::listBoxItemClicked (int rowIndex, const juce::MouseEvent&)
{
    if (rowIndex < 0 || rowIndex >= (int) visibleRows.size())
        return;

    // A copy, since applyHeightToMatchRows clears visibleRows and a callback may destroy this
    // object.
    const auto row = visibleRows[(size_t) rowIndex];
    const juce::WeakReference<juce::Component> self (this);

    switch (row.kind)
    {
        case header:
        {
            activeGroupStates()[groupKeyOf (row)] = ! isGroupExpanded (row);
            // The group and the flag must be set before applyHeightToMatchRows, which reads both
            // to find the header to scroll to.
            lastToggledGroup = groupKeyOf (row);
            scrollToToggledGroup = true;
            applyHeightToMatchRows();
            // Drops the selection just restored. The current preset keeps its dark fill, which
            // depends on isCurrent and not on selection.
            list.deselectAllRows();
            break;
        }
        case preset:
        {
            list.selectRow (rowIndex, true, true);
            // The callback is copied for the same reason as the row; after it returns, only locals
            // and the weak reference are used.
            const auto chosen = onPresetChosen;
            if (chosen)
                chosen (row.name);
            invokeDismiss (self);
            break;
        }
        case saveAction:
        {
            const auto save = onSave;
            if (save)
                save();
            invokeDismiss (self);
            break;
        }
        case deleteAction:
        {
            // With deletion disabled a click still closes the menu, but deletes nothing.
            if (deleteEnabled)
            {
                const auto remove = onDelete;
                if (remove)
                    remove();
            }
            invokeDismiss (self);
            break;
        }
        default:
            list.deselectAllRows();
            break;
    }
}

//==============================================================================
void PresetCalloutContent::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // A list box may ask for rows beyond the last one, so the index is checked before use.
    if (rowNumber < 0 || rowNumber >= (int) visibleRows.size())
        return;

    const auto& row = visibleRows[(size_t) rowNumber];
    paintRowBackground (g, row, width, height, rowIsSelected, list.hoverRow == rowNumber);
    paintRowForeground (g, row, width, height);
}

void PresetCalloutContent::paintRowBackground (juce::Graphics& g, const Row& row, int width, int height, bool selected,
                                               bool hovered)
{
    // The current preset is dark whether selected or not; the actions turn dark only when
    // selected. Dark wins over the hover fill, and headers and separators get neither.
    const bool dark = (row.kind == preset && row.isCurrent) || (row.kind == saveAction && selected)
                      || (row.kind == deleteAction && selected && deleteEnabled);
    const bool canHover = row.kind == preset || row.kind == saveAction || row.kind == deleteAction;

    if (! dark && ! (canHover && hovered))
        return;

    g.setColour (dark ? nearBlack : hoverFill);
    // In a 28 pixel row the fill is 24 high, so a radius of 12 makes its ends half circles.
    g.fillRoundedRectangle (juce::Rectangle<int> (4, 2, juce::jmax (0, width - 8), juce::jmax (0, height - 4)).toFloat(),
                            12.0f);
}

void PresetCalloutContent::paintRowForeground (juce::Graphics& g, const Row& row, int width, int height)
{
    const auto textW = juce::jmax (0, width - 20);
    g.setColour (juce::Colours::white);

    switch (row.kind)
    {
        case header:
            g.setFont (juce::Font (zuvFonts::makeMontserratBold (18.0f)));
            // Leaves 26 pixels at the right for the folder icon's 20 pixel slot and a gap.
            drawRowText (g, row.label, 10, textW - 26, height);
            paintFolderIcon (g, isGroupExpanded (row), width, height);
            break;

        case preset:
            g.setFont (juce::Font (zuvFonts::makeMontserrat17()));
            if (row.isCurrent)
            {
                const auto a = juce::jmin (textW, 16);
                strokeCheckMark (g, a, height);
                // Both branches end at the same right edge: at width 300 this text spans 26 to
                // 290, and the unticked one 10 to 290, with leading spaces in place of the tick.
                drawRowText (g, "  " + row.label, a + 10, textW - a, height);
            }
            else
            {
                drawRowText (g, "       " + row.label, 10, textW, height);
            }
            break;

        case separator:
            g.setColour (juce::Colours::black);
            g.drawLine ((float) 8, (float) (height / 2), (float) (width - 8), (float) (height / 2), 1.0f);
            break;

        case saveAction:
            g.setFont (juce::Font (zuvFonts::makeMontserrat17()));
            drawRowText (g, "Save Preset", 10, textW, height);
            break;

        case deleteAction:
            g.setFont (juce::Font (zuvFonts::makeMontserrat17()));
            // The disabled colour equals nearBlack, but paintRowBackground never gives a disabled
            // delete row that fill, so the text does not vanish into it.
            g.setColour (deleteEnabled ? juce::Colours::white : juce::Colour::fromString ("FF1C1C1C"));
            drawRowText (g, "Delete Current Preset", 10, textW, height);
            break;

        default:
            break;
    }
}

// Centres a square icon of at most 20 pixels in a slot ending 10 from the right edge. A 300 by 28
// row gives s = 16, L = 272 and T = 6, so the icon spans 272 to 288 across and 6 to 22 down.
void PresetCalloutContent::paintFolderIcon (juce::Graphics& g, bool expanded, int width, int height)
{
    const auto inner = (float) juce::jmax (0, height - 12);
    const auto s = juce::jmin (inner, 20.0f);
    const auto L = (float) juce::jmax (0, width - 20) - 10.0f + (20.0f - s) / 2.0f;
    const auto T = 6.0f + (inner - s) / 2.0f;
    const auto R = L + s, B = T + s;
    const auto r = juce::jmin (0.18f * s, 3.0f);
    const auto tabY = T + 0.33f * s;

    juce::Path folder;
    folder.startNewSubPath (L + r, tabY);
    folder.lineTo (L + 0.1f * s, tabY);
    folder.lineTo (L + 0.2f * s, T + 0.18f * s);
    folder.lineTo (L + 0.65f * s, T + 0.18f * s);
    folder.lineTo (L + 0.75f * s, tabY);
    folder.lineTo (R - r, tabY);
    // Each rounded corner is a curve whose control point is the square corner it replaces.
    folder.quadraticTo (R, tabY, R, tabY + r);
    folder.lineTo (R, B - r);
    folder.quadraticTo (R, B, R - r, B);
    folder.lineTo (L + r, B);
    folder.quadraticTo (L, B, L, B - r);
    folder.lineTo (L, tabY + r);
    folder.quadraticTo (L, tabY, L + r, tabY);
    folder.closeSubPath();

    // An open folder is drawn at 90% opacity, a closed one at 45%.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (expanded ? 0xE6 : 0x73)));
    g.strokePath (folder, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace ZuvDialog
