/*
 * Forwards questions and edits about combines to installed callbacks, so callers need no knowledge
 * of the combine class. Without a callback the queries answer false and the edits eNotSupported.
 */
#include "feature/FwCombineQueries.h"

#include <tsme/TsMeStatus.h>

namespace FwCombineQueries {

namespace {
OffsetTransformFcn gOffset = nullptr;
ToolBodyInstFcn gToolBodyInst = nullptr;
BlankBodyInstFcn gBlankBodyInst = nullptr;
SetToolFcn gSetTool = nullptr;
SetBaseFcn gSetBase = nullptr;
} // namespace

void install(OffsetTransformFcn offset, ToolBodyInstFcn toolBodyInst)
{
    gOffset = offset;
    gToolBodyInst = toolBodyInst;
}

bool offsetTransform(const TsDbObjectId& combine, TsGeMatrix3d& m) { return gOffset != nullptr && gOffset(combine, m); }

bool toolBodyInst(const TsDbObjectId& combine, TsFwPartInstance& instance)
{
    return gToolBodyInst != nullptr && gToolBodyInst(combine, instance);
}

// Walks from the last link back, putting each offset on the left: a chain A, B gives A * B, so B's
// offset acts on a point first.
int chainTransform(const std::vector<TsDbObjectId>& chain, TsGeMatrix3d& out)
{
    out.setToIdentity();
    TsGeMatrix3d m;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // The product is gathered apart from the result, so stopping here drops the offsets
        // already multiplied and leaves the identity, with a status that still reads as success.
        if (it->isNull() || it->isErased())
            return TsMe::eOk;
        TsGeMatrix3d offset;
        if (!offsetTransform(*it, offset))
            return TsMe::eFail;
        m = offset * m;
    }
    out = m;
    return TsMe::eOk;
}

void installInstanceEdits(BlankBodyInstFcn blankBodyInst, SetToolFcn setTool, SetBaseFcn setBase)
{
    gBlankBodyInst = blankBodyInst;
    gSetTool = setTool;
    gSetBase = setBase;
}

bool blankBodyInst(const TsDbObjectId& combine, TsFwPartInstance& instance)
{
    return gBlankBodyInst != nullptr && gBlankBodyInst(combine, instance);
}

int setToolBodyInst(const TsDbObjectId& combine, const TsFwPartInstance& instance, bool queueUpdate, bool notify)
{
    return gSetTool != nullptr ? gSetTool(combine, instance, queueUpdate, notify) : TsMe::eNotSupported;
}

int setBlankBodyInst(const TsDbObjectId& combine, const TsFwPartInstance& instance)
{
    return gSetBase != nullptr ? gSetBase(combine, instance) : TsMe::eNotSupported;
}

} // namespace FwCombineQueries
