#pragma once

#include "ui/look/MenuClickShield.h"
#include "ui/rescale/ScreenSource.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zuvRescale
{
// Hosts the real editor at its design size and draws it scaled to 75, 100, 150 or
// 200 percent; carries the size button and its menu; watches that the host really
// shows the size asked for, and remembers the size the user chose.
class Surface : public juce::Component, public juce::Timer, public juce::ComponentListener
{
public:
    // The callout box shows only the menu's own painting.
    class MenuLook : public juce::LookAndFeel_V4
    {
    public:
        void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override {}
        int getCallOutBoxBorderSize (const juce::CallOutBox&) override { return 0; }
    };

    class ResizeButton : public juce::Button, public juce::Timer
    {
    public:
        ResizeButton();
        ~ResizeButton() override;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
        void timerCallback() override;

        // Re-aims the glow at lit (menu open, hovered or held) or unlit; never lit while blocked.
        void updateHover();

        // While a dialog blocks the button: how dark it makes the editor (0..1). Nothing
        // while the button is free.
        std::function<std::optional<float>()> dialogCover;

        juce::Path glyph;
        bool pressedHere = false;
        bool menuOpen = false;
        float hoverValue = 0.0f;
        float hoverFrom = 0.0f;
        float hoverTo = 0.0f;
        double hoverStartMs = 0.0;

    private:
        void advanceHover();
        std::optional<float> currentCover() const;
    };

    class Row : public juce::Button, public juce::Timer
    {
    public:
        Row (int percent, const juce::Font& font);
        ~Row() override;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
        void timerCallback() override;

        int getPercent() const noexcept { return percent; }

        bool isCurrent = false;
        bool isFirst = false;
        bool isLast = false;
        juce::Font font;
        float hoverValue = 0.0f;
        float hoverFrom = 0.0f;
        float hoverTo = 0.0f;
        juce::uint32 hoverStartMs = 0;

    private:
        void startHoverFade (float target);

        int percent;
    };

    class Menu : public juce::Component
    {
    public:
        void paint (juce::Graphics&) override;

        std::vector<std::unique_ptr<Row>> rows;
    };

    class MenuBox : public juce::CallOutBox
    {
    public:
        MenuBox (Menu& menu, juce::Rectangle<int> pointAt, juce::Component& parent, Surface& owner);
        ~MenuBox() override;

        bool keyPressed (const juce::KeyPress&) override;
        void inputAttemptWhenModal() override;

        Surface* owner;
    };

    static constexpr int tickMs = 200;
    static constexpr int fadeTickMs = 16;
    static constexpr int fadeMs = 250;
    static constexpr int confirmTimeoutMs = 1500;
    static constexpr int rowHeight = 32;
    static constexpr int menuWidth = 80;

    Surface (std::unique_ptr<juce::AudioProcessorEditor> content, juce::String title, juce::Font font,
             std::function<void (int, int)> onSize, std::unique_ptr<ScreenSource> screen = {});
    ~Surface() override;

    void resized() override;
    void timerCallback() override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentChildrenChanged (juce::Component&) override;

    // Asks the host for the largest scale that fits and is not above the one asked for.
    void setScale (int percent, bool persist);
    bool fitsOnScreen (int percent) const;
    int detectHostScale() const;
    juce::PropertiesFile::Options makeSettingsOptions() const;

    // The size menu: open or close from the button, fade out, remove at once.
    void showMenu();
    void closeMenu();
    void destroyMenu();

    juce::AudioProcessorEditor* getContent() const noexcept { return content.get(); }
    ResizeButton& getResizeButton() noexcept { return resizeButton; }
    Menu* getMenu() const noexcept { return menu.get(); }
    MenuBox* getMenuBox() const noexcept { return menuBoxRef.getComponent(); }
    int getMenuState() const noexcept { return menuState; }
    int getCurrentPercent() const noexcept { return currentPercent; }
    int getHostScale() const noexcept { return hostScale; }
    int getPendingScale() const noexcept { return pendingScale; }

    // Over the scaled editor: the rest of a double click on a row lands on the resized
    // editor's controls otherwise.
    MenuClickShield clickShield;

private:
    void requestSizeFor (int percent);
    bool fitsOnDisplay (const ScreenSource::Display& display, int percent, double extraScale) const;
    static const ScreenSource::Display& mainDisplayOf (const std::vector<ScreenSource::Display>& displays);
    void runMenuSteps();
    void runScaleSteps();
    bool isDialogOpen() const;
    bool editorShowsOtherMenuOrDialog() const;
    std::optional<float> dialogCover() const;
    std::vector<int> scalesThatFit() const;
    bool menuOffers (const std::vector<int>& scales) const;
    void buildMenu (const std::vector<int>& scales);
    void placeMenuBox();
    void startMenuFade (float target);
    float menuFadeProgress() const;
    void setMenuOpenOnButton (bool open);

    MenuLook menuLook;
    std::unique_ptr<juce::AudioProcessorEditor> content;
    juce::String settingsName;
    juce::Font font;
    std::function<void (int, int)> onSize;
    std::unique_ptr<ScreenSource> screen;
    ResizeButton resizeButton;

    int menuState = 0; // 0 closed, 1 fading in, 2 open, 3 fading out
    float menuFadeFrom = 0.0f;
    float menuFadeTo = 0.0f;
    double menuFadeStartMs = 0.0;
    std::unique_ptr<Menu> menu;
    std::unique_ptr<MenuBox> menuBox;
    juce::Component::SafePointer<MenuBox> menuBoxRef;

    int currentPercent = 100;
    int hostScale = 0;
    int pendingScale = 0;
    int baseWidth = 0, baseHeight = 0;
    bool pendingPersist = false;
    bool pendingSeenOnce = false;
    bool shrinkDone = false;
    juce::uint32 pendingSinceMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Surface)
};
} // namespace zuvRescale
