/*
 * Ties a section to what cuts it: a profile sketch seen through a part instance, or a paper-space
 * cut line. Where both could apply, the profile is looked at first. The link takes and drops
 * references on cut lines and breaklines, copies or shares the sketch when the section is cloned,
 * supplies the cutting wire, and files itself. release undoes the reference that cloneInto or
 * restoreOlderUse adds, so these calls have to stay balanced. Handles are closed in inner scopes
 * before the same objects are opened for write.
 */
#include "profile/FwSectionLink.h"

#include "profile/TsFwBreakline.h"
#include "profile/TsFwCutLine.h"
#include "profile/TsFwPSCutline.h"

#include "app/TsFwAppl.h"
#include "depmgr/DepResolverDb.h"
#include "depid/TsFwDepRefId.h"
#include "depmgr/TsFwDepMgr.h"
#include "part/TsFwPart.h"
#include "profile/TsFwProfileDescriptor.h"
#include "sketch/TsFwConstrainedGeometry.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwVirtualGeometry.h"

#include <gkr/api.h>
#include <kd/TsKdDwgView.h>
#include <kd/TsKdSection.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsme/DbRef.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeSilhouette.h>
#include <tsme/TsMeStatus.h>

namespace FwProfile {

namespace {

// Compares ids over every profile descriptor of the sketch; a match means that a loop or path runs
// along this node.
bool inAnyDescriptor(const TsFwProfile2d& sketch, const TsDbObjectId& node)
{
    for (const TsFwProfileDescriptor* d : sketch.ptrlstProfiles())
        for (int i = 0; i < d->geometry().length(); ++i)
            if (d->geometry()[i].id() == node)
                return true;
    return false;
}

// A section's copy follows no model edge: its datum point goes, and so does
// geometry bound to the model that no loop or path uses. 0, or 5000 when the
// copy's loops themselves run along the model (the copy is then unusable).
Fw::Status prepareSectionSketchCopy(const TsDbObjectId& copy)
{
    DbRef<TsFwProfile2d> sketch(copy, TsDb::kForRead);
    if (!sketch.isOpen())
        return Fw::eGenericError;
    const TsDbObjectId groupId = sketch->refConstraintGroup().id();
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    std::vector<TsDbObjectId> bound;
    bool loopOnModel = false;
    {
        DbRef<TsFwConstraintGroup> g(groupId, TsDb::kForRead);
        if (!g.isOpen())
            return Fw::eGenericError;
        g->getGeometryNodes(nodes);
    }
    for (int i = 0; i < nodes.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> n(nodes[i].id(), TsDb::kForRead);
        // Read-only is the test for geometry bound to the model; boundEdgeIds uses the same one.
        if (!n.isOpen() || !n->isReadOnly())
            continue;
        if (inAnyDescriptor(*sketch.get(), nodes[i].id()))
            loopOnModel = true;
        else
            bound.push_back(nodes[i].id());
    }
    // Nothing has been changed up to here, so a copy refused for its loops is still as it was
    // replicated. The read handle goes before the group is opened for write.
    sketch.release();
    if (loopOnModel)
        return Fw::eGenericError;
    DbRef<TsFwConstraintGroup> g(groupId, TsDb::kForWrite);
    if (!g.isOpen())
        return Fw::eGenericError;
    g->setStoredDatumPoint(TsDbObjectId());
    // The ids were collected beforehand, so deleting nodes does not disturb the walk over the
    // group. A failure part way leaves the copy half stripped; copySketchForSection then erases
    // it.
    for (const TsDbObjectId& id : bound)
        if (g->deleteGeometryNode(DbRef<TsFwConstrainedGeometry>(id), 1) != Fw::eOk)
            return Fw::eGenericError;
    return Fw::eOk;
}

// The model-edge ids that bound geometry of the group follows.
std::vector<TsDbObjectId> boundEdgeIds(const TsDbObjectId& groupId)
{
    std::vector<TsDbObjectId> out;
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    {
        DbRef<TsFwConstraintGroup> g(groupId, TsDb::kForRead);
        if (!g.isOpen())
            return out;
        g->getGeometryNodes(nodes);
    }
    for (int i = 0; i < nodes.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> n(nodes[i].id(), TsDb::kForRead);
        if (!n.isOpen() || !n->isReadOnly())
            continue;
        // The edge is reached in two steps: the node's virtual geometry holds a geometry id, and
        // only an id of the dependency-reference kind with a non-null reference names an edge.
        DbRef<TsFwVirtualGeometry> r(n->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        const auto* id = r.isOpen() ? TsFwDepRefId::cast(&r->getGeometryID()) : nullptr;
        if (id != nullptr && !id->ref().isNull())
            out.push_back(id->ref().id());
    }
    return out;
}

} // namespace

// On success `out` is either a new sketch or the source's own id; callers cannot assume a copy. On
// failure it is null.
int copySketchForSection(const TsDbObjectId& profile, TsDbDatabase* database, TsDbObjectId& out)
{
    out = TsDbObjectId();
    if (profile.isNull() || profile.isErased())
        return Fw::eGenericError;
    DbRef<TsFwProfile2d> source(profile, TsDb::kForRead);
    if (!source.isOpen())
        return Fw::eGenericError;
    // Sections share the sketch when the drawing says so, or across drawings.
    if (database == nullptr || source->database() != database || tskdSectionCopy(database) == 0) {
        out = profile;
        return TsMe::eOk;
    }
    DepResolverDb into{DbRef<TsMeDGraph>(TsFwAppl::getDepMgr(database).id())};
    into.SetPartRef(source->part());
    // The copy sits on the same plane as its source; geometry bound to model
    // edges is replicated onto the same edges (and dropped from the copy below).
    into.addPair(source->sketchPlane(), source->sketchPlane());
    // Each edge is paired with itself, so that replication finds a target for the reference
    // instead of needing a copied edge.
    for (const TsDbObjectId& id : boundEdgeIds(source->refConstraintGroup().id()))
        into.addPair(id, id);
    DbRef<TsMeDGrNode> copy;
    const int st = source->replicateNode(&into, database, copy);
    source.release();
    // A success code without a copy is turned into eFail, so eOk guarantees an id in `out`.
    if (st != TsMe::eOk || copy.id().isNull())
        return st != TsMe::eOk ? st : TsMe::eFail;
    if (prepareSectionSketchCopy(copy.id()) != Fw::eOk) {
        // A copy that still follows the source's edges would be no copy: the
        // clone shares the sketch instead.
        DbRef<TsFwProfile2d> c(copy.id(), TsDb::kForWrite);
        if (c.isOpen())
            c->erase();
        out = profile;
        return TsMe::eOk;
    }
    {
        DbRef<TsFwProfile2d> c(copy.id(), TsDb::kForWrite);
        if (c.isOpen())
            c->plantReactor();
    }
    out = copy.id();
    return TsMe::eOk;
}

// A sketch outlives the link and only loses this use of it, while a paper-space cut line is
// erased. The ids in the link are not cleared, so a second call would drop a second reference.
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

// A profile that cannot be copied is not an error: the clone ends with a null profile and the
// cloning goes on.
Tsrn::ErrorStatus SectionLink::cloneInto(SectionLink& clone, TsDbDatabase* database, TsDbIdMapping& idMap) const
{
    if (!profile.isNull()) {
        clone.profile = TsDbObjectId();
        TsDbObjectId copy;
        if (copySketchForSection(profile, database, copy) != TsMe::eOk)
            return Tsrn::eOk; // the clone has no profile
        DbRef<TsFwProfile2d> p(copy, TsDb::kForWrite);
        // The clone's use is counted on whatever came back. When the sketch is shared, the same
        // object therefore holds one more reference, and either section can be released without
        // taking away the other's. Other profile kinds get no reference here.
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

// A link without a paper-space cut line has nothing to be invalid and answers true; one whose cut
// line cannot be opened answers false.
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

// False means that there is nothing to edit or no parent view, and nothing was changed. True does
// not promise a polyline, since a failed conversion returns it too.
bool SectionLink::showForEditing(const TsDbObjectId& section) const
{
    if (psCutline.isNull())
        return false;
    // The ids are gathered under read handles that close with the scope, because the view is
    // opened for write further down.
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
        // The conversion comes before the mark is hidden, so when it fails the mark stays visible.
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

// The wire passes to the caller, who has to delete it. Null means that the source did not open or
// gave no wire.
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

BODY* SectionLink::modelWire() const
{
    BODY* wire = cutWire();
    // Only a sketch's wire is moved by the part instance; a paper-space cut line's wire is
    // returned as it is.
    if (wire == nullptr || profile.isNull())
        return wire;
    // Works on a copy, as updateTransform alters the instance and this method is const.
    TsFwPartInstance at = instance;
    at.updateTransform();
    TsGeMatrix3d m;
    at.transform(m, 1);
    // The first call sets the body's transform and the second folds it into the geometry, leaving
    // coordinates that can be read directly. An identity skips both, and if either fails the wire
    // is deleted here.
    if (!m.isEqualTo(TsGeMatrix3d::kIdentity) &&
        (!api_apply_transf(wire, makeTransf(m)).ok() || !api_change_body_trans(wire, nullptr).ok())) {
        api_del_entity(wire);
        return nullptr;
    }
    return wire;
}

bool sketchLocalToWorld(const TsDbObjectId& profile, TsGeMatrix3d& localToWorld)
{
    if (profile.isNull() || profile.isErased())
        return false;
    DbRef<TsFwProfile2d> p(profile, TsDb::kForRead);
    if (!p.isOpen())
        return false;
    DbRef<TsFwConstraintGroup> group(p->refConstraintGroup().id(), TsDb::kForRead);
    if (!group.isOpen())
        return false;
    localToWorld = group->matLocalToWorldTrans();
    return true;
}

bool SectionLink::sketchFrame(TsGeMatrix3d& frame) const
{
    TsGeMatrix3d local;
    if (!sketchLocalToWorld(profile, local))
        return false;
    TsFwPartInstance at = instance;
    at.updateTransform();
    TsGeMatrix3d m;
    at.transform(m, 1);
    // The sketch's own placement acts first, then the instance's. With a local shift of (10,0) and
    // an instance shift of (0,5), sketch point (1,0) lands at (11,5). `frame` is not touched when
    // the sketch cannot be read.
    frame = m * local;
    return true;
}

bool SectionLink::restoreOlderUse(const TsFwVersion& drawn) const
{
    if (profile.isNull() || profile.isErased() || !(drawn < TsFwVersion(5, 0, 0, 8)))
        return true;
    DbRef<TsFwProfile2d> p(profile, TsDb::kForWrite);
    if (!p.isOpen())
        return false;
    if (auto* cut = TsFwCutLine::cast(p.get())) {
        cut->addReference();
    } else if (auto* brk = TsFwBreakline::cast(p.get())) {
        if (drawn < TsFwVersion(4, 0, 0, 11))
            brk->consume();
        brk->addReference();
    }
    return true;
}

// The order profile, instance, cut line is the one read expects; change both together.
void SectionLink::write(TsDbDwgFiler* filer) const
{
    filer->writeSoftPointerId(profile);
    instance.dwgOutFields(filer);
    filer->writeSoftPointerId(psCutline);
}

// The version tests apply to files only; other filers carry the full current layout. Everything is
// read into locals, so a failed read leaves the link as it was.
Tsrn::ErrorStatus SectionLink::read(TsDbDwgFiler* filer, const TsFwVersion& version, const LinkLayout& layout)
{
    const bool file = filer->filerType() == TsDb::kFileFiler;
    TsDbSoftPointerId p, c;
    filer->readSoftPointerId(&p);
    // The 16 numbers of the dropped matrix must still be consumed, or the instance would be read
    // from the wrong position. Both version bounds are inclusive.
    if (file && layout.droppedMatrix && version >= layout.matrixFrom && version <= layout.matrixTo)
        for (int i = 0; i < 16; ++i) {
            double ignored = 0.0;
            filer->readDouble(&ignored);
        }
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    TsFwPartInstance at;
    if (!file || version >= layout.instanceFrom) {
        const Tsrn::ErrorStatus es = at.dwgInFields(filer, version);
        if (es != Tsrn::eOk)
            return es;
    }
    // Files older than psCutlineFrom hold no such id, and reading one would take the data that
    // follows.
    if (!file || version >= layout.psCutlineFrom)
        filer->readSoftPointerId(&c);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    profile = TsDbObjectId(p);
    instance = at;
    psCutline = TsDbObjectId(c);
    return Tsrn::eOk;
}

// A file is read by the version stored for its database; any other filer holds data written by the
// running program, so the image's version applies.
TsFwVersion filedVersion(const TsDbDwgFiler* filer, TsDbDatabase* database)
{
    return filer->filerType() == TsDb::kFileFiler ? TsFwAppl::getDatabaseVersion(database)
                                                  : TsFwAppl::getImageVersion();
}

} // namespace FwProfile
