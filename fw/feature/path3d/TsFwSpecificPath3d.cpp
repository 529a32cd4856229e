/*
 * Keeps a table of maker functions indexed by path kind, builds the per-kind object of a 3D path
 * feature from it, and supplies the behaviour the kinds share. A kind has to be registered before
 * an object of it can be made; the overload taking an input also applies that input and drops the
 * object if this fails. The owner reference is the one piece of state kept per object: filing,
 * replication and the graph connections all work through it, so it must be set before anything is
 * connected.
 */
#include "feature/path3d/TsFwSpecificPath3d.h"

#include "depid/FwArrayInstance.h"
#include "feature/FwDisconnectInput.h"
#include "feature/path3d/TsFwPath3dFeat.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwPart.h"

#include <gkr/transf.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsge/TsGeContext.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeWriteAccess.h>

#include <array>
#include <memory>

FW_DEFINE_RUNTIME(TsFwSpecificPath3d, TsRxObject)

namespace {
std::array<TsFwSpecificPath3d::Maker, TsFwPath3dTraits::kNone>& makers()
{
    // Built on the first call, so a kind that registers during static initialisation of another
    // source finds the table ready whatever the order. The empty braces leave each slot null,
    // which make reads as not registered.
    static std::array<TsFwSpecificPath3d::Maker, TsFwPath3dTraits::kNone> table{};
    return table;
}
} // namespace

void TsFwSpecificPath3d::registerKind(PathType type, Maker maker)
{
    // kNone is also the size of the table, so this test keeps the index inside it. A value outside
    // is dropped without a report, and a second registration of a kind replaces the first.
    if (type >= 0 && type < TsFwPath3dTraits::kNone)
        makers()[type] = maker;
}

Fw::Status TsFwSpecificPath3d::make(PathType type, const DbRef<TsFwPath3dFeat>& owner, TsFwSpecificPath3d*& out)
{
    if (type < 0 || type >= TsFwPath3dTraits::kNone)
        return Fw::Status(6);
    Maker maker = makers()[type];
    if (maker == nullptr)
        return Fw::eNotImplemented;
    TsFwSpecificPath3d* made = maker(owner);
    // A maker may allocate with the nothrow new, as the spline's does, so null here is a failed
    // creation and not a missing kind.
    if (made == nullptr)
        return Fw::Status(6);
    out = made;
    return Fw::eOk;
}

Fw::Status TsFwSpecificPath3d::make(const DbRef<TsFwPath3dFeat>& owner, const TsFwPath3dTraits& traits,
                                    TsFwSpecificPath3d*& out)
{
    TsFwSpecificPath3d* made = nullptr;
    if (Fw::Status st = make(traits.pathType(), owner, made); st != Fw::eOk)
        return st;
    // The guard takes the object before the apply, so the failure return below deletes it; release
    // hands it to the caller only once the input is in.
    std::unique_ptr<TsFwSpecificPath3d> guard(made);
    if (Fw::Status st = made->applyTraits(traits, 1); st != Fw::eOk) {
        // What the apply bound before it failed goes with the object.
        made->unInstall();
        return st;
    }
    out = guard.release();
    return Fw::eOk;
}

Tsrn::ErrorStatus TsFwSpecificPath3d::dwgInFields(TsDbDwgFiler* filer)
{
    const auto kind = filer->filerType();
    if (kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler)
        mOwner.dwgInFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwSpecificPath3d::dwgOutFields(TsDbDwgFiler* filer) const
{
    // The filer kinds tested here must match those in dwgInFields: a reference written but not
    // read back would shift the fields a kind files after it.
    const auto kind = filer->filerType();
    if (kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler)
        mOwner.dwgOutFields(filer);
    return filer->filerStatus();
}

Fw::Status TsFwSpecificPath3d::replicateNode(DGrNodeResolveDb* resolver, const TsFwSpecificPath3d& source, int pass)
{
    if (pass != 0)
        return Fw::eOk;
    if (source.mOwner.isNull() || tsmePeekObject(source.mOwner.id()) == nullptr)
        return Fw::Status(15);
    // The source id is read before setId writes, so source may be this very object, a case the
    // spline's override relies on.
    mOwner.setId(resolver->refNewNode(DbRef<TsMeDGrNode>(source.mOwner.id()), 1).id());
    return Fw::eOk;
}

Fw::Status TsFwSpecificPath3d::getPathLaw(law*& out) const
{
    out = nullptr;
    return Fw::eGenericError;
}

Fw::Status TsFwSpecificPath3d::getTraits(TsFwPath3dTraits& traits, int) const
{
    traits.setPathType(pathType());
    traits.setFeature(DbRef__TsFwFeature(mOwner.id()));
    return Fw::eOk;
}

Fw::Status TsFwSpecificPath3d::connectToNode(const DbRef<TsFwDepNode>& input) const
{
    if (mOwner.isNull())
        return Fw::eGenericError;
    TsMeWriteAccess access(mOwner.id());
    auto* owner = TsFwPath3dFeat::cast(access.object());
    if (owner == nullptr)
        return Fw::eGenericError;
    return owner->connectDepNode(DbRef__TsFwDepNode(input.id()), true);
}

Fw::Status TsFwSpecificPath3d::disconnectAndErase(const DbRef<TsMeDGrNode>& node, int erase) const
{
    if (mOwner.isNull())
        return Fw::eGenericError;
    TsMeWriteAccess access(mOwner.id());
    auto* owner = TsFwPath3dFeat::cast(access.object());
    if (owner == nullptr)
        return Fw::eGenericError;
    return owner->disconnectAndErase(node, erase);
}

Fw::Status TsFwSpecificPath3d::setParameter(const TsMeDBString& expression, DbRef<TsFwParam>& parameter) const
{
    const std::string text = expression.c_str();
    if (text.empty())
        return Fw::eBadInput;
    if (parameter.isNull()) {
        DbRef<TsFwParamScope> scope;
        {
            // This access and the part reference end with the block, before connectToNode below
            // makes its own write access to the same owner.
            TsMeWriteAccess access(mOwner.id());
            auto* owner = TsFwPath3dFeat::cast(access.object());
            if (owner == nullptr)
                return Fw::eGenericError;
            DbRef<TsFwPart> part(owner->part().id(), TsDb::kForRead);
            if (!part.isOpen())
                return Fw::eGenericError;
            scope = part->paramScope();
        }
        std::string name;
        {
            DbRef<TsFwParamScope> s(scope.id(), TsDb::kForWrite);
            if (!s.isOpen())
                return Fw::eGenericError;
            name = s->getNextName();
        }
        DbRef<TsFwParam> made;
        if (Fw::Status st = TsFwParam::make(made, name, scope, text); st != Fw::eOk)
            return st;
        if (Fw::Status st = connectToNode(DbRef<TsFwDepNode>(made.id())); st != Fw::eOk)
            return st;
        // The caller's reference changes only once the parameter exists and the owner depends on
        // it; after any earlier failure it is still null.
        parameter = made;
        return Fw::eOk;
    }
    DbRef<TsFwParam> p(parameter.id(), TsDb::kForWrite);
    if (!p.isOpen())
        return Fw::eGenericError;
    // Texts are compared, not values: "10.0" over a stored "10" goes on and is set, while an
    // identical text returns without evaluating or writing.
    if (p->valueString() == text)
        return Fw::eOk;
    // A trial run whose value is discarded. It comes first so that an expression that does not
    // evaluate leaves the parameter with its old one.
    double value = 0;
    if (TsFwParam::evaluate(value, text, p->paramScope()) != Fw::eOk)
        return Fw::Status(5005);
    if (p->setNewValue(text, 1) != Fw::eOk)
        return Fw::Status(5005);
    return Fw::eOk;
}

bool TsFwSpecificPath3d::isDuringArrayCompute(transf& out)
{
    TsGeMatrix3d m;
    FwDepId::copyArrayInstanceTransform(m);
    // The transform is filled in even when the answer is false, so the caller's previous value
    // does not survive the call.
    out = FwDepId::kernelTransf(m);
    return !m.isIdentity();
}
