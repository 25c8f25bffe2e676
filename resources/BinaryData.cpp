#include "BinaryData.h"

#include <cstdint>
#include <cstring>

namespace
{
// The 31-based hash of a name, each byte taken as signed.
constexpr std::uint32_t hashResourceName (const char* name) noexcept
{
    std::uint32_t hash = 0;

    for (; *name != 0; ++name)
        hash = hash * 31u + static_cast<std::uint32_t> (static_cast<signed char> (*name));

    return hash;
}
} // namespace

const char* BinaryData::getNamedResource (const char* name, int& size) noexcept
{
    if (name != nullptr)
    {
        // A switch over the hashes (two equal hashes would not compile), then an exact
        // comparison: a name that merely shares a resource's hash finds nothing.
        switch (hashResourceName (name))
        {
            // clang-format off
           #define RUMBLIX_RESOURCE(id)                    \
            case hashResourceName (#id):                   \
                if (std::strcmp (name, #id) == 0)          \
                {                                          \
                    size = id##Size;                       \
                    return id;                             \
                }                                          \
                break;

           #include "BinaryDataNames.inc"

           #undef RUMBLIX_RESOURCE
                // clang-format on

            default:
                break;
        }
    }

    size = 0;
    return nullptr;
}
