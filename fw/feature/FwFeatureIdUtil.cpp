/*
 * Small stateless helpers that answer questions about a feature from its object id. Names and
 * exact classes are read through a fresh reference opened for read, so the caller's own reference
 * is not touched, while the derived-class test and the filer test open nothing.
 */
#include "feature/FwFeatureIdUtil.h"

#include <gkr/entity.h>
#include <tsme/TsMeDGrNode.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsrn/TsUtil.h>

#include <cstring>

namespace FwFeatureIds {

bool filesIds(const TsDbDwgFiler* filer)
{
    switch (filer->filerType()) {
    case TsDb::kFileFiler:
    case TsDb::kUndoFiler:
    case TsDb::kIdFiler:
    case TsDb::kDeepCloneFiler:
    case TsDb::kWblockCloneFiler:
        return true;
    default:
        return false;
    }
}

bool featureName(const DbRef__TsFwFeature& f, std::string& name)
{
    DbRef__TsFwFeature r(f.id());
    if (r.isNull() || r.open(TsDb::kForRead) != Tsrn::eOk)
        return false;
    name = r->name();
    return true;
}

int compareFeatureNames(const DbRef__TsFwFeature& a, const DbRef__TsFwFeature& b, bool* opened)
{
    std::string na, nb;
    const bool ok = featureName(a, na) && featureName(b, nb);
    if (opened)
        *opened = ok;
    // Equal names and unreadable features both give 0, so a caller that must tell them apart has
    // to pass opened.
    if (!ok)
        return 0;
    // Digits compare as characters: "Hole10" comes before "Hole2" because '1' is less than '2'.
    const int c = std::strcmp(na.c_str(), nb.c_str()); // compares as unsigned char
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool featureIsExactly(const DbRef__TsFwFeature& f, const char* className)
{
    DbRef__TsFwFeature r(f.id());
    if (r.isNull() || r.open(TsDb::kForRead) != Tsrn::eOk)
        return false;
    const TsRxClass* cls = r->isA();
    return cls && std::strcmp(cls->name(), className) == 0;
}

int featureIsKindOf(const DbRef__TsFwFeature& f, const char* className)
{
    // The class is looked at in place: the feature may be open for write.
    const TsDbObject* r = f.isNull() ? nullptr : tsmePeekObject(f.id());
    if (r == nullptr)
        return -1;
    // The walk starts at the object's own class, so an exact match also gives 1.
    for (const TsRxClass* cls = r->isA(); cls; cls = cls->myParent())
        if (std::strcmp(cls->name(), className) == 0)
            return 1;
    return 0;
}

void printLine(FILE* fp, const char* line)
{
    if (fp)
        debug_string("", line, fp);
    else
        tsutPrintf("%s\n", line);
}

} // namespace FwFeatureIds
