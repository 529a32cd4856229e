/*
 * Files a point graph behind its compute status and reads both back in the same order. A filer
 * failure comes back as the returned status, while a graph that does not parse is emptied and
 * reported through the damaged flag together with eOk.
 */
#include "feature/path3d/FwPointGraphRecord.h"

#include "feature/path3d/pointgraph/TsFwPointGraph.h"

namespace FwPointGraphRecord {

namespace {
bool graphFiler(const TsDbDwgFiler* filer)
{
    const auto kind = filer->filerType();
    return kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler;
}
} // namespace

Tsrn::ErrorStatus write(TsDbDwgFiler* filer, std::int32_t computeStatus, const TsFwParametricPointDAG& graph)
{
    if (!graphFiler(filer))
        return filer->filerStatus();
    filer->writeInt32(computeStatus);
    auto& g = const_cast<TsFwParametricPointDAG&>(graph);
    TsMeDirectedGraphOperation op(&g, TsMeDirectedGraphOperation::kWrite, filer->database());
    // The graph's own failure becomes eInvalidData only while the filer reports none, so an
    // earlier filer error is kept.
    if (graph.writeTo(filer, op) != 0 && filer->filerStatus() == Tsrn::eOk)
        filer->setFilerStatus(Tsrn::eInvalidData);
    return filer->filerStatus();
}

Tsrn::ErrorStatus read(TsDbDwgFiler* filer, const TsFwSpecificPath3d* owner, TsFwParametricPointDAG& graph,
                       std::int32_t& computeStatus, bool& damaged)
{
    damaged = false;
    if (!graphFiler(filer))
        return filer->filerStatus();
    std::int32_t status = 5000;
    filer->readInt32(&status);
    computeStatus = status == 0 || status == 5067 ? status : 5000;
    graph.deleteNodes();
    graph.setOwner(owner);
    TsMeDirectedGraphOperation op(&graph, TsMeDirectedGraphOperation::kRead, filer->database());
    const int st = graph.readFrom(filer, op);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // The filer itself is still good here, so only the graph is given up and the caller can go on
    // reading.
    if (st != 0) {
        graph.deleteNodes();
        computeStatus = 5000;
        damaged = true;
    }
    return Tsrn::eOk;
}

} // namespace FwPointGraphRecord
