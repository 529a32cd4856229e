#include "part/FwPartInstances.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "part/TsFwPart.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>

#include <strings.h>

namespace {

// Completes the path upward from the owner block of its last element; each chain
// that ends in model space becomes an instance. Blocks inserted into themselves
// are cut off by the depth limit.
void expand(const DbRef<TsFwPart>& part, std::vector<TsDbObjectId>& path, std::vector<TsFwPartInstance>& out)
{
    constexpr std::size_t kMaxNesting = 64;
    if (path.size() > kMaxNesting)
        return;
    const TsDbObject* last = tsmePeekObject(path.back());
    if (last == nullptr)
        return;
    DbRef<TsDbBlockTableRecord> block(last->ownerId(), TsDb::kForRead);
    if (!block.isOpen() || block->isErased())
        return;
    std::vector<TsDbObjectId> refs;
    if (block->getBlockReferenceIds(refs, true, true) != Tsrn::eOk)
        return;
    const bool modelSpace = refs.empty() && block->getName() != nullptr &&
                            strcasecmp(block->getName(), "*Model_Space") == 0;
    block.release();
    if (modelSpace) {
        out.emplace_back(part, path);
        return;
    }
    for (const TsDbObjectId& ref : refs) {
        path.push_back(ref);
        expand(part, path, out);
        path.pop_back();
    }
}

} // namespace

Fw::Status getAllPartInsts(std::vector<TsFwPartInstance>& out)
{
    DbRef<TsFwDepMgr> mgr = TsFwAppl::getDepMgr(nullptr);
    if (mgr.open(TsDb::kForRead) != Tsrn::eOk)
        return Fw::eGenericError;
    TsFwDepMgr::PartArray parts;
    mgr->getAllParts(parts, 0, 0);
    mgr.release();
    for (int i = 0; i < parts.length(); ++i) {
        std::vector<TsDbObjectId> path{parts[i].id()};
        expand(parts[i], path, out);
    }
    return Fw::eOk;
}
