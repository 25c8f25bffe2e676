#include "JackMessageSilencer.h"

#include <dlfcn.h>
#include <initializer_list>

namespace
{
using MessageHandler = void (*) (const char*);
using SetHandler = void (*) (MessageHandler);

void dropMessage (const char*) {}
} // namespace

bool JackMessageSilencer::install()
{
    // Never closed: the handlers must stay set in the library the device type loads.
    void* library = ::dlopen ("libjack.so.0", RTLD_LAZY);
    if (library == nullptr)
        library = ::dlopen ("libjack.so", RTLD_LAZY);
    if (library == nullptr)
        return false;

    bool installed = false;
    for (const char* name : { "jack_set_error_function", "jack_set_info_function" })
        if (auto* set = reinterpret_cast<SetHandler> (::dlsym (library, name)))
        {
            set (dropMessage);
            installed = true;
        }
    return installed;
}
