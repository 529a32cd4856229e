#include "TsFwPartGraph.h"

FW_DEFINE_DATABASE(TsFwPartGraph, TsMeDGraph, "PARTGRAPH");

TsFwPartGraph::TsFwPartGraph() = default;

TsFwPartGraph::~TsFwPartGraph()
{
    // A part graph made for one ordering takes its nodes with it. A graph that
    // lives in a drawing leaves them to the drawing, which is going too.
    if (!isNotInDatabase())
        return;
    for (int i = 0; i < getGraphNodes().length(); ++i) {
        TsDbObject* node = nullptr;
        if (tsdbOpenObject(node, getGraphNodes()[i].id(), TsDb::kForWrite) == Tsrn::eOk) {
            node->erase();
            node->close();
        }
    }
}
