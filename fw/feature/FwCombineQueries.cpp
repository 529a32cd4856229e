#include "feature/FwCombineQueries.h"

namespace FwCombineQueries {

namespace {
OffsetTransformFcn gOffset = nullptr;
ToolBodyInstFcn gToolBodyInst = nullptr;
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

} // namespace FwCombineQueries
