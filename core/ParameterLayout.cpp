/*
 * Builds the processor's parameters, several of which pair a value range with functions that turn
 * values into text and typed text back into values. Typed numbers go through one parser, which
 * gives 0 for text it cannot read. The two filter parameters use custom ranges that join a linear
 * half below a pivot to a logarithmic half above it, with a strip at one end of the travel for
 * off. Their forward and inverse maps must change together, or a stored position would come back
 * as another frequency.
 */
#include "core/ParameterLayout.h"

#include <cmath>

namespace talve::params
{
namespace
{
    constexpr float hpfPivot = 200.0f;
    constexpr float lpfPivot = 2000.0f;
    constexpr float filterTop = 20000.0f;
    constexpr float filterBottom = 10.0f;

    // Logarithmic half of a filter travel, from the pivot to 20 kHz.
    float logTravel (float pivot, float q)
    {
        // For q from 0.5 to 1 the exponent runs from 0 to 1: a pivot of 200 gives 200 at 0.5, 2000
        // at 0.75 and 20000 at 1.
        return (float) ((double) pivot * std::pow ((double) filterTop / (double) pivot, 2.0 * ((double) q - 0.5)));
    }

    // Inverse of logTravel(): 2000 over a pivot of 200 has a ratio of 0.5, hence 0.75. The result
    // is not yet scaled by 0.98, and v must be above 0.
    float logPosition (float pivot, float v)
    {
        const auto ratio = (float) (std::log ((double) v / (double) pivot) / std::log ((double) filterTop / (double) pivot));
        return ratio * 0.5f + 0.5f;
    }

    // The lower half, for q up to 0.5. With a pivot of 200 it gives 10 at 0, 105 at 0.25 and 200
    // at 0.5, where logTravel() takes over without a jump.
    float linearTravel (float pivot, float q)
    {
        return filterBottom + (pivot - filterBottom) * 2.0f * q;
    }

    // Inverse of linearTravel() with the 0.98 scale already in it (0.49 is 0.5 times 0.98), unlike
    // logPosition(). For a pivot of 200, 105 Hz gives 0.245.
    float linearPosition (float pivot, float v)
    {
        return 0.49f * (v - filterBottom) / juce::jmax (pivot - filterBottom, 0.0001f);
    }

    // Snaps to whole hertz: 9.4 rounds to 9 and becomes off, 9.6 becomes 10. No value between off
    // and 10 can result.
    float snapHpf (float v)
    {
        const auto r = roundAway (v);
        if (r < filterBottom)
            return hpfOff;
        return juce::jmin (r, filterTop);
    }

    // Off lies at the top here: 20000.6 rounds to 20001 and switches the filter off, while values
    // below 10 rise to 10.
    float snapLpf (float v)
    {
        const auto r = roundAway (v);
        if (r > filterTop)
            return lpfOff;
        return juce::jmax (r, filterBottom);
    }

    juce::String twoDecimals (float v)
    {
        auto text = juce::String (v, 2);
        // A small negative such as -0.004 prints as "-0.00", so the sign is dropped here.
        return text == "-0.00" ? juce::String ("0.00") : text;
    }

    juce::String gainText (float v, int) { return twoDecimals (v) + " dB"; }
    juce::String delayText (float v, int) { return twoDecimals (v) + " ms"; }
    float plainValue (const juce::String& text) { return parseParameterText (text); }

    juce::String mixText (float v, int)
    {
        return juce::String (juce::roundToInt (juce::jlimit (0.0f, 100.0f, v))) + "%";
    }

    float mixValue (const juce::String& text)
    {
        return juce::jlimit (0.0f, 100.0f, parseParameterText (text));
    }

    bool isOffText (const juce::String& text)
    {
        return text.trim().equalsIgnoreCase ("off");
    }

    juce::String hpfText (float v, int)
    {
        // Rounds as snapHpf() does, so the text says "Off" for the same values that the range
        // snaps to off.
        if (roundAway (v) < filterBottom)
            return "Off";
        return juce::String (juce::roundToInt (v)) + " Hz";
    }

    float hpfValue (const juce::String& text)
    {
        if (isOffText (text))
            return hpfOff;
        const auto x = roundAway (parseParameterText (text));
        return x < filterBottom ? hpfOff : juce::jmin (x, filterTop);
    }

    juce::String lpfText (float v, int)
    {
        if (roundAway (v) > filterTop)
            return "Off";
        return juce::String (juce::roundToInt (v)) + " Hz";
    }

    float lpfValue (const juce::String& text)
    {
        if (isOffText (text))
            return lpfOff;
        const auto x = roundAway (parseParameterText (text));
        // The limits mirror those of hpfValue(): a plain 5 gives 10 here but off there, and a
        // plain 25000 gives off here but 20000 there.
        return x > filterTop ? lpfOff : juce::jmax (x, filterBottom);
    }

    juce::String onOffText (bool v, int) { return v ? "On" : "Off"; }

    bool onOffValue (const juce::String& text)
    {
        const auto t = text.trim();
        return t.equalsIgnoreCase ("on") || t.equalsIgnoreCase ("true") || t == "1";
    }

    using Attributes = juce::AudioParameterFloatAttributes;

    std::unique_ptr<juce::AudioParameterFloat> makeDialParameter (const char* paramId, const char* name,
                                                                  float start, float end, float defaultValue)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { paramId, 0 }, name,
                                                            juce::NormalisableRange<float> (start, end, 0.01f, 1.0f),
                                                            defaultValue, Attributes());
    }

    std::unique_ptr<juce::AudioParameterFloat> makeRangeParameter (const char* paramId, const char* name,
                                                                   juce::NormalisableRange<float> range,
                                                                   float defaultValue, Attributes attributes)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { paramId, 0 }, name, range,
                                                            defaultValue, attributes);
    }

    std::unique_ptr<juce::AudioParameterFloat> makeTextParameter (const char* paramId, const char* name,
                                                                  juce::NormalisableRange<float> range,
                                                                  float defaultValue, const char* label,
                                                                  juce::String (*toText) (float, int),
                                                                  float (*fromText) (const juce::String&))
    {
        return makeRangeParameter (paramId, name, range, defaultValue,
                                   Attributes().withLabel (label).withStringFromValueFunction (toText).withValueFromStringFunction (fromText));
    }

    std::unique_ptr<juce::AudioParameterBool> makeOnOffParameter (const char* paramId, const char* name)
    {
        return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { paramId, 0 }, name, false,
                                                           juce::AudioParameterBoolAttributes()
                                                               .withStringFromValueFunction (onOffText)
                                                               .withValueFromStringFunction (onOffValue));
    }

    std::unique_ptr<juce::AudioParameterChoice> makeChoiceParameter (const char* paramId, const char* name,
                                                                     const juce::StringArray& choices)
    {
        // The default is index 0, so the first entry of a list is the starting choice.
        return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { paramId, 0 }, name, choices, 0);
    }

    std::unique_ptr<juce::AudioProcessorParameterGroup> makeGroup (const char* groupId, const char* name)
    {
        return std::make_unique<juce::AudioProcessorParameterGroup> (groupId, name, "/");
    }
} // namespace

juce::NormalisableRange<float> makeHpfRange()
{
    auto fromZeroToOne = [] (float, float, float p)
    {
        p = juce::jlimit (0.0f, 1.0f, p);
        // The lowest 2% of the travel is off and the rest is stretched back to 0..1. Position 0.51
        // gives q = 0.5 and 200 Hz; 0.755 gives q = 0.75 and 2000 Hz.
        if (p < 0.02f)
            return hpfOff;
        const auto q = (p - 0.02f) / 0.98f;
        return q <= 0.5f ? linearTravel (hpfPivot, q) : logTravel (hpfPivot, q);
    };

    auto toZeroToOne = [] (float, float, float v)
    {
        v = roundAway (v);
        v = v < filterBottom ? 0.0f : juce::jmin (v, filterTop);
        if (v <= 0.0f)
            return 0.0f;
        // The offset puts 10 Hz at 0.02, the first position that does not read back as off; 105 Hz
        // lands at 0.265.
        if (v <= hpfPivot)
            return 0.02f + linearPosition (hpfPivot, v);
        return juce::jlimit (0.02f, 1.0f, logPosition (hpfPivot, v) * 0.98f + 0.02f);
    };

    return { 0.0f, filterTop, fromZeroToOne, toZeroToOne, [] (float, float, float v)
             { return snapHpf (v); } };
}

juce::NormalisableRange<float> makeLpfRange()
{
    auto fromZeroToOne = [] (float, float, float p)
    {
        p = juce::jlimit (0.0f, 1.0f, p);
        // Off takes the top 2% here, so the cutoffs end at 0.98: position 0.49 gives 2000 Hz and
        // 0.98 gives 20000 Hz.
        if (p > 0.98f)
            return lpfOff;
        const auto q = p / 0.98f;
        return q <= 0.5f ? linearTravel (lpfPivot, q) : logTravel (lpfPivot, q);
    };

    auto toZeroToOne = [] (float, float, float v)
    {
        v = roundAway (v);
        v = v > filterTop ? lpfOff : juce::jmax (v, filterBottom);
        if (v >= lpfOff)
            return 1.0f;
        if (v <= lpfPivot)
            return linearPosition (lpfPivot, v);
        // The cap keeps 20000 Hz out of the off strip, since a position above 0.98 reads back as
        // off.
        return juce::jlimit (0.0f, 0.98f, logPosition (lpfPivot, v) * 0.98f);
    };

    // The range ends at 20001, one past the highest cutoff, so that the off value lies inside it.
    return { filterBottom, lpfOff, fromZeroToOne, toZeroToOne, [] (float, float, float v)
             { return snapLpf (v); } };
}

float parseParameterText (const juce::String& text)
{
    auto s = text.trim();

    auto dropSuffix = [&s] (const char* suffix)
    {
        if (! s.endsWithIgnoreCase (suffix))
            return false;
        s = s.dropLastCharacters ((int) std::strlen (suffix)).trim();
        return true;
    };

    // At most one unit is dropped, as the || chain stops at the first match. "ms" must be tried
    // before "s", or "5 ms" would keep its m and read as 0.
    if (s.endsWithChar ('%'))
        s = s.dropLastCharacters (1).trim();
    else
        dropSuffix ("db") || dropSuffix ("ms") || dropSuffix ("sec") || dropSuffix ("s") || dropSuffix ("x");

    bool hasDigit = false, hasPoint = false;
    int index = 0;

    for (auto c : s)
    {
        const auto isSign = (c == '+' || c == '-') && index == 0;
        const auto isDigit = c >= '0' && c <= '9';
        const auto isFirstPoint = c == '.' && ! hasPoint;

        // A sign counts only in first place and a second point is refused, so "1e3", "1,5" and
        // "1.2.3" read as 0.
        if (! (isSign || isDigit || isFirstPoint))
            return 0.0f;

        hasDigit = hasDigit || isDigit;
        hasPoint = hasPoint || c == '.';
        ++index;
    }

    // Catches empty text and a lone sign or point, which get through the loop.
    if (! hasDigit)
        return 0.0f;

    const auto value = s.getDoubleValue();
    // A long run of digits can overflow a float to infinity; that reads as 0 too.
    return std::isfinite (value) && std::isfinite ((float) value) ? (float) value : 0.0f;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    // An interval of 0 means no snapping, so a gain can hold finer steps than the two decimals its
    // text shows.
    const juce::NormalisableRange<float> gainRange (-30.0f, 30.0f, 0.0f, 1.0f);

    auto general = makeGroup ("general", "General");
    general->addChild (makeOnOffParameter (id::bypassOn, "Bypass"),
                       makeTextParameter (id::inputGain, "Input", gainRange, 0.0f, "dB", gainText, plainValue),
                       makeTextParameter (id::outputGain, "Output", gainRange, 0.0f, "dB", gainText, plainValue));

    auto pedal = makeGroup ("talve", "Pedal");
    pedal->addChild (makeDialParameter (id::talveDrive, "Drive", 0.0f, 10.0f, 5.0f),
                     makeChoiceParameter (id::talveSwitch, "Mode", { "TALVE", "TALVENE" }),
                     makeDialParameter (id::talveLevel, "Level", -24.0f, 24.0f, 0.0f));

    auto advanced = makeGroup ("advanced", "Advanced");
    // A choice's value is its place in the list, so "Off", "Safe" and "Aggro" are 0, 1 and 2;
    // reordering a list would change what stored values mean.
    advanced->addChild (makeChoiceParameter (id::limiterButton, "Limiter Mode", { "Off", "Safe", "Aggro" }),
                        makeChoiceParameter (id::channelMode, "Channel Mode (ignored in mono)", { "Stereo", "Dual Mono" }),
                        makeTextParameter (id::hpfHz, "HPF", makeHpfRange(), hpfOff, "Hz", hpfText, hpfValue),
                        makeTextParameter (id::lpfHz, "LPF", makeLpfRange(), lpfOff, "Hz", lpfText, lpfValue),
                        makeChoiceParameter (id::filterButton, "Filters Placement", { "Pre Pedal", "Post Pedal" }),
                        makeOnOffParameter (id::wetPolarity, "Phase Flip"),
                        makeTextParameter (id::msDelayForPhase, "Delay (ms)",
                                           juce::NormalisableRange<float> (0.0f, 6.0f, 0.01f, 1.0f), 0.0f, "ms",
                                           delayText, plainValue),
                        makeTextParameter (id::globalMix, "Global Mix", juce::NormalisableRange<float> (0.0f, 100.0f, 0.0f, 1.0f),
                                           100.0f, "%", mixText, mixValue));

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::move (general), std::move (pedal), std::move (advanced));
    return layout;
}
} // namespace talve::params
