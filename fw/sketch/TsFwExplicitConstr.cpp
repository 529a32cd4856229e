#include "sketch/TsFwExplicitConstr.h"

#include <tsdb/TsDbDwgFiler.h>

#include <cmath>

FW_DEFINE_RUNTIME(TsFwExplicitConstr, TsFwGeomConstraint)
FW_DEFINE_RUNTIME(TsFwExplicitBinaryConstr, TsFwExplicitConstr)

namespace {
// The parameter reference belongs to the drawing and to undo, not to copies.
bool filesParameter(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}
} // namespace

void TsFwExplicitConstr::SetParameterRef(const DbRef<TsFwParam>& parameter)
{
    assertWriteEnabled();
    mParam.setId(parameter.id());
}

double TsFwExplicitConstr::dimValue() const
{
    DbRef<TsFwParam> p(mParam.id(), TsDb::kForRead);
    double v = 0.0;
    if (!p.isOpen() || p->getResult(v) != Fw::eOk)
        return 0.0;
    return v;
}

bool TsFwExplicitConstr::hasValidValue() const
{
    const double v = dimValue();
    return std::isfinite(v) && std::fabs(v) <= 1e10;
}

void TsFwExplicitConstr::printDTFileNodeSpecificData(std::string& out) const
{
    DbRef<TsFwParam> p(mParam.id(), TsDb::kForRead);
    out += "\\nParameter ID: ";
    out += p.isOpen() ? p->name() : std::string();
    out += "\", shape=ellipse, style=filled, color=lightyellow2];";
}

Tsrn::ErrorStatus TsFwExplicitConstr::subErase(bool erasing) { return TsFwGeomConstraint::subErase(erasing); }

Tsrn::ErrorStatus TsFwExplicitConstr::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwGeomConstraint::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (filesParameter(filer))
        filer->writeSoftPointerId(mParam.id());
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwExplicitConstr::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwGeomConstraint::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (filesParameter(filer)) {
        TsDbObjectId id;
        filer->readObjectId(&id);
        mParam.setId(id);
    }
    return filer->filerStatus();
}

void TsFwExplicitBinaryConstr::SetDCMDimensionNode(d_node* node)
{
    TsFwExplicitConstr::SetDCMDimensionNode(node);
    mInSolverModel = true;
}

int TsFwExplicitBinaryConstr::isSuppressed() const
{
    return mInSolverModel && pDCMDimensionNode() == nullptr ? 1 : 0;
}

Tsrn::ErrorStatus TsFwExplicitBinaryConstr::subErase(bool erasing)
{
    if (erasing && !isUndoing() && !isTransactionAborting())
        mInSolverModel = true; // erased: a reference from now on
    return TsFwExplicitConstr::subErase(erasing);
}

Tsrn::ErrorStatus TsFwExplicitBinaryConstr::dwgInFields(TsDbDwgFiler* filer)
{
    mInSolverModel = false;
    return TsFwExplicitConstr::dwgInFields(filer);
}
