/*
 * Drives one LV2 plug-in through lilv the way a host would. A constructor finds the plug-in,
 * instantiate() allocates the buffers and hands their addresses to its ports, and after activate()
 * the process() call copies audio through those buffers block by block. Messages wait in a queue
 * until writePendingMessages() forges them into the atom input and resets the atom output, which
 * has to happen before each run. Afterwards output() parses what the plug-in left there. URI
 * numbers come from one table that the plug-in, lilv and this class share.
 */
#include "Lv2Host.h"

#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>

#include <algorithm>
#include <cmath>

namespace
{
// Lets unique_ptr hold the nodes that lilv hands over to the caller. Nodes that still belong to a
// collection or to the plug-in must stay raw pointers, or they would be freed twice.
struct NodeDeleter
{
    void operator() (LilvNode* n) const { lilv_node_free (n); }
};
using Node = std::unique_ptr<LilvNode, NodeDeleter>;

// Takes the node over, so it is freed on return, after its text has been copied into the string.
std::string textOf (Node node) { return node != nullptr ? lilv_node_as_string (node.get()) : ""; }
} // namespace

// Both map structs carry `this` as their handle, so the object must keep its address for as long
// as the plug-in lives; the mutex member already rules out copying and moving.
Lv2Host::Lv2Host (const std::string& bundlePath, const std::string& pluginUri)
{
    world = lilv_world_new();
    uridMap = { this, &Lv2Host::mapUri };
    uridUnmap = { this, &Lv2Host::unmapUri };

    auto path = bundlePath;
    // lilv wants a bundle URI that ends in a slash, because files named in the bundle are resolved
    // against it: "/x/a.lv2" becomes "/x/a.lv2/".
    if (path.empty() || path.back() != '/')
        path += '/';

    Node bundle (lilv_new_file_uri (world, nullptr, path.c_str()));
    lilv_world_load_bundle (world, bundle.get());

    Node uri (lilv_new_uri (world, pluginUri.c_str()));
    // The result belongs to the world and is null when no plug-in has this URI, which isLoaded()
    // reports.
    plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri.get());
}

Lv2Host::Lv2Host (const std::string& pluginUri)
{
    world = lilv_world_new();
    uridMap = { this, &Lv2Host::mapUri };
    uridUnmap = { this, &Lv2Host::unmapUri };
    lilv_world_load_all (world);

    Node uri (lilv_new_uri (world, pluginUri.c_str()));
    plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri.get());
}

std::string Lv2Host::libraryPath() const
{
    if (plugin == nullptr)
        return {};
    // lilv allocates the parsed path, so it is copied into the result before lilv_free() releases
    // it.
    auto* path = lilv_file_uri_parse (lilv_node_as_uri (lilv_plugin_get_library_uri (plugin)), nullptr);
    std::string result = path != nullptr ? path : "";
    lilv_free (path);
    return result;
}

// Takes things down in reverse order: deactivate if still active, free the instance, then the
// world that owns the plug-in's description.
Lv2Host::~Lv2Host()
{
    if (instance != nullptr)
    {
        if (activated)
            lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
    lilv_world_free (world);
}

// A URID is the position in `uris` plus one, since LV2 reserves 0 for "no URID". The first URI
// mapped gets 1, the next new one 2, and asking for the first again gives 1. Entries are never
// removed or reordered, so a number keeps its meaning for the host's lifetime.
LV2_URID Lv2Host::map (const std::string& uri)
{
    const std::lock_guard<std::mutex> lock (urisLock);
    auto found = std::find (uris.begin(), uris.end(), uri);
    if (found != uris.end())
        return (LV2_URID) (found - uris.begin()) + 1;
    uris.push_back (uri);
    return (LV2_URID) uris.size();
}

// C entry point for the map feature; the handle is the host set in the constructor.
LV2_URID Lv2Host::mapUri (LV2_URID_Map_Handle handle, const char* uri)
{
    return static_cast<Lv2Host*> (handle)->map (uri);
}

// Gives null for 0 and for numbers not handed out yet. The pointer is used after the lock is
// released, which works because a deque leaves its elements in place when it grows at the end.
const char* Lv2Host::unmapUri (LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
    auto& host = *static_cast<Lv2Host*> (handle);
    const std::lock_guard<std::mutex> lock (host.urisLock);
    auto& all = host.uris;
    return urid >= 1 && urid <= all.size() ? all[urid - 1].c_str() : nullptr;
}

// Reads the parameters from the plug-in's data, not from a running instance, so it works before
// instantiate(). Each object of a patch:writable statement is one parameter.
std::vector<Lv2Host::ParameterInfo> Lv2Host::parameters() const
{
    std::vector<ParameterInfo> result;
    if (plugin == nullptr)
        return result;

    lilv_plugin_get_num_ports (plugin); // lilv reads the plug-in's data file on first use

    Node writable (lilv_new_uri (world, LV2_PATCH__writable));
    Node label (lilv_new_uri (world, "http://www.w3.org/2000/01/rdf-schema#label"));
    Node def (lilv_new_uri (world, LV2_CORE__default));
    Node min (lilv_new_uri (world, LV2_CORE__minimum));
    Node max (lilv_new_uri (world, LV2_CORE__maximum));

    auto* nodes = lilv_world_find_nodes (world, lilv_plugin_get_uri (plugin), writable.get(), nullptr);
    LILV_FOREACH (nodes, i, nodes)
    {
        const auto* param = lilv_nodes_get (nodes, i);
        // A missing value reads as 0, the same as a stated 0.
        auto number = [&] (const LilvNode* predicate)
        {
            Node value (lilv_world_get (world, param, predicate, nullptr));
            return value != nullptr ? lilv_node_as_float (value.get()) : 0.0f;
        };

        ParameterInfo info;
        info.uri = lilv_node_as_uri (param);
        Node text (lilv_world_get (world, param, label.get(), nullptr));
        info.label = text != nullptr ? lilv_node_as_string (text.get()) : "";
        info.defaultValue = number (def.get());
        info.minimum = number (min.get());
        info.maximum = number (max.get());
        result.push_back (info);
    }
    // `param` points into this collection, so it can be freed only after the loop.
    lilv_nodes_free (nodes);
    return result;
}

// Needs a plug-in that was found. Returns false when lilv cannot create the instance; the buffers
// are then left unallocated and no port is connected.
bool Lv2Host::instantiate (double sampleRate, int maxBlockLength)
{
    maxBlock = maxBlockLength;
    optionSampleRate = (float) sampleRate;
    optionMaxBlock = maxBlockLength;
    optionNominalBlock = maxBlockLength;

    const auto floatType = map (LV2_ATOM__Float);
    const auto intType = map (LV2_ATOM__Int);
    // Options hold pointers to their values, hence members instead of locals. The minimum length
    // stays 1 because process() may end on a short block: 4800 frames in blocks of 256 leave a
    // last one of 192. The zeroed entry ends the array.
    options = {
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_PARAMETERS__sampleRate), sizeof (float), floatType, &optionSampleRate },
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &optionMaxBlock },
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &optionMinBlock },
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType, &optionNominalBlock },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };

    featureStorage = {
        { LV2_URID__map, &uridMap },
        { LV2_URID__unmap, &uridUnmap },
        { LV2_OPTIONS__options, options.data() },
        { LV2_BUF_SIZE__boundedBlockLength, nullptr },
    };
    features.clear();
    // LV2 takes a null-terminated array of pointers. They point into `featureStorage`, so that
    // vector must be complete before this loop and stay unchanged afterwards; saving and restoring
    // state pass the same array again.
    for (auto& f : featureStorage)
        features.push_back (&f);
    features.push_back (nullptr);

    instance = lilv_plugin_instantiate (plugin, sampleRate, features.data());
    if (instance == nullptr)
        return false;

    // Elements of 64 bits give the 8-byte alignment that atoms require. From here on these vectors
    // must not be resized, because connectPorts() gives the plug-in their addresses.
    atomIn.assign (inputBufferBytes / sizeof (uint64_t), 0);
    atomOut.assign (atomBufferBytes / sizeof (uint64_t), 0);
    inputs.assign (2, std::vector<float> ((size_t) maxBlock));
    outputs.assign (2, std::vector<float> ((size_t) maxBlock));
    connectPorts();
    return true;
}

// Gives each port an address by its kind. A port that is neither audio, control nor atom is
// connected to null.
void Lv2Host::connectPorts()
{
    Node audio (lilv_new_uri (world, LV2_CORE__AudioPort));
    Node control (lilv_new_uri (world, LV2_CORE__ControlPort));
    Node atom (lilv_new_uri (world, LV2_ATOM__AtomPort));
    Node input (lilv_new_uri (world, LV2_CORE__InputPort));

    const auto count = lilv_plugin_get_num_ports (plugin);
    std::vector<float> minimum (count), maximum (count), defaults (count);
    // lilv writes NaN for a bound or default the plug-in does not state.
    lilv_plugin_get_port_ranges_float (plugin, minimum.data(), maximum.data(), defaults.data());
    controls.assign (count, 0.0f);
    controlSymbols.assign (count, {});
    spareAudio.clear();
    spareAudio.reserve (count);

    size_t audioIns = 0, audioOuts = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, i);
        const auto isInput = lilv_port_is_a (plugin, port, input.get());
        void* location = nullptr;

        if (lilv_port_is_a (plugin, port, audio.get()))
        {
            auto& used = isInput ? audioIns : audioOuts;
            auto& buffers = isInput ? inputs : outputs;
            // The first two audio ports of a direction use the stereo buffers; further ones get a
            // zero-filled buffer each. With four audio inputs, the third and fourth therefore hear
            // silence.
            location = used < buffers.size() ? buffers[used].data()
                                             : spareAudio.emplace_back ((size_t) maxBlock, 0.0f).data();
            ++used;
        }
        else if (lilv_port_is_a (plugin, port, control.get()))
        {
            // Starting value: the default, else the minimum, else 0. A port with a minimum of -24
            // and no default starts at -24.
            const auto fallback = std::isnan (minimum[i]) ? 0.0f : minimum[i];
            controls[i] = std::isnan (defaults[i]) ? fallback : defaults[i];
            // Output controls keep an empty symbol, so controlPort() cannot find them and a caller
            // cannot overwrite them by name.
            if (isInput)
                controlSymbols[i] = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
            location = &controls[i];
        }
        else if (lilv_port_is_a (plugin, port, atom.get()))
        {
            // Atom ports of the same direction share one buffer.
            location = isInput ? static_cast<void*> (atomIn.data()) : static_cast<void*> (atomOut.data());
        }

        lilv_instance_connect_port (instance, i, location);
    }
}

float* Lv2Host::controlPort (const std::string& symbol)
{
    // Ports other than control inputs have an empty symbol in the list, so an empty search would
    // match one of them.
    if (symbol.empty())
        return nullptr;
    auto found = std::find (controlSymbols.begin(), controlSymbols.end(), symbol);
    return found != controlSymbols.end() ? &controls[(size_t) (found - controlSymbols.begin())] : nullptr;
}

// Writes straight into the memory the port is connected to, without clamping; the plug-in sees the
// value at its next run.
bool Lv2Host::setControl (const std::string& symbol, float value)
{
    auto* port = controlPort (symbol);
    if (port != nullptr)
        *port = value;
    return port != nullptr;
}

void Lv2Host::activate()
{
    lilv_instance_activate (instance);
    // Remembered so that the destructor deactivates an instance that is still active.
    activated = true;
}

void Lv2Host::deactivate()
{
    lilv_instance_deactivate (instance);
    activated = false;
}

// The URI is mapped now, but the message is forged later, when writePendingMessages() calls the
// lambda.
void Lv2Host::setParameter (const std::string& parameterUri, float value)
{
    queueEvent ([this, property = map (parameterUri), value] (LV2_Atom_Forge& forge)
                {
                    LV2_Atom_Forge_Frame object;
                    lv2_atom_forge_object (&forge, &object, 0, map (LV2_PATCH__Set));
                    lv2_atom_forge_key (&forge, map (LV2_PATCH__property));
                    lv2_atom_forge_urid (&forge, property);
                    lv2_atom_forge_key (&forge, map (LV2_PATCH__value));
                    lv2_atom_forge_float (&forge, value);
                    // Closes the object. Until then the forge adds whatever is written to the
                    // object's size, so the next event would end up inside it.
                    lv2_atom_forge_pop (&forge, &object); });
}

void Lv2Host::requestParameter (const std::string& parameterUri)
{
    // Since map() never returns 0, 0 can stand for "no property", and the message then goes out
    // without that key.
    queueEvent ([this, property = parameterUri.empty() ? 0 : map (parameterUri)] (LV2_Atom_Forge& forge)
                {
                    LV2_Atom_Forge_Frame object;
                    lv2_atom_forge_object (&forge, &object, 0, map (LV2_PATCH__Get));
                    if (property != 0)
                    {
                        lv2_atom_forge_key (&forge, map (LV2_PATCH__property));
                        lv2_atom_forge_urid (&forge, property);
                    }
                    lv2_atom_forge_pop (&forge, &object); });
}

// Events are written in the order they were queued; they are not sorted by frame.
void Lv2Host::queueEvent (std::function<void (LV2_Atom_Forge&)> write, int64_t frames)
{
    pendingMessages.emplace_back (frames, std::move (write));
}

std::vector<Lv2Host::OutputMessage> Lv2Host::outputMessages()
{
    return output().messages;
}

// Valid after writePendingMessages() and a run, as the checks rely on the chunk header and canary
// set there. Sizes are checked before the data they cover is read. Parsing stops at the first
// fault, and messages collected before it are kept.
Lv2Host::Output Lv2Host::output()
{
    Output result;
    const auto fail = [&result] (const std::string& what)
    {
        result.fault = what;
        return result;
    };
    const auto name = [this] (LV2_URID urid)
    {
        const auto* text = unmapUri (this, urid);
        return std::string (text != nullptr ? text : "");
    };
    // Atoms start on multiples of 8 bytes: a size of 5 takes 8, 8 stays 8 and 9 takes 16.
    const auto padded = [] (size_t size)
    { return (size + 7) & ~(size_t) 7; };

    const auto* bytes = reinterpret_cast<const uint8_t*> (atomOut.data());
    const auto* atom = reinterpret_cast<const LV2_Atom*> (bytes);
    // The host's own chunk header fills the first 8 bytes, so with a capacity of 4 the canary
    // check still starts at byte 8. The capacity must not exceed atomBufferBytes, or the scan
    // would start beyond its end.
    const auto untouched = std::max<size_t> (outputCapacity, sizeof (LV2_Atom));
    const auto changed = std::find_if (bytes + untouched, bytes + atomBufferBytes, [] (uint8_t b)
                                       { return b != outputCanary; });
    if (changed != bytes + atomBufferBytes)
        return fail ("byte " + std::to_string (changed - bytes) + " written past a capacity of "
                     + std::to_string (outputCapacity));

    // A capacity too small for a sequence leaves the host's chunk as it was.
    if (atom->type == map (LV2_ATOM__Chunk))
        return atom->size == outputCapacity ? result : fail ("the chunk's size changed");
    if (atom->type != map (LV2_ATOM__Sequence))
        return fail ("neither the host's chunk nor a sequence");
    // The capacity includes the atom header: a size of 100 needs 108 bytes. The cast keeps a huge
    // declared size from wrapping in 32 bits.
    if (sizeof (LV2_Atom) + (size_t) atom->size > outputCapacity)
        return fail ("a sequence of " + std::to_string (atom->size) + " bytes in a capacity of "
                     + std::to_string (outputCapacity));
    if (atom->size < sizeof (LV2_Atom_Sequence_Body))
        return fail ("a sequence too short for its header");

    const auto end = sizeof (LV2_Atom) + (size_t) atom->size;
    for (auto offset = sizeof (LV2_Atom_Sequence); offset < end;)
    {
        const auto* event = reinterpret_cast<const LV2_Atom_Event*> (bytes + offset);
        // The header test comes first so that the subtraction after it cannot go below zero and
        // wrap.
        if (end - offset < sizeof (LV2_Atom_Event) || event->body.size > end - offset - sizeof (LV2_Atom_Event))
            return fail ("an event at byte " + std::to_string (offset) + " runs past the sequence");
        // Moves past header and padded body: 16 + 8 bytes for a 5-byte body. If the last event
        // lacks its padding, the offset passes `end` and the loop stops.
        offset += sizeof (LV2_Atom_Event) + padded (event->body.size);

        // Other events, such as MIDI, are listed by type and frame alone.
        if (event->body.type != map (LV2_ATOM__Object))
        {
            result.messages.push_back ({ name (event->body.type), {}, 0.0f, event->time.frames });
            continue;
        }
        if (event->body.size < sizeof (LV2_Atom_Object_Body))
            return fail ("an object too short for its header");

        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
        const auto* body = reinterpret_cast<const uint8_t*> (&object->body);
        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        // Walks the properties, each a 16-byte header and a padded value. The patch:Set from
        // setParameter() has a body of 8 + 24 + 24 = 56 bytes. If a key occurs twice, the later
        // one counts.
        for (auto at = sizeof (LV2_Atom_Object_Body); at < object->atom.size;)
        {
            const auto* p = reinterpret_cast<const LV2_Atom_Property_Body*> (body + at);
            const auto left = object->atom.size - at;
            if (left < sizeof (LV2_Atom_Property_Body) || p->value.size > left - sizeof (LV2_Atom_Property_Body))
                return fail ("a property runs past its object");
            if (p->key == map (LV2_PATCH__property))
                property = &p->value;
            if (p->key == map (LV2_PATCH__value))
                value = &p->value;
            at += sizeof (LV2_Atom_Property_Body) + padded (p->value.size);
        }

        OutputMessage message;
        message.type = name (object->body.otype);
        message.frames = event->time.frames;
        // Type and size are both tested, so the reads below stay inside the value.
        const auto isUrid = property != nullptr && property->type == map (LV2_ATOM__URID) && property->size == sizeof (LV2_URID);
        const auto isFloat = value != nullptr && value->type == map (LV2_ATOM__Float) && value->size == sizeof (float);
        // Other objects, such as a patch:Get, may lack either one.
        if (object->body.otype == map (LV2_PATCH__Set) && ! (isUrid && isFloat))
            return fail ("a patch:Set without its property or value");
        if (isUrid)
            message.property = name (reinterpret_cast<const LV2_Atom_URID*> (property)->body);
        if (isFloat)
            message.value = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
        result.messages.push_back (message);
    }
    return result;
}

// Writes a sequence even when nothing is queued, so the plug-in finds a valid empty one instead of
// the previous block's events.
void Lv2Host::writePendingMessages()
{
    LV2_Atom_Forge forge;
    lv2_atom_forge_init (&forge, &uridMap);
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (atomIn.data()), inputBufferBytes);

    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head (&forge, &sequence, 0);

    for (const auto& [frames, write] : pendingMessages)
    {
        lv2_atom_forge_frame_time (&forge, frames);
        write (forge);
    }

    lv2_atom_forge_pop (&forge, &sequence);
    // Each message goes out once: when process() runs several blocks, the first one carries them
    // all.
    pendingMessages.clear();

    // The output is a chunk of the capacity it has, with a canary after it.
    auto* out = reinterpret_cast<uint8_t*> (atomOut.data());
    // Fills the usable space as well as the bytes after it; output() checks only those past the
    // capacity.
    std::fill (out + sizeof (LV2_Atom), out + atomBufferBytes, outputCanary);
    auto* chunk = reinterpret_cast<LV2_Atom*> (out);
    chunk->type = map (LV2_ATOM__Chunk);
    chunk->size = outputCapacity;
}

// The length must not exceed the maximum given to instantiate(), which is the size of the
// connected buffers.
void Lv2Host::run (int length)
{
    lilv_instance_run (instance, (uint32_t) length);
}

// Works in place on the first two channels: the plug-in's output replaces the input it came from.
void Lv2Host::runBlock (std::vector<std::vector<float>>& inOut, int start, int length)
{
    for (size_t c = 0; c < 2; ++c)
        std::copy_n (inOut[c].begin() + start, length, inputs[c].begin());

    writePendingMessages();
    run (length);

    for (size_t c = 0; c < 2; ++c)
        std::copy_n (outputs[c].begin(), length, inOut[c].begin() + start);
}

// Both channels must be as long as the first. With a limit of 256, 1000 frames run as three blocks
// of 256 and one of 232. The block length must be above zero, or the loop would not advance.
// Afterwards output() shows the last block's messages alone.
void Lv2Host::process (std::vector<std::vector<float>>& inOut, int blockLength)
{
    blockLength = std::min (blockLength, maxBlock);
    const auto total = (int) inOut[0].size();
    for (int start = 0; start < total; start += blockLength)
        runBlock (inOut, start, std::min (blockLength, total - start));
}

// lilv calls this for control ports while saving. An unknown symbol gives null with size and type
// 0; otherwise the pointer leads into `controls`.
const void* Lv2Host::portValue (const char* symbol, void* self, uint32_t* size, uint32_t* type)
{
    auto& host = *static_cast<Lv2Host*> (self);
    const auto* value = host.controlPort (symbol);
    *size = value != nullptr ? sizeof (float) : 0;
    *type = value != nullptr ? host.map (LV2_ATOM__Float) : 0;
    return value;
}

// Counterpart of portValue() for restoring. Values that are not four bytes long, such as a double,
// are skipped, and so are unknown symbols.
void Lv2Host::setPortValue (const char* symbol, void* self, const void* value, uint32_t size, uint32_t)
{
    auto& host = *static_cast<Lv2Host*> (self);
    if (size == sizeof (float))
        host.setControl (symbol, *static_cast<const float*> (value));
}

// Collects control values through portValue() and the plug-in's own properties through its state
// interface. The caller frees the result with lilv_state_free().
LilvState* Lv2Host::saveState()
{
    return lilv_state_new_from_instance (plugin, instance, &uridMap, nullptr, nullptr, nullptr, nullptr,
                                         &Lv2Host::portValue, this, 0, features.data());
}

void Lv2Host::restoreState (const LilvState* state)
{
    lilv_state_restore (state, instance, &Lv2Host::setPortValue, this, 0, features.data());
}

void Lv2Host::restoreProperties (const LilvState* state)
{
    lilv_state_restore (state, instance, nullptr, nullptr, 0, features.data());
}

// Empty when lilv gives no text. The URI passed here names the state within that text.
std::string Lv2Host::stateText (const LilvState* state)
{
    auto* text = lilv_state_to_string (world, &uridMap, &uridUnmap, state, "urn:talve:test-state", nullptr);
    std::string result = text != nullptr ? text : "";
    lilv_free (text);
    return result;
}

// The caller owns the returned state, as with saveState().
LilvState* Lv2Host::stateFromText (const std::string& text)
{
    return lilv_state_new_from_string (world, &uridMap, text.c_str());
}

// Needs an instance. Returns LV2_STATE_ERR_NO_FEATURE without calling the plug-in when it offers
// no restore function.
LV2_State_Status Lv2Host::restoreStringProperty (const std::string& propertyUri, const std::string& value)
{
    const auto* state = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
    if (state == nullptr || state->restore == nullptr)
        return LV2_STATE_ERR_NO_FEATURE;

    // Lives on the stack and refers to the caller's string, so it is valid during the restore call
    // and no longer.
    struct Stored
    {
        LV2_URID key, type;
        const std::string& value;
    } stored { map (propertyUri), map (LV2_ATOM__String), value };

    // Captures nothing, so that it converts to the C function pointer LV2 expects; its data
    // arrives through the handle. The size counts the closing null, as LV2 strings do: "abc" is 4
    // bytes. Other keys get null, meaning not stored.
    auto retrieve = [] (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void*
    {
        const auto& s = *static_cast<const Stored*> (handle);
        if (key != s.key)
            return nullptr;
        *size = s.value.size() + 1;
        *type = s.type;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return s.value.c_str();
    };

    return state->restore (lilv_instance_get_handle (instance), retrieve, &stored, 0, features.data());
}

std::string Lv2Host::authorHomepage() const
{
    return plugin != nullptr ? textOf (Node (lilv_plugin_get_author_homepage (plugin))) : "";
}

std::string Lv2Host::authorEmail() const
{
    return plugin != nullptr ? textOf (Node (lilv_plugin_get_author_email (plugin))) : "";
}
