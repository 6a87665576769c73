// Draws the plug-in's PNG artwork into a folder:  imagegen <outdir> [--preview]
// Deterministic: every run writes the same bytes. With --preview it also writes
// two composites (preview-on.png, preview-off.png) for checking the alignment.

#include "Background.h"
#include "Overlays.h"
#include "Preview.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

namespace
{
// Deletes any old file first because FileOutputStream appends to an existing one, which would
// leave the new PNG behind the old data.
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);

    if (! out.openedOk())
        return false;

    juce::PNGImageFormat png;
    auto ok = png.writeImageToStream (image, out);
    // Flushed before the status is read, so an error in writing the last buffered bytes also
    // counts as a failure.
    out.flush();
    ok = ok && ! out.getStatus().failed();
    std::printf ("%s %dx%d %lld bytes\n", file.getFileName().toRawUTF8(), image.getWidth(), image.getHeight(), (long long) out.getPosition());
    return ok;
}
} // namespace

int main (int argc, char* argv[])
{
    // Wrong arguments return 2, while a failure to create the folder or write an image returns 1,
    // so a build script can tell them apart.
    if (argc < 2 || argc > 3 || (argc == 3 && juce::String (argv[2]) != "--preview"))
    {
        std::fprintf (stderr, "usage: imagegen <outdir> [--preview]\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceLibrary; // fonts need the message manager
    // A relative argument is resolved against the working directory; an absolute path replaces it.
    auto outDir = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1]));

    if (! outDir.createDirectory())
    {
        std::fprintf (stderr, "imagegen: cannot create %s\n", outDir.getFullPathName().toRawUTF8());
        return 1;
    }

    // Filled by position, so the calls must stay in the order of Artwork's members.
    Artwork art { drawBackground(), drawLitLed(), drawFootswitchDown(), drawKnobPointer(), drawSwitchUp(), drawWhiteKnob() };

    const std::pair<const char*, const juce::Image*> outputs[] = {
        { "BRELK_BG.png", &art.background },
        { "ELE_BRELK_OD_LED.png", &art.led },
        { "KON_BRELK_CMP_TOGGLE.png", &art.footswitch },
        { "KON_BRELK_OD_KNOB.png", &art.knob },
        { "KON_BRELK_OD_SWITCH.png", &art.modeSwitch },
        { "BRELK_WHITE_KNOB.png", &art.whiteKnob },
    };

    auto ok = true;

    // The write stands before && ok, so one failed file doesn't stop the others from being
    // attempted.
    for (auto& [name, image] : outputs)
        ok = writePng (*image, outDir.getChildFile (name)) && ok;

    if (argc == 3)
    {
        ok = writePng (drawPreview (art, true), outDir.getChildFile ("preview-on.png")) && ok;
        ok = writePng (drawPreview (art, false), outDir.getChildFile ("preview-off.png")) && ok;
    }

    if (! ok)
        std::fprintf (stderr, "imagegen: could not write every image\n");

    return ok ? 0 : 1;
}
