#pragma once
// A graph of parts, made to order them; it deletes its nodes with it.
#include "app/FwRxClass.h"

#include <tsme/TsMeDGraph.h>

class TsFwPartGraph : public TsMeDGraph {
    FW_DECLARE_DATABASE_MEMBERS(TsFwPartGraph);

    TsFwPartGraph();
    ~TsFwPartGraph() override;
};
