/*
 * Stores the facts a parameter's constructor hands over; the module info is held by value, so the
 * caller's object may go afterwards.
 */
#include "ParamInfoProvider.h"

namespace orv
{
ParamInfoProvider::ParamInfoProvider (bool isModulationDestination, const juce::String& modulationInputName,
                                      bool isAutomatableByHost, const ModuleInfo& owningModule)
    : modulatable (isModulationDestination),
      modInputName (modulationInputName),
      automatable (isAutomatableByHost),
      moduleInfo (owningModule)
{
}
} // namespace orv
