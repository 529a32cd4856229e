/*
 * Implements the data attached to the nodes of a point graph: coordinate texts, edge tags,
 * tracking and fillets. Typed values stay texts and are evaluated through FwPointValues whenever a
 * number is asked for. A fillet radius has two forms, a parameter in the path and a text in the
 * path's input, and copying a graph out and back converts between them. In such a copy makeNode
 * picks or creates the receiving attribute and replicate then fills it. On the way back
 * trackedAttrib finds the receiver, which works only while the input nodes carry their tracking.
 */
#include "feature/path3d/pointgraph/TsFwNodeAttribs.h"

#include "feature/path3d/pointgraph/FwPointValues.h"
#include "feature/path3d/pointgraph/TsFwPointGraph.h"
#include "feature/path3d/pointgraph/TsFwPositionNodes.h"
#include "params/TsFwParam.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeAuditContext.h>
#include <tsme/TsMeDGrNode.h>

#include <cmath>

#include <new>

// The common fillet class is registered for type tests only and has no record name; its text and
// parameter forms have one each.
FW_DEFINE_DATABASE(TsFwDirectedGNodeAttrib, TsMeDirectedGraphNodeAttrib, "FWDIRECTEDGNODEATTRIB")
FW_DEFINE_DATABASE(TsFwXYZGNodeAttrib, TsFwDirectedGNodeAttrib, "FWXYZGNODEATTRIB")
FW_DEFINE_DATABASE(TsFwEdgeTagGNodeAttrib, TsFwDirectedGNodeAttrib, "FWEDGETAGGNODEATTRIB")
FW_DEFINE_DATABASE(TsFwTrackingGNodeAttrib, TsFwDirectedGNodeAttrib, "FWTRACKINGGNODEATTRIB")
FW_DEFINE_RUNTIME(TsFwFilletGNodeAttrib, TsFwDirectedGNodeAttrib)
FW_DEFINE_DATABASE(TsFwFilletStringGNodeAttrib, TsFwFilletGNodeAttrib, "FWFILLETSTRINGGNODEATTRIB")
FW_DEFINE_DATABASE(TsFwFilletParamGNodeAttrib, TsFwFilletGNodeAttrib, "FWFILLETPARAMGNODEATTRIB")

using Op = TsMeDirectedGraphOperation;

namespace {
constexpr int kRefused = TsMeDGr::eRefused;
constexpr int kNotOpen = TsMeDGr::eNotOpen;

bool ownFieldsFiled(const TsDbDwgFiler* filer)
{
    // Other filers carry none of these fields. Writers and readers share this test, since a reader
    // that used another one would take fields that were not written.
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}

const TsFwPointListDAG* pointGraph(const TsMeDirectedGraph* g)
{
    return g != nullptr && g->isKindOf(TsFwPointListDAG::desc()) ? static_cast<const TsFwPointListDAG*>(g) : nullptr;
}

// The tracking rule of a copy back into the path: the attribute of class `type` on
// the node the source attribute's node was copied from, or null (fresh = true) for a
// counterpart to be made. 1000 when the source node has no tracking.
int trackedAttrib(const Op& op, const TsMeDirectedGraphNodeAttrib& source, const TsRxClass* type,
                  TsMeDirectedGraphNodeAttrib*& out, bool& fresh)
{
    out = nullptr;
    fresh = false;
    const TsFwPointListDAG* from = pointGraph(op.graph());
    const TsFwPointListDAG* to = pointGraph(op.toGraph());
    std::vector<TsMeDirectedGraphNode*> owners;
    // An attribute does not know its node, so the source graph is asked. Exactly one owner is
    // required, because with several there would be no single tracked node to follow.
    if (from == nullptr || to == nullptr || from->getNodesContainingAttrib(&source, owners) != 0 ||
        owners.size() != 1)
        return kRefused;
    const TsFwTrackingGNodeAttrib* tracking = from->trackingOf(owners[0]);
    if (tracking == nullptr)
        return kRefused;
    TsMeDirectedGraphNode* tracked = tracking->trackedNode();
    // A new counterpart is needed when the point was inserted, when its path node is gone, or when
    // its kind changed and the path node is not a relative one. A changed point whose path node is
    // relative goes on to reuse that node's attribute.
    if (tracking->isFlagSet(TsFwTrackingGNodeAttrib::kInserted) || tracked == nullptr || !to->contains(tracked) ||
        (tracking->isFlagSet(TsFwTrackingGNodeAttrib::kKindChanged) &&
         !tracked->isKindOf(TsFwCnstrRelativeGNode::desc()))) {
        fresh = true;
        return 0;
    }
    // Success with a null result and fresh false means that the path node lives on but has no such
    // attribute. The text fillet then makes one, while the edge tag hands the null on.
    if (to->getNodeAttribOfType(out, type, tracked) != Fw::eOk)
        out = nullptr;
    return 0;
}
} // namespace

// --- XYZ ----------------------------------------------------------------------------

TsFwXYZGNodeAttrib::TsFwXYZGNodeAttrib(double x, double y, double z)
{
    // Numbers become texts with six decimals, so 2.5 is kept as "2.500000".
    mText[0] = FwPointValues::format(x).c_str();
    mText[1] = FwPointValues::format(y).c_str();
    mText[2] = FwPointValues::format(z).c_str();
}

void TsFwXYZGNodeAttrib::getString(int index, TsMeDBString& out) const
{
    // An index outside 0 to 2 leaves the caller's string as it was.
    if (index >= 0 && index < 3)
        out = mText[index];
}

Fw::Status TsFwXYZGNodeAttrib::setString(int index, const TsMeDBString& text)
{
    // The text must evaluate now but is stored as typed, so an expression is worked out again at
    // each getValue and follows later changes of what it refers to.
    if (!FwPointValues::evaluates(text))
        return Fw::eGenericError;
    if (index >= 0 && index < 3)
        mText[index] = text;
    return Fw::eOk;
}

void TsFwXYZGNodeAttrib::setValue(int index, double v)
{
    if (index >= 0 && index < 3)
        mText[index] = FwPointValues::format(v).c_str();
}

Fw::Status TsFwXYZGNodeAttrib::getValue(int index, double& v) const
{
    if (index < 0 || index > 2)
        return Fw::eGenericError;
    return FwPointValues::evaluate(mText[index], v);
}

void TsFwXYZGNodeAttrib::copyTexts(const TsFwXYZGNodeAttrib& from)
{
    // Texts are copied without evaluation, so expressions survive and no active part is needed.
    for (int i = 0; i < 3; ++i)
        mText[i] = from.mText[i];
}

int TsFwXYZGNodeAttrib::makeNode(Op&, TsMeDirectedGraphNodeAttrib*& out) const
{
    // Success without a counterpart: a graph operation does not create this attribute on the
    // copied node.
    out = nullptr;
    return 0;
}

// --- edge tag -----------------------------------------------------------------------

int TsFwEdgeTagGNodeAttrib::writeTo(TsDbDwgFiler* filer, Op&) const
{
    // The tag is the only field of its own, filed under the same test in both directions.
    if (ownFieldsFiled(filer))
        filer->writeUInt32(mTag);
    return filer->filerStatus() == Tsrn::eOk ? 0 : TsMeDGr::eBadRecord;
}

int TsFwEdgeTagGNodeAttrib::readFrom(TsDbDwgFiler* filer, Op&)
{
    if (ownFieldsFiled(filer))
        filer->readUInt32(&mTag);
    return filer->filerStatus() == Tsrn::eOk ? 0 : TsMeDGr::eBadRecord;
}

int TsFwEdgeTagGNodeAttrib::replicate(Op& op, DGrNodeResolveDb*, const TsMeDirectedGraphNodeAttrib& source)
{
    if (op.operation() < 0 || op.operation() > 2)
        return kRefused;
    mTag = static_cast<const TsFwEdgeTagGNodeAttrib&>(source).mTag;
    return 0;
}

int TsFwEdgeTagGNodeAttrib::makeNode(Op& op, TsMeDirectedGraphNodeAttrib*& out) const
{
    out = nullptr;
    // Copies out of the path and replicas start with a new tag, which replicate overwrites with
    // the source's.
    if (op.operation() == Op::kToInput || op.operation() == Op::kReplicate) {
        out = new (std::nothrow) TsFwEdgeTagGNodeAttrib();
        return out != nullptr ? 0 : kRefused;
    }
    if (op.operation() != Op::kFromInput)
        return kRefused;
    // In the copy back the path node's present tag attribute is reused where there is one.
    bool fresh = false;
    if (int st = trackedAttrib(op, *this, TsFwEdgeTagGNodeAttrib::desc(), out, fresh); st != 0)
        return st;
    if (fresh) {
        out = new (std::nothrow) TsFwEdgeTagGNodeAttrib();
        return out != nullptr ? 0 : kRefused;
    }
    return 0;
}

// --- tracking ---------------------------------------------------------------------------

bool TsFwTrackingGNodeAttrib::setFlag(std::uint32_t bits)
{
    // True only if all the given bits were set before. With flags 1 and bits 3 the answer is false
    // and the flags become 3.
    const bool was = (mFlags & bits) == bits;
    mFlags |= bits;
    return was;
}

int TsFwTrackingGNodeAttrib::makeNode(Op&, TsMeDirectedGraphNodeAttrib*& out) const
{
    // Tracking ties one input node to one path node, so it is not carried over to a copy.
    out = nullptr;
    return 0;
}

// --- fillets -----------------------------------------------------------------------------

bool TsFwFilletGNodeAttrib::isValid() const
{
    double r = 0;
    if (getValue(r) != Fw::eOk)
        return false;
    // A zero radius means no rounding and needs no setback. A radius of 5 with a setback of 0 is
    // not valid until a fit has given it a positive one.
    return r == 0 || mSetback > 0;
}

void TsFwFilletGNodeAttrib::copyWorkingValues(const TsFwFilletGNodeAttrib& from)
{
    // All four working values pass between the two fillet forms, since they belong to the common
    // base; the radius is left to the derived classes.
    mSetback = from.mSetback;
    mSegmentLength = from.mSegmentLength;
    mAzimuth = from.mAzimuth;
    mElevation = from.mElevation;
}

int TsFwFilletGNodeAttrib::writeTo(TsDbDwgFiler* filer, Op&) const
{
    // Azimuth and elevation are not filed. Setback comes before segment length, the order readFrom
    // expects.
    if (ownFieldsFiled(filer)) {
        filer->writeDouble(mSetback);
        filer->writeDouble(mSegmentLength);
    }
    return filer->filerStatus() == Tsrn::eOk ? 0 : TsMeDGr::eBadRecord;
}

int TsFwFilletGNodeAttrib::readFrom(TsDbDwgFiler* filer, Op&)
{
    // One non-finite number clears both, so a good setback is not kept beside a damaged length.
    if (ownFieldsFiled(filer)) {
        filer->readDouble(&mSetback);
        filer->readDouble(&mSegmentLength);
        // Working values only: a damaged one is recomputed at the next fit.
        if (!std::isfinite(mSetback) || !std::isfinite(mSegmentLength))
            mSetback = mSegmentLength = 0;
    }
    return filer->filerStatus() == Tsrn::eOk ? 0 : TsMeDGr::eBadRecord;
}

TsFwFilletStringGNodeAttrib::TsFwFilletStringGNodeAttrib(double radius)
    : mRadius(FwPointValues::format(radius).c_str())
{
}

Fw::Status TsFwFilletStringGNodeAttrib::setString(const TsMeDBString& text)
{
    // Checked before the assignment, so a refused text leaves the old radius in place.
    if (!FwPointValues::evaluates(text))
        return Fw::eGenericError;
    mRadius = text;
    return Fw::eOk;
}

Fw::Status TsFwFilletStringGNodeAttrib::getValue(double& r) const { return FwPointValues::evaluate(mRadius, r); }

Fw::Status TsFwFilletStringGNodeAttrib::setValue(double r)
{
    mRadius = FwPointValues::format(r).c_str();
    return Fw::eOk;
}

void TsFwFilletStringGNodeAttrib::copyFillet(const TsFwFilletStringGNodeAttrib& from)
{
    copyWorkingValues(from);
    mRadius = from.mRadius;
}

int TsFwFilletStringGNodeAttrib::replicate(Op&, DGrNodeResolveDb*, const TsMeDirectedGraphNodeAttrib& source)
{
    // The source is taken as the common base because it may be the parameter form. Its getString
    // then gives the parameter's expression, so the input receives the editable text and not just
    // the computed number.
    const auto& from = static_cast<const TsFwFilletGNodeAttrib&>(source);
    copyWorkingValues(from);
    from.getString(mRadius);
    return 0;
}

int TsFwFilletStringGNodeAttrib::makeNode(Op& op, TsMeDirectedGraphNodeAttrib*& out) const
{
    out = nullptr;
    // The text form takes part only in the copy back into the path; the other operations are
    // refused.
    if (op.operation() != Op::kFromInput)
        return kRefused;
    bool fresh = false;
    // The search is for the parameter form, not this class, since that is what a path node
    // carries.
    if (int st = trackedAttrib(op, *this, TsFwFilletParamGNodeAttrib::desc(), out, fresh); st != 0)
        return st;
    if (fresh || out == nullptr) {
        // A path node without a fillet (a damaged record) gets one back here.
        out = new (std::nothrow) TsFwFilletParamGNodeAttrib();
        return out != nullptr ? 0 : kRefused;
    }
    return 0;
}

void TsFwFilletParamGNodeAttrib::getString(TsMeDBString& out) const
{
    // Without a parameter the text is "0.0", which agrees with the 0 that getValue reports.
    out = mRadius.isNull() ? TsMeDBString("0.0") : TsMeDBString(FwPointValues::parameterText(mRadius).c_str());
}

Fw::Status TsFwFilletParamGNodeAttrib::getValue(double& r) const
{
    // A missing parameter counts as no fillet and is not an error.
    if (mRadius.isNull()) {
        r = 0;
        return Fw::eOk;
    }
    return FwPointValues::parameterResult(mRadius, r);
}

Fw::Status TsFwFilletParamGNodeAttrib::setValue(double r)
{
    // The radius lives in the parameter, so it is opened for writing and given the number as its
    // new text, in place of the expression it had. A parameter that does not open or refuses the
    // value gives 5005.
    DbRef<TsFwParam> p(mRadius.id(), TsDb::kForWrite);
    if (!p.isOpen() || p->setNewValue(FwPointValues::format(r), 1) != Fw::eOk)
        return Fw::Status(5005);
    return Fw::eOk;
}

Fw::Status TsFwFilletParamGNodeAttrib::setScaleFlag()
{
    DbRef<TsFwParam> p(mRadius.id(), TsDb::kForWrite);
    if (p.isOpen())
        p->setScaleFlag(1);
    return Fw::eOk;
}

Fw::Status TsFwFilletParamGNodeAttrib::scanRefs(std::set<TsDbObjectId>& refs) const
{
    // Reports the parameter as a reference of the node; a fillet without one adds nothing.
    if (!mRadius.isNull())
        refs.insert(mRadius.id());
    return Fw::eOk;
}

int TsFwFilletParamGNodeAttrib::audit(TsMeAuditContext* context, TsFwPointListDAG* graph)
{
    // Only a fillet that has lost its parameter is repaired, and that takes a graph to make a new
    // one. The return value is 1 either way; the outcome shows in the context's counts.
    if (!mRadius.isNull() || graph == nullptr)
        return 1;
    if (context != nullptr)
        context->errorsFound(1);
    // setParameter stands first in the condition so that the repair is made even without a
    // context; the context decides only whether it is counted.
    if (graph->setParameter("0.0", mRadius) == Fw::eOk && context != nullptr)
        context->errorsFixed(1);
    return 1;
}

int TsFwFilletParamGNodeAttrib::resolveReferences(Op&, DGrNodeResolveDb* resolveDb)
{
    if (mRadius.isNull())
        return 0;
    // A parameter that cannot be reached has no counterpart to map to, so the copy reports it
    // instead of keeping the old id.
    if (resolveDb == nullptr || tsmePeekObject(mRadius.id()) == nullptr)
        return kNotOpen;
    mRadius.setId(resolveDb->refNewNode(DbRef<TsMeDGrNode>(mRadius.id()), 0).id());
    return 0;
}

Fw::Status TsFwFilletParamGNodeAttrib::disconnectAndErase(TsFwPointListDAG* graph, TsFwPositionGraphNode*)
{
    if (graph == nullptr || !graph->isKindOf(TsFwParametricPointDAG::desc()))
        return Fw::eGenericError;
    // Nothing to release, which makes a second call harmless.
    if (mRadius.isNull())
        return Fw::eOk;
    const Fw::Status st = graph->disconnectAndErase(DbRef<TsMeDGrNode>(mRadius.id()), 1);
    // The reference is dropped only after the graph has let go of the parameter; after a failure
    // it stays, so the call can be repeated.
    if (st == Fw::eOk)
        mRadius = DbRef<TsFwParam>();
    return st;
}

int TsFwFilletParamGNodeAttrib::writeTo(TsDbDwgFiler* filer, Op& op) const
{
    // The base values come first and the parameter reference last; readFrom takes them in the same
    // order.
    if (int st = TsFwFilletGNodeAttrib::writeTo(filer, op); st != 0)
        return st;
    if (ownFieldsFiled(filer))
        mRadius.dwgOutFields(filer);
    return filer->filerStatus() == Tsrn::eOk ? 0 : TsMeDGr::eBadRecord;
}

int TsFwFilletParamGNodeAttrib::readFrom(TsDbDwgFiler* filer, Op& op)
{
    if (int st = TsFwFilletGNodeAttrib::readFrom(filer, op); st != 0)
        return st;
    if (ownFieldsFiled(filer))
        mRadius.dwgInFields(filer);
    return filer->filerStatus() == Tsrn::eOk ? 0 : TsMeDGr::eBadRecord;
}

int TsFwFilletParamGNodeAttrib::replicate(Op& op, DGrNodeResolveDb* resolveDb,
                                          const TsMeDirectedGraphNodeAttrib& source)
{
    const auto& from = static_cast<const TsFwFilletGNodeAttrib&>(source);
    copyWorkingValues(from);
    if (op.operation() == Op::kReplicate) {
        // The cast to the parameter form holds because the text form's makeNode refuses this
        // operation, so the source here is of this class.
        const auto& p = static_cast<const TsFwFilletParamGNodeAttrib&>(source);
        // The source's id is taken first and only then mapped: resolveReferences works on mRadius
        // in place and would find nothing to map in a new attribute.
        mRadius = p.mRadius;
        return resolveReferences(op, resolveDb);
    }
    if (op.operation() == Op::kFromInput) {
        // The text goes to the path's own graph. mRadius is passed as it stands: null for an
        // attribute just made, the present parameter for one the path kept.
        const TsFwPointListDAG* to = pointGraph(op.toGraph());
        TsMeDBString text;
        from.getString(text);
        if (to == nullptr || to->setParameter(text, mRadius) != Fw::eOk)
            return kRefused;
        return 0;
    }
    // Reached for the copy to the input, where the receiver is a text fillet and not this class.
    return kRefused;
}

int TsFwFilletParamGNodeAttrib::makeNode(Op& op, TsMeDirectedGraphNodeAttrib*& out) const
{
    out = nullptr;
    // Leaving the path turns the parameter into a text; a replica stays a parameter.
    if (op.operation() == Op::kToInput)
        out = new (std::nothrow) TsFwFilletStringGNodeAttrib();
    else if (op.operation() == Op::kReplicate)
        out = new (std::nothrow) TsFwFilletParamGNodeAttrib();
    // A null result covers both a failed allocation and an operation neither branch handles.
    return out != nullptr ? 0 : kRefused;
}
