#pragma once
// What one running clone (copy, insert, wblock, ...) tells the clone code of
// every persistent class: the kind of clone, the databases and id map, the
// destination's managers and application object, and the work left for the
// end of the clone. At most one exists; TsFwEditorReactor owns it.
#include "depmgr/TsFwDepMgrState.h"

#include <tsdb/TsDb.h>
#include <tsdb/TsDbObjectId.h>
#include <tsme/DbRef.h>

#include <vector>

class TsDbDatabase;
class TsDbIdMapping;
class TsDbObject;
class TsFwAppl;
class TsFwDepMgr;
class TsFwNamedAppl;
class TsFwParamMgr;
class TsFwPartInstance;
class TsMeDGrNode;
class TsMeObject;
class TsMeScope;

struct TsFwDeepCloneContextObj {
    TsDb::DeepCloneType type = TsDb::kDcCopy;
    TsDbObject* owner = nullptr;
    TsDbIdMapping* idMap = nullptr;
    TsDbDatabase* toDb = nullptr;
    TsDbDatabase* fromDb = nullptr;
    TsFwDepMgr* depMgr = nullptr;
    TsFwParamMgr* paramMgr = nullptr;
    TsMeScope* scope = nullptr;
    TsFwAppl* appl = nullptr;
    TsFwNamedAppl* nAppl = nullptr;
    int primary = 1;
    FwModelState::Value modelStateAtBegin = FwModelState::Stable;
    int toolBodyEditedAtBegin = 0;
    // Part instances in clones waiting to be replicated, and what each replicates.
    std::vector<TsFwPartInstance*> deferredInstTargets;
    std::vector<TsFwPartInstance*> deferredInstSources;
    std::vector<TsDbObjectId> deferredTsMeObjects;
    std::vector<TsDbObjectId> partMap;
    DbRefTsMeValArray<TsMeObject> objectsToXlate;
    DbRefTsMeValArray<TsMeDGrNode> xlatedExternalNodes;
    DbRefTsMeValArray<TsMeDGrNode> deferredExternalNodes;
    DbRefTsMeValArray<TsMeDGrNode> externalNodesToConnect;
};
