#include "profile/FwSectionLink.h"

#include "profile/TsFwBreakline.h"
#include "profile/TsFwCutLine.h"
#include "profile/TsFwPSCutline.h"

#include "app/TsFwAppl.h"
#include "depmgr/DepResolverDb.h"
#include "depmgr/TsFwDepMgr.h"
#include "part/TsFwPart.h"

#include <kd/TsKdDwgView.h>
#include <kd/TsKdSection.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsme/DbRef.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeStatus.h>

namespace FwProfile {

int copySketchForSection(const TsDbObjectId& profile, TsDbDatabase* database, TsDbObjectId& out)
{
    DbRef<TsFwProfile2d> source(profile, TsDb::kForRead);
    if (!source.isOpen() || database == nullptr)
        return TsMe::eFail;
    DepResolverDb into{DbRef<TsMeDGraph>(TsFwAppl::getDepMgr(database).id())};
    into.SetPartRef(source->part());
    // The copy sits on the same plane as its source.
    into.addPair(source->sketchPlane(), source->sketchPlane());
    DbRef<TsMeDGrNode> copy;
    const int st = source->replicateNode(&into, database, copy);
    if (st != TsMe::eOk || copy.id().isNull())
        return st != TsMe::eOk ? st : TsMe::eFail;
    out = copy.id();
    return TsMe::eOk;
}

void SectionLink::release() const
{
    if (!profile.isNull()) {
        DbRef<TsFwProfile2d> p(profile, TsDb::kForWrite);
        if (!p.isOpen())
            return;
        if (auto* cut = TsFwCutLine::cast(p.get()))
            cut->releaseReference();
        else if (auto* brk = TsFwBreakline::cast(p.get()))
            brk->releaseReference();
        else
            p->unconsume();
        return;
    }
    if (!psCutline.isNull()) {
        DbRef<TsFwPSCutline> c(psCutline, TsDb::kForWrite);
        if (c.isOpen())
            c->erase();
    }
}

Tsrn::ErrorStatus SectionLink::cloneInto(SectionLink& clone, TsDbDatabase* database, TsDbIdMapping& idMap) const
{
    if (!profile.isNull()) {
        clone.profile = TsDbObjectId();
        TsDbObjectId copy;
        if (copySketchForSection(profile, database, copy) != TsMe::eOk)
            return Tsrn::eOk; // the clone has no profile
        DbRef<TsFwProfile2d> p(copy, TsDb::kForWrite);
        if (auto* cut = p.isOpen() ? TsFwCutLine::cast(p.get()) : nullptr)
            cut->addReference();
        else if (auto* brk = p.isOpen() ? TsFwBreakline::cast(p.get()) : nullptr)
            brk->addReference();
        clone.profile = copy;
        return Tsrn::eOk;
    }
    if (!psCutline.isNull())
        return DbUtil::deepCloneReferencedObject(psCutline, idMap);
    return Tsrn::eOk;
}

bool SectionLink::cutlineValid() const
{
    if (psCutline.isNull())
        return true;
    DbRef<TsFwPSCutline> c(psCutline, TsDb::kForRead);
    return c.isOpen() && c->cutlineValid();
}

void SectionLink::move(const TsGeVector3d& offset) const
{
    DbRef<TsFwPSCutline> c(psCutline, TsDb::kForWrite);
    if (c.isOpen())
        c->move(offset);
}

bool SectionLink::showForEditing(const TsDbObjectId& section) const
{
    if (psCutline.isNull())
        return false;
    TsDbObjectId viewId, parentId, symbol;
    {
        DbRef<TsKdSection> s(section, TsDb::kForRead);
        if (!s.isOpen())
            return false;
        viewId = s->getView();
        symbol = s->sectionSymbol();
        DbRef<TsKdDwgView> v(viewId, TsDb::kForRead);
        if (!v.isOpen())
            return false;
        parentId = v->parentView();
    }
    if (parentId.isNull())
        return false;
    {
        DbRef<TsFwPSCutline> c(psCutline, TsDb::kForWrite);
        if (!c.isOpen() || c->PSCutline2Polyline(parentId) != Tsrn::eOk)
            return true;
    }
    // The mark that stands for the cut line hides while the polyline is edited.
    DbRef<TsDbEntity> mark(symbol, TsDb::kForWrite);
    if (mark.isOpen())
        mark->setVisibility(TsDb::kInvisible);
    DbRef<TsKdDwgView> v(viewId, TsDb::kForWrite);
    if (v.isOpen())
        v->setNeedsUpdate(true);
    return true;
}

BODY* SectionLink::cutWire() const
{
    if (!profile.isNull()) {
        DbRef<TsFwProfile2d> p(profile, TsDb::kForWrite);
        BODY* wire = nullptr;
        if (!p.isOpen() || p->getWire(wire, 0, nullptr, -1) != Fw::eOk)
            return nullptr;
        return wire;
    }
    DbRef<TsFwPSCutline> c(psCutline, TsDb::kForWrite);
    return c.isOpen() ? c->getWireBody() : nullptr;
}

void SectionLink::write(TsDbDwgFiler* filer) const
{
    filer->writeSoftPointerId(profile);
    instance.dwgOutFields(filer);
    filer->writeSoftPointerId(psCutline);
}

Tsrn::ErrorStatus SectionLink::read(TsDbDwgFiler* filer, TsDbDatabase* database)
{
    TsDbSoftPointerId p, c;
    filer->readSoftPointerId(&p);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    const Tsrn::ErrorStatus es = instance.dwgInFields(filer, TsFwAppl::getDatabaseVersion(database));
    if (es != Tsrn::eOk)
        return es;
    filer->readSoftPointerId(&c);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    profile = TsDbObjectId(p);
    psCutline = TsDbObjectId(c);
    return Tsrn::eOk;
}

} // namespace FwProfile
