#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A minimal LV2 host on lilv: loads one bundle (or every bundle on the LV2 search
// path), instantiates a plug-in with the features a real host offers, connects its
// ports by kind (the first two audio inputs and outputs, control ports at their
// defaults, atom ports), sends parameter changes as patch:Set messages on its atom
// input and runs it on audio buffers. The tests and the side-by-side benchmark use it.
class Lv2Host
{
public:
    struct ParameterInfo
    {
        std::string uri, label;
        float defaultValue = 0, minimum = 0, maximum = 0;
    };

    Lv2Host (const std::string& bundlePath, const std::string& pluginUri);

    // Finds the plug-in among all bundles on the search path (LV2_PATH when set).
    explicit Lv2Host (const std::string& pluginUri);
    ~Lv2Host();

    bool isLoaded() const { return plugin != nullptr; }
    std::string libraryPath() const;
    std::vector<ParameterInfo> parameters() const;

    bool instantiate (double sampleRate, int maxBlockLength);
    void activate();
    void deactivate();

    // Queued patch:Set messages go out with the next run.
    void setParameter (const std::string& parameterUri, float value);

    // A patch:Get for one parameter, or for all of them when the URI is empty; with the next run.
    void requestParameter (const std::string& parameterUri = {});

    // Any event a test forges, written with the next run at the given frame (any number a
    // host might send, inside the block or not).
    void queueEvent (std::function<void (LV2_Atom_Forge&)> write, int64_t frames = 0);

    // What the plug-in wrote on its atom output during the last run: each event's frame and
    // type (an object's own type, else the atom's) and, for a patch:Set, its property and value.
    struct OutputMessage
    {
        std::string type, property;
        float value = 0;
        int64_t frames = 0;
    };
    std::vector<OutputMessage> outputMessages();

    // The same, read only within the sizes the output declares, with the first thing a host
    // could not trust in it: a byte changed past the capacity the output was given, an
    // event or a property not wholly inside its sequence or object, a patch:Set without its
    // property or value. Empty when there is none.
    struct Output
    {
        std::vector<OutputMessage> messages;
        std::string fault;
    };
    Output output();

    // The space the atom output is given before each run: the host's atom:Chunk declares it,
    // and every byte after it holds a canary. The whole buffer unless set.
    static constexpr uint32_t wholeOutput = 64 * 1024 - sizeof (LV2_Atom);
    void setOutputCapacity (uint32_t bytes) { outputCapacity = bytes; }

    // Sets an input control port by its symbol; false when there is none.
    bool setControl (const std::string& symbol, float value);

    // Runs the plug-in on deinterleaved stereo buffers of equal length, in blocks.
    void process (std::vector<std::vector<float>>& inOut, int blockLength);

    // One block in steps, so that a benchmark can time the plug-in's run alone:
    // fill the inputs, write the queued messages, then run.
    float* inputChannel (int channel) { return inputs[(size_t) channel].data(); }
    const float* outputChannel (int channel) const { return outputs[(size_t) channel].data(); }
    void writePendingMessages();
    void run (int length);

    LV2_URID map (const std::string& uri);

    // The plug-in's state as a host saves it into its project, and restoring it.
    LilvState* saveState();
    void restoreState (const LilvState* state);

    // Restores the plug-in's properties only, leaving the control ports to a thread that
    // runs the plug-in meanwhile, as a host that restores on its own thread does.
    void restoreProperties (const LilvState* state);
    std::string stateText (const LilvState* state);
    LilvState* stateFromText (const std::string& text);

    // Hands the plug-in one string property through its state interface, as a host does
    // when it restores a project, and returns the plug-in's answer, which lilv drops.
    LV2_State_Status restoreStringProperty (const std::string& propertyUri, const std::string& value);

    // The maker's links as hosts show them (lv2info); empty when the bundle names none.
    std::string authorHomepage() const;
    std::string authorEmail() const;
    LV2_URID_Map* getMap() { return &uridMap; }

    // The plug-in instance's own handle, which a host hands its UI through instance access.
    LV2_Handle instanceHandle() const { return instance != nullptr ? lilv_instance_get_handle (instance) : nullptr; }

private:
    static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri);
    static const char* unmapUri (LV2_URID_Unmap_Handle handle, LV2_URID urid);
    static const void* portValue (const char* symbol, void* self, uint32_t* size, uint32_t* type);
    static void setPortValue (const char* symbol, void* self, const void* value, uint32_t size, uint32_t type);
    void runBlock (std::vector<std::vector<float>>& inOut, int start, int length);
    void connectPorts();
    float* controlPort (const std::string& symbol);

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;

    // Stable strings for unmap; the map is called from any thread, as a host's is.
    std::deque<std::string> uris;
    mutable std::mutex urisLock;
    LV2_URID_Map uridMap {};
    LV2_URID_Unmap uridUnmap {};
    float optionSampleRate = 0;
    int32_t optionMaxBlock = 0, optionMinBlock = 1, optionNominalBlock = 0;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> featureStorage;
    std::vector<const LV2_Feature*> features;

    std::vector<std::pair<int64_t, std::function<void (LV2_Atom_Forge&)>>> pendingMessages;
    static constexpr size_t atomBufferBytes = wholeOutput + sizeof (LV2_Atom);
    static constexpr size_t inputBufferBytes = 256 * 1024; // room for 10 000 short MIDI events
    static constexpr uint8_t outputCanary = 0xa5;
    std::vector<uint64_t> atomIn, atomOut;
    uint32_t outputCapacity = wholeOutput;
    std::vector<std::vector<float>> inputs, outputs, spareAudio;
    std::vector<float> controls;             // one per port, used by the control ports
    std::vector<std::string> controlSymbols; // input control ports' symbols by port index, else empty
    int maxBlock = 0;
    bool activated = false;
};
