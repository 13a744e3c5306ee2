#pragma once
// A registry of the Demo: a fixed number of owned entries in load order,
// entries below `count` never null, never removed or reordered while the
// demo runs. Every registry is filled, searched and emptied the same way.
#include <cstdint>
#include <string>
#include <strings.h>

class Scene;
class PBuffer;
class Layer2D;
class ParticleSystem;

// The name each kind of entry is looked up by.
const char* RegistryName(const Scene* scene);
const char* RegistryName(const PBuffer* buffer);
const char* RegistryName(const Layer2D* layer);
const char* RegistryName(const ParticleSystem* system);

// "FILE:LINE: no room for more WHAT (at most LIMIT from the configuration),
// line ignored: OBJECT" for the configuration line being run; without "from
// the configuration" for the player's own entries.
void ReportRegistryFull(const char* what, uint32_t limit, bool fromConfiguration, const char* object);
// That message's text before ": OBJECT", for tesmar-check to say the same.
std::string RegistryFullReason(const char* what, uint32_t limit, bool fromConfiguration);

// `Kept` slots at the end are the player's own, made after the last
// configuration line (the blur buffer and its layer).
template <class T, uint32_t Capacity, uint32_t Kept = 0>
class Registry {
public:
    static constexpr uint32_t CAPACITY = Capacity;
    static constexpr uint32_t CONFIG_ROOM = Capacity - Kept;  // what the configuration may add

    T* entries[Capacity] = {};
    uint32_t count = 0;

    // `what` names the entries in messages ("scenes", "layers").
    explicit Registry(const char* what) : what(what) {}
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Appends what make() returns, when the configuration has room for one
    // more. Otherwise make is not called (nothing is read or created), the
    // line is reported as refused (`object` is its object word) and the
    // result is null.
    template <class Make>
    T* Add(const char* object, Make make)
    {
        return Append(CONFIG_ROOM, true, object, make);
    }
    // The same for the player's own entries, which may take the kept slots.
    template <class Make>
    T* AddKept(const char* object, Make make)
    {
        return Append(CAPACITY, false, object, make);
    }

    // The first entry in registry order whose name matches, ignoring ASCII
    // case; null when none does (or `name` is null).
    T* Find(const char* name) const
    {
        if (!name)
            return nullptr;
        for (T* entry : *this)
            if (strcasecmp(RegistryName(entry), name) == 0)
                return entry;
        return nullptr;
    }

    // release(entry) for every entry in registry order, then empty.
    template <class Release>
    void ReleaseAll(Release release)
    {
        for (uint32_t i = 0; i < count; ++i) {
            release(entries[i]);
            entries[i] = nullptr;
        }
        count = 0;
    }

    T*& operator[](uint32_t i) { return entries[i]; }
    T* operator[](uint32_t i) const { return entries[i]; }
    T* const* begin() const { return entries; }
    T* const* end() const { return entries + count; }

private:
    const char* what;

    template <class Make>
    T* Append(uint32_t limit, bool fromConfiguration, const char* object, Make make)
    {
        if (count >= limit) {
            ReportRegistryFull(what, limit, fromConfiguration, object);
            return nullptr;
        }
        T* entry = make();
        if (entry)
            entries[count++] = entry;
        return entry;
    }
};
