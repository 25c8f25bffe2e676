#pragma once

#include "engine/processor/ParamManager.h"
#include "support/BareProcessor.h"

/** A bare processor that hosts a ParamManager, so parameter tests see the tree,
    host indices and macros as the real processor will give them. */
class ParamTestProcessor : public BareProcessor
{
public:
    ParamTestProcessor() : paramManager (*this) {}

    ParamManager paramManager;
};
