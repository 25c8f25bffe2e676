/*
 * Owns the tree of levels, groups and modules, plus a flat list and an identifier map that hold
 * raw pointers into it. addLevel files a level by rank, then walks its groups once to register
 * each module. A level must therefore be complete when it is handed over: groups added to it later
 * are never registered. Teardown drops the raw pointers before the modules they point at.
 */
#include "AudioGraph.h"

#include <algorithm>

namespace
{
// Visiting rank of a level; unknown names come last, in the order they were added.
int levelRank (const std::string& name)
{
    // A name's position here is its rank, so "fx1" gets 1; the 4 returned below is above every
    // listed rank.
    static const char* const order[] = { "master2", "fx1", "settings3", "synth0" };
    for (int i = 0; i < 4; ++i)
        if (name == order[i])
            return i;
    return 4;
}

// The live-value feed runs before the master chain it feeds.
int groupRank (const std::string& name)
{
    return name == "livevalues1" ? 0 : 1;
}

template <typename Entry>
void insertInVisitingOrder (std::vector<Entry>& entries, Entry entry, int (*rank) (const std::string&))
{
    const int r = rank (entry.name);
    // Finds the first entry of strictly higher rank, so equals stay in the order they were added.
    // With "master0" (rank 1) present, "livevalues1" (rank 0) goes in front of it, while another
    // rank 1 group goes to the end.
    auto position = std::find_if (entries.begin(), entries.end(), [&] (const Entry& e) { return rank (e.name) > r; });
    entries.insert (position, std::move (entry));
}
} // namespace

AudioGraph::Group::~Group()
{
    // Destroys the modules from last to first, an order the vector's own cleanup would not
    // promise.
    while (! modules.empty())
        modules.pop_back();
}

AudioGraph::Level::~Level()
{
    for (auto& entry : groups)
        entry.group.reset();
}

void AudioGraph::Level::addGroup (const char* name, std::unique_ptr<Group> group)
{
    const std::string key (name != nullptr ? name : "");
    for (const auto& entry : groups)
        if (entry.name == key)
            return; // the offered group and its modules are destroyed here

    insertInVisitingOrder (groups, Entry { key, std::move (group) }, groupRank);
}

AudioGraph::Group* AudioGraph::Level::getGroup (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumGroups()) ? groups[static_cast<size_t> (index)].group.get() : nullptr;
}

const std::string& AudioGraph::Level::getGroupName (int index) const noexcept
{
    // A static empty string gives an out-of-range index a reference that stays valid.
    static const std::string none;
    return juce::isPositiveAndBelow (index, getNumGroups()) ? groups[static_cast<size_t> (index)].name : none;
}

AudioGraph::~AudioGraph()
{
    moduleList.clear();
    moduleIndex.clear();
    for (auto& entry : levels)
        entry.level.reset();
}

void AudioGraph::addLevel (const char* name, std::unique_ptr<Level> level)
{
    const std::string key (name != nullptr ? name : "");
    for (const auto& entry : levels)
        if (entry.name == key)
            return;

    // Taken first because the move below empties level; the object keeps its address. Neither it
    // nor its groups may be null here.
    auto* added = level.get();
    insertInVisitingOrder (levels, Entry { key, std::move (level) }, levelRank);

    for (int g = 0; g < added->getNumGroups(); ++g)
    {
        for (auto& module : added->getGroup (g)->modules)
        {
            // emplace ignores a repeated identifier, so getModule cannot find the later module,
            // though moduleList still holds it.
            moduleIndex.emplace (module->getID().toStdString(), module.get()); // the first keeps an identifier
            moduleList.push_back (module.get());
        }
    }
}

AudioGraph::Group* AudioGraph::findGroup (const juce::String& name) const
{
    const auto key = name.toStdString();
    for (const auto& entry : levels)
        for (int g = 0; g < entry.level->getNumGroups(); ++g)
            if (entry.level->getGroupName (g) == key)
                return entry.level->getGroup (g);
    return nullptr;
}

ModuleBase* AudioGraph::getModule (const juce::String& moduleId) const
{
    const auto found = moduleIndex.find (moduleId.toStdString());
    return found != moduleIndex.end() ? found->second : nullptr;
}

AudioGraph::Level* AudioGraph::getLevel (const juce::String& name) const
{
    const auto key = name.toStdString();
    for (const auto& entry : levels)
        if (entry.name == key)
            return entry.level.get();
    return nullptr;
}

AudioGraph::Level* AudioGraph::getLevel (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumLevels()) ? levels[static_cast<size_t> (index)].level.get() : nullptr;
}

const std::string& AudioGraph::getLevelName (int index) const noexcept
{
    static const std::string none;
    return juce::isPositiveAndBelow (index, getNumLevels()) ? levels[static_cast<size_t> (index)].name : none;
}
