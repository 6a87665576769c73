#pragma once

#include "ui/look/Animation.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The interface's text button: a grey bar or a coloured field that eases towards its
// hover colour, right-clicks reported instead of clicked, keys ignored. The preset
// display variant shows the preset's name with a mark for unsaved changes.
class BarButton : public juce::Button, public juce::Timer
{
public:
    BarButton (const juce::String& buttonText, const juce::Font& font);
    ~BarButton() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void timerCallback() override;

    void animateHoverIn();
    void animateHoverOut();

    // One step of the running hover animation; returns false once it has arrived.
    bool advanceHover (juce::uint32 now);

    struct Colours
    {
        juce::Colour fill;
        juce::Colour text;
    };

    // Fill and text colour for the current settings, state and hover level.
    Colours chooseColours() const;

    static float brightnessOf (juce::Colour colour);
    static bool isBright (juce::Colour colour) { return brightnessOf (colour) > 0.65f; }

    // The preset name as shown in `available` pixels: whole, or cut before "...".
    static juce::String fitPresetName (const juce::String& name, float available,
                                       const std::function<float (const juce::String&)>& widthOf);
    static float textWidth (const juce::Font& font, const juce::String& s);

    std::function<void (const juce::MouseEvent&)> onRightClick;

    // Asked with every press that lies on the button before it may begin a click (unset:
    // every such press may). A refused press leaves the button as it was, and no release
    // clicks it: a button acts only on the release, on the button, of a press it received
    // itself, on the button, and let through.
    std::function<bool (const juce::MouseEvent&)> pressGate;
    juce::Font font;
    bool lightTextWhenOff = false;
    bool drawOutline = false;
    bool alwaysLightText = false;
    float cornerRadius = 12.0f;
    bool roundTopLeft = true;
    bool roundTopRight = true;
    bool roundBottomRight = true;
    bool roundBottomLeft = true;
    bool colourFieldStyle = false;
    bool accentHover = false;
    bool useCustomColours = false;
    juce::Colour customFill { 0x00000000 };
    juce::Colour customText { 0x00000000 };
    bool accentRing = false;
    bool contrastText = false;
    bool rightClickPending = false;
    bool hoverFill = false;
    bool hoverRing = true;
    float hoverValue = 0.0f;
    float hoverFrom = 0.0f;
    float hoverTo = 0.0f;
    juce::uint32 hoverStartMs = 0;
    juce::Justification textJustification = juce::Justification::centred;
    int textInset = 0;

    zuvAnim::Clock clock { &zuvAnim::systemNow };

private:
    void animateHoverTo (float target);
    void showUnpressed();
    bool liesOnButton (const juce::MouseEvent& e) const;
    bool isShortcutOnAccent (juce::Colour base) const;
    juce::Path shapeFor (juce::Rectangle<float> area, float radius) const;
    void paintPresetDisplay (juce::Graphics& g, int inset, int textWidthAvailable);

    // The preset line as last fitted, and what it was fitted for.
    struct FittedLine
    {
        bool valid = false;
        juce::String name;
        bool dirty = false;
        int width = 0;
        juce::Font font{juce::FontOptions{}};
        juce::String line, mark;
        float lineWidth = 0.0f;
        float offset = 0.0f;
    };
    FittedLine fittedLine;
    std::optional<juce::Time> letThroughPress; // when the press this button let through went down

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarButton)
};
