#include "sketch/TsFwExplicitConstr.h"

#include "sketch/FwDimDisplayText.h"

#include "sketch/SketchSettings.h"
#include "sketch/TsFwHostBound.h"
#include "sketch/TsFwDimInfo.h"
#include "sketch/GroupMembers.h"

#include <tsme/TsMePardimService.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbLinearDimension.h>
#include <tsdb/entities/TsDbRotatedDimension.h>

#include <algorithm>
#include <cmath>
#include <numbers>

FW_DEFINE_RUNTIME(TsFwExplicitConstr, TsFwGeomConstraint)
FW_DEFINE_RUNTIME(TsFwExplicitBinaryConstr, TsFwExplicitConstr)

namespace {
constexpr Fw::Status kNoHostDimension = static_cast<Fw::Status>(5034);

// The parameter reference belongs to the drawing and to undo, not to copies.
bool filesParameter(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}
} // namespace

TsFwExplicitConstr::TsFwExplicitConstr() = default;
TsFwExplicitConstr::TsFwExplicitConstr(const DbRef<TsFwParam>& parameter) : mParam(parameter) {}
TsFwExplicitConstr::~TsFwExplicitConstr() = default;

void TsFwExplicitConstr::SetParameterRef(const DbRef<TsFwParam>& parameter)
{
    assertWriteEnabled();
    mParam.setId(parameter.id());
}

double TsFwExplicitConstr::dimValue() const
{
    // The solver asks every dimension's value at each of its passes: the
    // parameter is read in place, as a read open would give it.
    thread_local FwRxKind<TsFwParam> kind;
    double v = 0.0;
    bool evaluated = false;
    sketchGroup::withMember(mParam.id(), kind, [&](const TsFwParam& p) { evaluated = p.getResult(v) == Fw::eOk; });
    return evaluated ? v : 0.0;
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

Fw::Status TsFwExplicitConstr::dimEntity(DbRef<TsDbDimension>& entity) const
{
    TdsName name = {0, 0};
    TsDbObjectId id;
    if (getTdsName(name) != 0 && !tdsNameNull(name) && tsdbGetObjectId(id, name) == Tsrn::eOk) {
        entity.setId(id);
        if (entity.open(TsDb::kForWrite) == Tsrn::eOk)
            return Fw::eOk;
    }
    entity.setId(TsDbObjectId());
    return kNoHostDimension;
}

std::string TsFwExplicitConstr::dimensionText(const char* prefix, const char* suffix) const
{
    DbRef<TsFwParam> p(mParam.id(), TsDb::kForRead);
    const std::string name = p.isOpen() ? p->name() : std::string();
    const std::string expression = p.isOpen() ? p->valueString() : std::string();
    // A mode outside 0 to 3 shows the measured value.
    std::string text = isReference() != 0 ? "(<>)" : "<>";
    buildParamDimensionText(name, expression, sketchIntSetting(database(), "KVDIMDISPMODE", 0), isReference() != 0,
                            text);
    return (prefix != nullptr ? prefix : "") + text + (suffix != nullptr ? suffix : "");
}

void TsFwExplicitConstr::carryPlacedText(TsDbDimension* dimension, const TsGeVector3d& move)
{
    if (dimension == nullptr || dimension->isUsingDefaultTextPosition() || move.isZeroLength())
        return;
    const TsGePoint3d now = dimension->textPosition();
    if (pointMoved(now, now + move))
        dimension->setTextPosition(now + move);
}

bool TsFwExplicitConstr::pointMoved(const TsGePoint3d& now, const TsGePoint3d& to)
{
    // Relative to the coordinates' size: the carried points of a dimension
    // come back from a turn and a shift with a few units of the last place.
    const double scale = 1.0 + std::max({std::fabs(to.x), std::fabs(to.y), std::fabs(to.z)});
    const double d = std::max({std::fabs(now.x - to.x), std::fabs(now.y - to.y), std::fabs(now.z - to.z)});
    return !(d <= 1e-10 * scale);
}

void TsFwExplicitConstr::placeLinearDimension(TsDbLinearDimension* dimension, const TsGePoint3d& first,
                                              const TsGePoint3d& second, const TsGeVector3d* measuring)
{
    if (dimension == nullptr)
        return;
    const TsGePoint3d oldFirst = dimension->xLine1Point(), oldSecond = dimension->xLine2Point();
    const TsGePoint3d oldMid = oldFirst + (oldSecond - oldFirst) * 0.5;
    const TsGePoint3d newMid = first + (second - first) * 0.5;
    TsGeVector3d normal = dimension->normal();
    normal = normal.isZeroLength() ? TsGeVector3d(0, 0, 1) : normal.normal();
    // The frame the placement is kept in: along the measuring direction,
    // across it in the plane, and the plane's normal.
    auto along = [&](const TsGePoint3d& a, const TsGePoint3d& b, TsGeVector3d& u) {
        u = (b - a) - normal * (b - a).dotProduct(normal);
        if (u.length() < 1e-12)
            return false;
        u = u.normal();
        return true;
    };
    TsGeVector3d uOld, uNew;
    auto* rotated = TsDbRotatedDimension::cast(dimension);
    if (rotated != nullptr) {
        uOld = rotated->direction();
        uOld = uOld.isZeroLength() ? TsGeVector3d(1, 0, 0) : uOld.normal();
        uNew = uOld;
        TsGeVector3d turned = measuring != nullptr ? *measuring - normal * measuring->dotProduct(normal) : uOld;
        if (turned.length() > 1e-12 && std::isfinite(turned.length())) {
            turned = turned.normal();
            uNew = turned.dotProduct(uOld) < 0.0 ? -turned : turned;
        }
    } else if (!along(oldFirst, oldSecond, uOld) || !along(first, second, uNew)) {
        uOld = uNew = TsGeVector3d(1, 0, 0); // no line to turn with: carried by the move alone
    }
    const TsGeVector3d vOld = normal.crossProduct(uOld), vNew = normal.crossProduct(uNew);
    auto carry = [&](const TsGePoint3d& p) {
        const TsGeVector3d r = p - oldMid;
        return newMid + uNew * r.dotProduct(uOld) + vNew * r.dotProduct(vOld) + normal * r.dotProduct(normal);
    };
    const TsGePoint3d line = carry(dimension->dimLinePoint());
    const bool placed = !dimension->isUsingDefaultTextPosition();
    const TsGePoint3d text = placed ? carry(dimension->textPosition()) : TsGePoint3d();
    if (pointMoved(oldFirst, first))
        dimension->setXLine1Point(first);
    if (pointMoved(oldSecond, second))
        dimension->setXLine2Point(second);
    if (pointMoved(dimension->dimLinePoint(), line))
        dimension->setDimLinePoint(line);
    if (placed && pointMoved(dimension->textPosition(), text))
        dimension->setTextPosition(text);
    if (rotated != nullptr && !uNew.isEqualTo(uOld)) {
        // Turned about the normal by the angle from the old direction to the new.
        double turn = uOld.angleTo(uNew, normal);
        if (turn > std::numbers::pi)
            turn -= 2.0 * std::numbers::pi;
        rotated->setRotation(rotated->rotation() + turn);
    }
}

void TsFwExplicitConstr::updateGeneral(TsDbDimension* dimension, const char* prefix, const char* suffix) const
{
    if (dimension == nullptr)
        return;
    // The service owns the text of parametric dimensions when it is loaded: what
    // it writes is its own, so the dimension is redrawn after it every time.
    const bool service = ptrPardimService != nullptr;
    if (service) {
        ptrPardimService->dimensionText(dimension->objectId(), objectId(),
                                        sketchIntSetting(database(), "KVDIMDISPMODE", 0), isSuppressed() == 1 ? 1 : 0,
                                        prefix, suffix);
    } else if (const std::string text = dimensionText(prefix, suffix); dimension->dimensionText() != text) {
        dimension->setDimensionText(text.c_str());
    }
    // Marked once as an entity the modeller writes, as the sketch curves are.
    addKvVisibleXdata(dimension);
    // The block shows nothing but the dimension's own fields: one not written
    // since it was opened keeps its block. Every commit used to rebuild every
    // block, and entities made later are named by the handles that left them, so
    // a kept block still takes the handles of its rebuild (rather than rebuilding
    // in place, which would write the block and its entities each commit).
    if (service || dimension->isModified())
        dimension->recomputeDimBlock();
    else
        dimension->keepDimBlock();
}
