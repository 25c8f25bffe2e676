/*
 * Copies a definition list into an ordered column list, indexed by name through positions rather
 * than pointers.
 */
#include "SqlFieldSet.h"

SqlFieldSet::SqlFieldSet (const SqlField* definitionList)
{
    if (definitionList == nullptr)
        return;

    for (auto* field = definitionList; field->use != SqlField::end; ++field)
    {
        auto copy = *field;
        copy.index = (int) fields.size();
        // emplace keeps the first entry of a repeated name; a later one stays in fields but is not
        // found by name.
        byName.emplace (copy.name, fields.size());
        fields.push_back (copy);
    }
}

const SqlField* SqlFieldSet::getByName (const juce::String& name) const
{
    const auto found = byName.find (name);
    return found != byName.end() ? &fields[found->second] : nullptr;
}

const SqlField* SqlFieldSet::getKeyField() const
{
    for (auto& field : fields)
        if (field.use == SqlField::key)
            return &field;

    return nullptr;
}
