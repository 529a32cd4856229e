/*
 * Rolls a part back for the edit of an existing feature and finds where that feature shows when
 * its part is a tool body of the active one. rollback calls rollPartBack, which prepares the
 * display through editInstanceFor, rolls the model back and sets the rolled-back flag; then the
 * feature fills these traits. The parent chain of the feature id ties the display methods
 * together: its combines give the offset, the tool-body instance and the combine to blank. The
 * flag stops a second roll-back and a reset to defaults. The tangent-face search is static and
 * uses none of this state.
 */
#include "feature/TsFwFeatureTraits.h"

#include "feature/FwCombineQueries.h"
#include "feature/FwFeatureIdUtil.h"
#include "feature/FwPartRead.h"
#include "feature/TsFwParentFeatureId.h"
#include "src/FwCurrentDoc.h"
#include "src/FwPartRollback.h"

#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrStateShellEdited.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "select/FwHighlight.h"

#include <tsme/TsMeWriteAccess.h>

#include <gkr/api.h>
#include <gkr/topology.h>

#include <tsrn/TsEdDisplay.h>

FW_DEFINE_RUNTIME(TsFwFeatureTraits, TsRxObject);

namespace {

constexpr const char* kCombine = "TsFwParametricBoolean";

using FwCurrentDoc::activePartId;
using FwCurrentDoc::activePartInstance;
using FwCombineQueries::toolBodyInst;

// The combines among the chain's links (derived classes too), in chain order,
// with the product of their offset transforms.
TsGeMatrix3d chainTransform(const TsFwFeatureId& id, TsDbObjectId* lastCombine)
{
    TsGeMatrix3d m;
    for (const TsFwParentFeatureId* link = id.parentFeatures().getStart(); link; link = link->next()) {
        if (FwFeatureIds::featureIsKindOf(link->feature(), kCombine) != 1)
            continue;
        TsGeMatrix3d offset;
        // Offsets multiply on the right in chain order, so combines with offsets A and B give A *
        // B. A combine without an offset leaves the product alone.
        if (FwCombineQueries::offsetTransform(link->feature().id(), offset))
            m = m * offset;
        // Set for a combine without an offset too. If the chain holds no combine, the caller's id
        // is untouched, so it should start out null.
        if (lastCombine != nullptr)
            *lastCombine = link->feature().id();
    }
    return m;
}

// The part of the feature, looked at in place (the edited feature is often held
// open for write by its own edit); null for no feature.
TsDbObjectId partOfFeature(const TsDbObjectId& feature)
{
    const auto* f = TsFwFeature::cast(tsmePeekObject(feature));
    return f != nullptr ? f->partId() : TsDbObjectId();
}

// A combine that can't be opened for write is passed over silently, and the callers still report
// eOk.
void blankCombine(const TsDbObjectId& combine, bool blank)
{
    DbRef__TsFwFeature f(combine, TsDb::kForWrite);
    if (!f.isOpen())
        return;
    if (blank)
        f->blank();
    else
        f->unblank();
}

} // namespace

TsFwFeatureTraits::TsFwFeatureTraits(const DbRef__TsFwPart& part, int onLogicalBody)
    : mPart(part.id()), mOnLogicalBody(onLogicalBody)
{
}

TsFwFeatureTraits::TsFwFeatureTraits() = default;

// The members are listed by hand here and in operator=, so a new member has to be added to both or
// copies will lose it.
TsFwFeatureTraits::TsFwFeatureTraits(const TsFwFeatureTraits& other)
    : TsRxObject(), mPart(other.mPart.id()), mFeature(other.mFeature.id()), mOnLogicalBody(other.mOnLogicalBody),
      mFeatureId(other.mFeatureId), mFlags(other.mFlags)
{
}

TsFwFeatureTraits& TsFwFeatureTraits::operator=(const TsFwFeatureTraits& other)
{
    if (this != &other) {
        mPart.setId(other.mPart.id());
        mFeature.setId(other.mFeature.id());
        mOnLogicalBody = other.mOnLogicalBody;
        mFeatureId = other.mFeatureId;
        mFlags = other.mFlags;
    }
    return *this;
}

TsFwFeatureTraits::~TsFwFeatureTraits() = default;

Fw::Status TsFwFeatureTraits::makeCopy(TsFwFeatureTraits*& copy) const
{
    copy = nullptr;
    return Fw::eOk;
}

Fw::Status TsFwFeatureTraits::makeCopy(TsFwFeatureTraits& copy) const
{
    copy = *this;
    return Fw::eOk;
}

void TsFwFeatureTraits::setTraitsIsDirty(bool dirty)
{
    mFlags = dirty ? (mFlags | kDirty) : (mFlags & ~kDirty);
}

void TsFwFeatureTraits::setPartIsRolledBack(int on)
{
    mFlags = on != 0 ? (mFlags | kRollbackMode) : (mFlags & ~kRollbackMode);
}

int TsFwFeatureTraits::editability() const
{
    DbRef__TsFwFeature f(mFeature.id(), TsDb::kForRead);
    return f.isOpen() ? f->editability() : 0;
}

Fw::Status TsFwFeatureTraits::convertBREPEntities(int onLogicalBody)
{
    mOnLogicalBody = onLogicalBody != 0 ? 1 : 0;
    return Fw::eOk;
}

Fw::Status TsFwFeatureTraits::validatePart()
{
    FwPartRead part(mPart.id());
    return part && part->isMaterialized() ? Fw::eOk : Fw::eGenericError;
}

int TsFwFeatureTraits::isFaceInPart(const FACE& face, int& count)
{
    FwPartRead part(mPart.id());
    BODY* body = part ? part->getBody() : nullptr;
    if (body == nullptr)
        return 0;
    // The part's faces are those of its own body; a mirrored part shows them
    // mirrored, but its logical faces are the same kernel faces here.
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    // Set before the lookup, so the count is valid even when the face turns out not to belong to
    // the body.
    count = faces.iteration_count();
    return faces.lookup(const_cast<FACE*>(&face)) >= 0 ? 1 : 0;
}

void TsFwFeatureTraits::highlightEntityList(ENTITY_LIST& entities, int flag) const
{
    TsFwPartInstance instance;
    // Without an instance to show the entities in, nothing is highlighted and the caller isn't
    // told.
    if (getPartInstance(instance) == Fw::eOk)
        FwSelect::highlightSubEnts(entities, instance, flag);
}

Fw::Status TsFwFeatureTraits::getFeatToActivePartTransf(TsGeMatrix3d& m) const
{
    m = chainTransform(mFeatureId, nullptr);
    return Fw::eOk;
}

Fw::Status TsFwFeatureTraits::getParBoolFeature(DbRef__TsFwFeature& combine) const
{
    combine = DbRef__TsFwFeature();
    // The walk ends at the edited feature, and links after it are ignored. For C1, P, C2, F with F
    // edited the result is C2. The class test comes before the break, so an edited feature that is
    // itself a combine is the result. At a null link the output may already hold an earlier
    // combine, so callers test the status first.
    for (const TsFwParentFeatureId* link = mFeatureId.parentFeatures().getStart(); link; link = link->next()) {
        if (link->feature().isNull())
            return Fw::eGenericError;
        if (FwFeatureIds::featureIsExactly(link->feature(), kCombine))
            combine = DbRef__TsFwFeature(link->feature().id());
        if (link->feature().id() == mFeature.id())
            break;
    }
    return Fw::eOk;
}

Fw::Status TsFwFeatureTraits::getPartInstance(TsFwPartInstance& instance) const
{
    const TsFwPartInstance active = activePartInstance();
    if (active.part().isNull())
        return Fw::eGenericError;
    const TsDbObjectId own = partOfFeature(mFeature.id());
    // A feature without a part, such as no feature at all, falls through to the active instance;
    // only a known, different part needs the combine.
    if (!own.isNull() && own != active.part().id()) {
        DbRef__TsFwFeature combine;
        if (getParBoolFeature(combine) != Fw::eOk || combine.isNull())
            return Fw::eGenericError;
        return toolBodyInst(combine.id(), instance) ? Fw::eOk : Fw::eGenericError;
    }
    instance = active;
    return Fw::eOk;
}

Fw::Status TsFwFeatureTraits::blankToolbodyInst()
{
    const TsDbObjectId active = activePartId();
    if (active.isNull())
        return Fw::eGenericError;
    // The feature lies in the active part itself, so there is no tool body to blank and this
    // counts as success.
    if (partOfFeature(mFeature.id()) == active)
        return Fw::eOk;
    DbRef__TsFwFeature combine;
    if (getParBoolFeature(combine) != Fw::eOk || combine.isNull())
        return Fw::eGenericError;
    blankCombine(combine.id(), true);
    return Fw::eOk;
}

Fw::Status TsFwFeatureTraits::unblankToolbodyInst()
{
    const TsDbObjectId active = activePartId();
    if (active.isNull())
        return Fw::eGenericError;
    // Unlike blanking, the traits' own part decides.
    if (mPart.id() == active)
        return Fw::eOk;
    DbRef__TsFwFeature combine;
    if (getParBoolFeature(combine) != Fw::eOk || combine.isNull())
        return Fw::eGenericError;
    blankCombine(combine.id(), false);
    return Fw::eOk;
}

void TsFwFeatureTraits::setToDefault()
{
    // Clearing the flags while the part is rolled back would lose the only record of that in these
    // traits.
    if (isRollbackMode())
        return;
    mFeature = DbRef__TsFwFeature();
    mFeatureId = TsFwFeatureId();
    mFlags = 0;
}

TsFwPartInstance TsFwFeatureTraits::editInstanceFor(const TsFwFeatureId& id, const TsDbObjectId& part)
{
    const TsFwPartInstance active = activePartInstance();
    TsFwPartInstance editInstance = active;
    const TsDbObjectId shown = active.part().id();
    // A feature of a part used as a tool body is edited where the last combine
    // of its chain shows that part.
    if (shown.isNull() || shown == part)
        return editInstance;
    TsDbObjectId combine;
    const TsGeMatrix3d m = chainTransform(id, &combine);
    if (!combine.isNull()) {
        // The reference lives only inside this if, so the write access is given up before
        // toolBodyInst looks at the same combine.
        if (DbRef__TsFwFeature c(combine, TsDb::kForWrite); c.isOpen())
            c->unblank(m);
        if (toolBodyInst(combine, editInstance))
            editInstance.drawInstance();
    }
    // Done even if the chain had no combine, in which case the active instance is returned.
    if (DbRef<TsFwPart> p(shown, TsDb::kForWrite); p.isOpen())
        p->resetBody(true);
    return editInstance;
}

Fw::Status TsFwFeatureTraits::rollback(int mode)
{
    if (mFeature.isNull() || isRollbackMode())
        return Fw::eOk;
    // The part goes back to before the owner of the id, which need not be the edited feature: a
    // feature inside a chain is edited from the state before its outermost owner.
    if (const Fw::Status st = rollPartBack(mFeatureId.ownerFeature()); st != Fw::eOk)
        return st;
    DbRef__TsFwFeature f(mFeature.id(), TsDb::kForRead);
    return f.isOpen() ? f->getTraits(*this, mode) : Fw::eGenericError;
}

Fw::Status TsFwFeatureTraits::rollPartBack(const DbRef__TsFwFeature& before)
{
    if (mFeature.isNull() || before.isNull())
        return Fw::eGenericError;
    // Called for its effects on the display; the instance it returns isn't needed here.
    editInstanceFor(mFeatureId, mPart.id());

    // A factory rather than a finished state, because the state needs the dependency manager that
    // rollBackForEdit passes in.
    const auto shellEdited = [](const DbRef<TsFwDepMgr>& mgr) {
        return new TsFwDepMgrStateShellEdited(DbRef__TsFwDepMgr(mgr.id()));
    };
    if (const Fw::Status st = FwFeatureRollback::rollBackForEdit(mFeature.id(), before, shellEdited, mPart.id());
        st != Fw::eOk)
        return st;
    tsedUpdateDisplay();
    // Set last, so that a failed roll-back leaves the flag clear and rollback can be tried again.
    setPartIsRolledBack(1);
    return Fw::eOk;
}

TsMe::Status TsFwFeatureTraits::getTangentFaces(const FACE& face, ENTITY_LIST& faces, EdgeFilter filter)
{
    // Grown face by face across the edges along which the two faces meet smoothly (the
    // kernel's convexity at the edge's middle); the face itself is not listed.
    std::vector<FACE*> todo{const_cast<FACE*>(&face)};
    // Holds the start face from the beginning, which keeps it out of the result. Faces are marked
    // when they are queued, so each is expanded once even if several edges lead to it.
    ENTITY_LIST seen;
    seen.add(todo.back());
    while (!todo.empty()) {
        FACE* f = todo.back();
        todo.pop_back();
        ENTITY_LIST edges;
        // A failure ends the search, but the faces found so far stay in the caller's list.
        if (!api_get_edges(f, edges).ok())
            return TsMe::eFail;
        for (int i = 0; i < edges.count(); ++i) {
            auto* edge = static_cast<EDGE*>(edges[i]);
            COEDGE* c = edge->coedge();
            COEDGE* p = c != nullptr ? c->partner() : nullptr;
            // An edge without a partner coedge has no face on its other side, so the search can't
            // cross it.
            if (p == nullptr || c->loop() == nullptr || p->loop() == nullptr)
                continue;
            // The edge's first coedge may belong to either face, so the side that isn't f is
            // picked. An edge with f on both sides is skipped below.
            FACE* other = c->loop()->face() == f ? p->loop()->face() : c->loop()->face();
            if (other == nullptr || other == f || seen.lookup(other) >= 0)
                continue;
            int convexity = 0;
            // The middle of the parameter range, for example 2 for an edge running from 0 to 4. A
            // failed convexity query counts as not smooth and doesn't end the search.
            const double mid = (edge->start_param() + edge->end_param()) / 2;
            if (!api_edge_convexity_param(edge, mid, convexity).ok() || convexity != 3)
                continue;
            // A refused edge doesn't mark its face as seen, so the face can still be reached
            // across another edge. Without a filter each smooth edge is crossed.
            if (filter != nullptr && !filter(edge, convexity))
                continue;
            seen.add(other);
            faces.add(other);
            todo.push_back(other);
        }
    }
    return TsMe::eOk;
}
