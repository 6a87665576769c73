#pragma once

#include "ui/dialogs/ModalMessageLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <vector>

namespace ZuvDialog
{
// The preset menu's list box; it tracks the row under the mouse for the hover fill.
class HoverListBox : public juce::ListBox
{
public:
    HoverListBox();
    ~HoverListBox() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void resized() override;

    // Listens to the rows' container, where the mouse actually is.
    void attachToViewedComponent();

    // Moves the list by whole rows from the row at the top (negative: up).
    void scrollByRows (int rows);

    // Rows one wheel notch moves the list.
    static constexpr int rowsPerNotch = 1;

    int hoverRow = -1;

private:
    class RowContainer;

    juce::WeakReference<juce::Component> viewedComponent;

    void updateHoverRow (const juce::MouseEvent& e);
    void setHoverRow (int row);
    void repaintRowArea (int row);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverListBox)
};

// The list shown in the preset menu's callout: folder headers, presets, and the save
// and delete actions. Folding is kept in the caller's map so it outlives the menu.
class PresetCalloutContent : public juce::Component, public juce::ListBoxModel
{
public:
    enum RowKind
    {
        header = 0,
        preset = 1,
        separator = 2,
        saveAction = 3,
        deleteAction = 4
    };

    struct Row
    {
        int kind = header;
        juce::String name;  // presets: the key; headers: the group key
        juce::String label; // the text shown
        bool isCurrent = false;
        bool isFactory = false;
    };

    using GroupStates = std::map<juce::String, bool>;

    PresetCalloutContent (std::vector<Row> rows, GroupStates* groupStates, bool deleteEnabled,
                          std::function<void (const juce::String&)> onPresetChosen, std::function<void()> onSave,
                          std::function<void()> onDelete, std::function<void()> onDismiss);
    ~PresetCalloutContent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;

    // Rebuilds the visible rows from the folding and fits the content and its callout box.
    void applyHeightToMatchRows();
    bool isGroupExpanded (const Row& headerRow) const;

    // Calls the content's onDismiss if it still exists.
    static void invokeDismiss (juce::WeakReference<juce::Component> content);

    // The height the list needs for its visible rows, margin included.
    static int heightForRowCount (int rowCount);

    static constexpr int rowHeight = 28;
    static constexpr int maxVisibleRows = 14;

    zuvrik::ui::ModalMessageLabel warningLabel;
    std::vector<Row> visibleRows;
    std::vector<Row> allRows;
    GroupStates* groupStates = nullptr;
    GroupStates ownGroupStates;
    std::function<void (const juce::String&)> onPresetChosen;
    std::function<void()> onSave;
    std::function<void()> onDelete;
    std::function<void()> onDismiss;
    bool deleteEnabled = true;
    juce::Point<int> pinnedPosition;
    bool hasPinnedPosition = false;
    bool scrollToCurrentOnResize = false;
    juce::String lastToggledGroup;
    bool scrollToToggledGroup = false;
    HoverListBox list;

private:
    static juce::String groupKeyOf (const Row& row);
    GroupStates& activeGroupStates();
    const GroupStates& activeGroupStates() const;

    void rebuildVisibleRows();
    void fitCalloutBox (int targetHeight);
    int findCurrentRow() const;
    void scrollRowAboveToTop (int row);
    int layoutWarning (int width, int height);

    void paintRowBackground (juce::Graphics& g, const Row& row, int width, int height, bool selected, bool hovered);
    void paintRowForeground (juce::Graphics& g, const Row& row, int width, int height);
    void paintFolderIcon (juce::Graphics& g, bool expanded, int width, int height);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetCalloutContent)
};
} // namespace ZuvDialog
