#include "app/TsFwEditorReactor.h"

#include <tsdb/TsDbIdMapping.h>

#include <algorithm>
#include <memory>

namespace {
struct DeepCloneContext {
    TsDb::DeepCloneType type = TsDb::kDcCopy;
    TsDbIdMapping* idMap = nullptr;
    std::vector<TsDbObjectId> parts;
};
std::unique_ptr<DeepCloneContext> gContext;
} // namespace

int TsFwEditorReactor::dcInProgress() { return gContext ? 1 : 0; }

TsDb::DeepCloneType TsFwEditorReactor::dcContext() { return gContext ? gContext->type : TsDb::kDcCopy; }

TsDbIdMapping* TsFwEditorReactor::dcMap() { return gContext ? gContext->idMap : nullptr; }

int TsFwEditorReactor::partInMap(const TsDbObjectId& part, bool inIdMap)
{
    if (!gContext)
        return 0;
    if (inIdMap)
        return gContext->idMap && !gContext->idMap->lookup(part).isNull() ? 1 : 0;
    return std::find(gContext->parts.begin(), gContext->parts.end(), part) != gContext->parts.end() ? 1 : 0;
}

void TsFwEditorReactor::addPartToMap(const TsDbObjectId& part)
{
    if (gContext && !partInMap(part, false))
        gContext->parts.push_back(part);
}

void TsFwEditorReactor::beginDeepClone(TsDb::DeepCloneType type, TsDbIdMapping* idMap)
{
    gContext = std::make_unique<DeepCloneContext>();
    gContext->type = type;
    gContext->idMap = idMap;
}

void TsFwEditorReactor::endDeepClone() { gContext.reset(); }
