#include "engine/graph/ModuleInfo.h"
#include "ui/foundation/FXControls.h"

#include <gtest/gtest.h>

TEST (FXControls, ParamIDIsTheSharedModuleIDDashSuffix)
{
    for (int id = 0; id < ModuleInfo::numCatalogueEntries; ++id)
    {
        const ModuleInfo info (id);
        if (info.typeName != "Eq")
            continue;

        const auto low = FXControls::makeParamID (info, "low_cut");
        EXPECT_EQ (low, info.getSharedModuleID() + "-low_cut");
        EXPECT_EQ (low, info.getParamID ("low_cut"));
        EXPECT_EQ (FXControls::makeParamID (info, "high_cut"), info.getSharedModuleID() + "-high_cut");
        return;
    }
    FAIL() << "no Eq module in the catalogue";
}
