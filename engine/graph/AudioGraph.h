#pragma once

#include "ModuleBase.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class ModuleFactory;
class NodeManager;
class ParamLookup;

/** Every module of the instrument in named levels of named groups.

    A group's module list is its processing order. Levels and groups are visited in
    a fixed order: levels "master2", "fx1", "settings3", "synth0", then any others in
    the order they were added; within a level "livevalues1" comes before every other
    group, the rest in the order they were added.

    Built once on the message thread before audio starts, read-only afterwards, so
    any thread may walk it or look modules up without a lock.
*/
class AudioGraph
{
public:
    /** A named, ordered list of owned modules. */
    class Group
    {
    public:
        virtual ~Group();
        std::vector<std::unique_ptr<ModuleBase>> modules;
    };

    /** A named set of owned groups. */
    class Level
    {
    public:
        virtual ~Level();

        /** Files the group under its name; a name already present destroys the offered group. */
        void addGroup (const char* name, std::unique_ptr<Group> group);

        int getNumGroups() const noexcept { return static_cast<int> (groups.size()); }
        /** The group at a visiting position, with its name. */
        Group* getGroup (int index) const noexcept;
        const std::string& getGroupName (int index) const noexcept;

    private:
        struct Entry
        {
            std::string name;
            std::unique_ptr<Group> group;
        };
        std::vector<Entry> groups; // in visiting order
    };

    AudioGraph() = default;
    ~AudioGraph();

    /** Creates the instrument's one fixed graph: every catalogued module, made by the
        factory, bound to its parameters and input nodes, initialised and filed in
        processing order. Called once on an empty graph; throws std::logic_error naming
        the catalogue id when the factory has no class for an entry. */
    void build (ParamLookup& params, NodeManager& nodes, const ModuleFactory& factory);

    /** Files the level and registers its modules; a name already present destroys the
        offered level and registers nothing. */
    void addLevel (const char* name, std::unique_ptr<Level> level);

    /** The first group of that name in visiting order, or nullptr. */
    Group* findGroup (const juce::String& name) const;
    /** The module registered under that identifier, or nullptr. */
    ModuleBase* getModule (const juce::String& moduleId) const;
    /** The level of that name, or nullptr. */
    Level* getLevel (const juce::String& name) const;

    int getNumLevels() const noexcept { return static_cast<int> (levels.size()); }
    Level* getLevel (int index) const noexcept;
    const std::string& getLevelName (int index) const noexcept;

    /** Every registered module in registration order. */
    const std::vector<ModuleBase*>& getModuleList() const noexcept { return moduleList; }

private:
    struct Entry
    {
        std::string name;
        std::unique_ptr<Level> level;
    };
    std::vector<Entry> levels; // in visiting order
    std::map<std::string, ModuleBase*> moduleIndex;
    std::vector<ModuleBase*> moduleList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioGraph)
};
