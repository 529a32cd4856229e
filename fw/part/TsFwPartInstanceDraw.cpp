// Part instances seen from the drawing: their mirrored transform, redrawing
// the block references they are seen through, listing every occurrence of
// every part.
#include "part/TsFwPartInstance.h"

#include "app/TsFwDbInfo.h"
#include "depmgr/TsFwDepMgr.h"
#include "part/TsFwPart.h"

#include <kd/TsKdViewEntityReactor.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsme/TsMeDGrNode.h>
#include <tsrn/TsEdXrefGraph.h>
#include <tsrn/TsRnSysVars.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_set>

namespace {

// A block reference of a path, redrawn when it opens, is not erased and is
// visible. 0 when it stops the walk.
enum class Drawn { kStop, kDrawn, kSkipped };

Drawn redraw(const TsDbObjectId& id)
{
    TsDbObject* obj = nullptr;
    if (id.isNull() || tsdbOpenObject(obj, id, TsDb::kForWrite) != Tsrn::eOk)
        return Drawn::kStop;
    Drawn result = Drawn::kSkipped;
    auto* ent = TsDbEntity::cast(obj);
    if (obj->isErased() || (ent && ent->visibility() == TsDb::kInvisible))
        result = Drawn::kStop;
    else if (auto* ref = TsDbBlockReference::cast(obj)) {
        ref->draw();
        result = Drawn::kDrawn;
    }
    obj->close();
    return result;
}

bool isModelSpaceName(const char* name)
{
    std::string n = name ? name : "";
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
    return n == "*model_space";
}

// Paths from the part out to the working drawing's model space: each block
// reference of the block that holds the path's last element extends it.
void expand(const DbRef<TsFwPart>& part, std::vector<TsDbObjectId>& path, TsDbDatabase* working,
            std::vector<TsFwPartInstance>& out, int depth)
{
    // Block nesting is finite in a sound drawing; a damaged one that loops
    // ends here.
    if (depth > 64)
        return;
    const TsDbObject* last = tsmePeekObject(path.back());
    TsDbBlockTableRecord* block = nullptr;
    if (!last || tsdbOpenObject(block, last->ownerId(), TsDb::kForRead) != Tsrn::eOk)
        return;
    std::vector<TsDbObjectId> refs;
    const bool listed = !block->isErased() && block->getBlockReferenceIds(refs, true, true) == Tsrn::eOk;
    const bool modelSpace = isModelSpaceName(block->getName());
    TsDbDatabase* blockDb = block->database();
    block->close();
    if (!listed)
        return;
    if (refs.empty() && modelSpace) {
        if (blockDb == working) {
            out.emplace_back(part, path);
            return;
        }
        // A loaded external reference: on through the references of its block
        // in the working drawing.
        TsDbBlockTableRecord* xref = nullptr;
        if (!blockDb || tsdbOpenObject(xref, blockDb->xrefBlockId(), TsDb::kForRead) != Tsrn::eOk)
            return;
        const bool ok = xref->getBlockReferenceIds(refs, true, true) == Tsrn::eOk;
        xref->close();
        if (!ok)
            return;
    }
    for (const TsDbObjectId& ref : refs) {
        if (std::find(path.begin(), path.end(), ref) != path.end())
            continue; // a reference already on the path would loop
        path.push_back(ref);
        expand(part, path, working, out, depth + 1);
        path.pop_back();
    }
}

} // namespace

void TsFwPartInstance::transform(TsGeMatrix3d& m, int mirror) const
{
    m = mTransform;
    if (!mirror)
        return;
    DbRef<TsFwPart> part(mPart.id(), TsDb::kForRead);
    if (part.isOpen() && part->isMirrored()) {
        TsGeMatrix3d flip;
        flip(2, 2) = -1.0;
        m.postMultBy(flip);
    }
}

int TsFwPartInstance::drawInstance() const
{
    for (std::size_t i = 1; i < mPath.size(); ++i)
        if (redraw(mPath[i]) == Drawn::kStop)
            return 0;
    return 1;
}

int TsFwPartInstance::drawAllInstances(const DbRef<TsFwPart>& part, int sketchOnly)
{
    if (part.isNull())
        return 0;
    // Drawing for a sketch waits for a sketch still to be consumed; parts hold
    // no such sketch here.
    if (sketchOnly)
        return 1;
    std::vector<TsFwPartInstance> instances;
    getAllPartInsts(instances);
    TsKdViewEntityReactor::setBlockNotifications(1);
    {
        DbRef<TsFwPart> p(part.id(), TsDb::kForWrite);
        if (p.isOpen())
            p->draw();
    }
    std::unordered_set<TsDbObjectId> drawn;
    for (const TsFwPartInstance& inst : instances) {
        if (inst.part().id() != part.id())
            continue;
        for (std::size_t i = 1; i < inst.mPath.size(); ++i) {
            if (drawn.count(inst.mPath[i]))
                continue;
            if (redraw(inst.mPath[i]) == Drawn::kStop)
                break;
            drawn.insert(inst.mPath[i]);
        }
    }
    return 1;
}

Fw::Status getAllPartInsts(std::vector<TsFwPartInstance>& out)
{
    TsEdXrefGraph graph;
    if (tsedGetCurDwgXrefGraph(graph) != Tsrn::eOk || !graph.hostDwg())
        return Fw::eGenericError;
    TsDbDatabase* working = graph.hostDwg()->database();
    TsFwDepMgr::PartArray parts;
    for (int i = 0; i < graph.numNodes(); ++i) {
        TsDbDatabase* db = graph.xrefNode(i)->database();
        TsFwDbInfo* info = db ? TsFwDbInfo::getDbInfo(db) : nullptr;
        if (!info)
            continue;
        DbRef<TsFwDepMgr> mgr(info->getDepMgr(), TsDb::kForWrite);
        if (mgr.isOpen())
            mgr->getAllParts(parts, 0, 0);
    }
    for (int i = 0; i < parts.length(); ++i) {
        std::vector<TsDbObjectId> path{parts[i].id()};
        expand(DbRef<TsFwPart>(parts[i].id()), path, working, out, 0);
    }
    return Fw::eOk;
}
