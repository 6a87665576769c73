/*
 * Provides the rescale tests with a silent processor, an editor of the design size, a fake screen
 * and a rig that holds a Surface the way the wrapper does. A test and its FakeScreen share one
 * ScreenState, so a change to it shows in the screen's next answer. In the rig, size requests are
 * recorded and, if the host follows, applied. Its tick runs the timer callback by hand and then
 * advances the fake clock.
 */
#pragma once

#include "support/MessagePump.h"
#include "support/TempFolder.h"
#include "ui/dialogs/DialogOwner.h"
#include "ui/rescale/RescaleScales.h"
#include "ui/rescale/RescaleSurface.h"
#include "ui/rescale/ScaleSetting.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace rescaleTest
{
constexpr int designWidth = 512;
constexpr int designHeight = 528;

// The least processor an editor can be made for.
class QuietProcessor : public juce::AudioProcessor
{
public:
    QuietProcessor()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo())
                                    .withOutput ("Output", juce::AudioChannelSet::stereo()))
    {
    }

    const juce::String getName() const override { return "Quiet"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    // This override would hide the base class's other processBlock overload, hence the using line
    // after it.
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// An editor of the design size that can pretend to have dialogs open and records
// what the wrapper forwards to it.
class DesignEditor : public juce::AudioProcessorEditor, public ZuvDialog::DialogOwner
{
public:
    // The size is set here so that the editor already measures 512 x 528 when it is handed to a
    // wrapper or surface.
    explicit DesignEditor (juce::AudioProcessor& owner) : juce::AudioProcessorEditor (owner)
    {
        setSize (designWidth, designHeight);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkslategrey); }

    juce::Component& getDialogParentComponent() override { return *this; }
    void dismissPresetCallouts() override {}
    void bringOverlaysToFront() override {}
    void releaseDialogHost (juce::Component*) override {}
    // The unnamed parameter is not kept, so a host handed over is destroyed with it.
    void appendDialogHost (std::unique_ptr<juce::Component>) override {}
    void setNewestDialogHost (juce::Component*) override {}
    int getOpenDialogCount() const override { return openDialogs; }

    // Answers 7 for the editor itself and -1, JUCE's value for no parameter, for other components,
    // so a forwarded answer can be recognised.
    int getControlParameterIndex (juce::Component& c) override { return &c == this ? 7 : -1; }
    bool supportsHostMIDIControllerPresence (bool available) override
    {
        lastMidiPresence = available;
        return true;
    }
    void setControlHighlight (ParameterControlHighlightInfo info) override { lastHighlight = info.parameterIndex; }

    int openDialogs = 0;
    int lastHighlight = -1;
    // Empty until the call arrives, so a forwarded false differs from no call.
    std::optional<bool> lastMidiPresence;
};

// What the surface learns about its screen and host, set by the test.
struct ScreenState
{
    std::optional<bool> shown { true };                                     // unset: ask the real window
    std::optional<std::vector<zuvRescale::ScreenSource::Display>> displays; // unset: the real desktop
    juce::Point<float> origin { 100.0f, 100.0f };
    float extraScale = 1.0f;  // scaling a host or the system adds on top
    int forcedHostScale = -1; // -1: the host shows whatever size the surface has
    // Both clocks count milliseconds from the same start. Move them with advance, or the two will
    // disagree.
    juce::uint32 now = 50000;
    double nowHiRes = 50000.0;

    void advance (int ms)
    {
        now += (juce::uint32) ms;
        nowHiRes += ms;
    }
};

class FakeScreen : public zuvRescale::ScreenSource
{
public:
    explicit FakeScreen (std::shared_ptr<ScreenState> s) : state (std::move (s)) {}

    bool isShownInWindow (const juce::Component& c) const override
    {
        return state->shown.has_value() ? *state->shown : ScreenSource::isShownInWindow (c);
    }

    juce::Rectangle<float> getScreenArea (const juce::Component& c) const override
    {
        // The extra scale applies to the size, not to the origin: a surface 384 wide at 1.25
        // covers 480 on screen.
        return { state->origin.x, state->origin.y, (float) c.getWidth() * state->extraScale,
                 (float) c.getHeight() * state->extraScale };
    }

    std::vector<Display> getDisplays() const override
    {
        return state->displays.has_value() ? *state->displays : ScreenSource::getDisplays();
    }

    int getHostScale (const juce::Component& c, int w, int h) const override
    {
        // 0 also counts as forced and stands for no known scale; only a negative value goes on to
        // the size check.
        if (state->forcedHostScale >= 0)
            return state->forcedHostScale;

        // Width and height must both match exactly: for a 512 x 528 design, 384 x 396 gives 75,
        // while 385 x 396 gives 0.
        for (const auto scale : zuvRescale::offeredScales)
            if (c.getWidth() == zuvRescale::scaledSize (w, scale) && c.getHeight() == zuvRescale::scaledSize (h, scale))
                return scale;

        return 0;
    }

    juce::uint32 getMillisecondCounter() const override { return state->now; }
    double getMillisecondCounterHiRes() const override { return state->nowHiRes; }

private:
    std::shared_ptr<ScreenState> state;
};

// A display whose usable area is the whole display.
inline zuvRescale::ScreenSource::Display display (int x, int y, int w, int h)
{
    return { { x, y, w, h }, { x, y, w, h } };
}

// Display big enough for every scale, and ones that hold up to a given scale.
inline zuvRescale::ScreenSource::Display displayHolding (int percent, int x = 0)
{
    // 100 % gives 554 x 610 and 200 % gives 1066 x 1138, which is 42 wider and 82 higher than the
    // scaled design. A non-zero x can place a display beside another.
    return display (x, 0, zuvRescale::scaledSize (designWidth, percent) + 32 + 10,
                    zuvRescale::scaledSize (designHeight, percent) + 72 + 10);
}

inline juce::File settingsFile()
{
    // These options have to lead to the file that a wrapper titled TALVE reads, or a size stored
    // by a test has no effect.
    juce::PropertiesFile::Options options;
    options.applicationName = "Rescale-TALVE";
    options.filenameSuffix = "settings";
    options.folderName = "zuvrik";
    return zuvRescale::scaleSetting::fileFor (options);
}

inline void storeSettingsText (const juce::String& text) { writeText (settingsFile(), text); }

inline juce::String propertiesXml (const juce::String& value)
{
    // The value goes in unescaped, so a quote or ampersand in it would break the XML.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"percent\" val=\"" + value
           + "\"/>\n</PROPERTIES>\n";
}

// A Surface as the wrapper holds it, with a host that either follows every size
// request (the default) or shows what the test says.
struct SurfaceRig
{
    // Passing std::nullopt makes the screen report the real desktop instead of the default
    // display.
    explicit SurfaceRig (std::optional<std::vector<zuvRescale::ScreenSource::Display>> displays =
                             std::vector<zuvRescale::ScreenSource::Display> { displayHolding (200) })
        : state (std::make_shared<ScreenState>())
    {
        state->displays = std::move (displays);
        auto content = std::make_unique<DesignEditor> (processor);
        editor = content.get();
        // The callback captures the rig's address and uses the surface member, which is set only
        // once this construction is done. It relies on requests coming later than that and on the
        // rig staying in place.
        surface = std::make_unique<zuvRescale::Surface> (
            std::move (content), "TALVE", juce::Font (juce::FontOptions (18.0f)),
            [this] (int w, int h)
            {
                // Recorded even when the host does not follow, so a test can tell a request from
                // its effect.
                requests.push_back ({ w, h });
                if (hostFollows)
                    surface->setSize (w, h);
            },
            std::make_unique<FakeScreen> (state));
        surface->stopTimer(); // the test ticks by hand
    }

    // What the wrapper does at the end of its construction.
    void open() { surface->setScale (surface->getCurrentPercent(), false); }

    void tick (int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // The callback runs before the clock moves, so tick (3) calls it at 0, 1 and 2 periods
            // from now and leaves the clock 3 periods on. The timer is stopped again in case the
            // callback started it, as real timer calls would upset the count.
            surface->timerCallback();
            surface->stopTimer();
            state->advance (zuvRescale::Surface::tickMs);
        }
    }

    // Gives (0, 0) while nothing has been requested.
    juce::Point<int> lastRequest() const { return requests.empty() ? juce::Point<int>() : requests.back(); }

    // Declared before surface and so destroyed after it, because the editor inside the surface was
    // made for this processor.
    QuietProcessor processor;
    std::shared_ptr<ScreenState> state;
    // Owned by surface, so it is valid only while that surface lives.
    DesignEditor* editor = nullptr;
    std::unique_ptr<zuvRescale::Surface> surface;
    std::vector<juce::Point<int>> requests;
    bool hostFollows = true;
};

inline juce::Point<int> sizeFor (int percent)
{
    return { zuvRescale::scaledSize (designWidth, percent), zuvRescale::scaledSize (designHeight, percent) };
}
} // namespace rescaleTest
