/*
 * Holds the points of a path graph and moves them between a database form, whose numbers are
 * parameter references, and an editing form, whose numbers are texts. makeNode picks the class of
 * a copy and replicate fills it: kToInput turns parameters into texts, kFromInput has the target
 * graph turn texts into parameters, and kReplicate copies the references and maps them to new
 * ones. evaluate then recomputes the stored position. A relative point adds its offsets to the
 * stored position of its reference, so the reference has to be evaluated first.
 */
#include "feature/path3d/pointgraph/TsFwPositionNodes.h"

#include "feature/path3d/pointgraph/FwNodeTracking.h"
#include "feature/path3d/pointgraph/FwPointValues.h"
#include "feature/path3d/pointgraph/TsFwNodeAttribs.h"
#include "feature/path3d/pointgraph/TsFwPointGraph.h"
#include "feature/path3d/pointgraph/TsFwSplineAttribs.h"
#include "params/TsFwParam.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeDGrNode.h>

#include <cmath>
#include <new>

FW_DEFINE_DATABASE(TsFwPositionGraphNode, TsMeDirectedGraphNode, "FWPOSITIONGRAPHNODE")
FW_DEFINE_DATABASE(TsFwConstrainedPositionGNode, TsFwPositionGraphNode, "FWCONSTRAINDEDPOSITIONGNODE")
FW_DEFINE_DATABASE(TsFwCnstrRelativeGNode, TsFwConstrainedPositionGNode, "FWCNSTRRELATIVEGNODE")
FW_DEFINE_DATABASE(TsFwCnstrRelRowGNode, TsFwCnstrRelativeGNode, "FWCNSTRRELROWGNODE")
FW_DEFINE_DATABASE(TsFwAbsPosGNode, TsFwPositionGraphNode, "FWABSPOSGNODE")
FW_DEFINE_DATABASE(TsFwFloatSplineGNode, TsFwPositionGraphNode, "FWFLOATSPLINEGNODE")

using Op = TsMeDirectedGraphOperation;

namespace {
// Functions that return int use the graph library's codes, with 0 for success; those that return
// Fw::Status use a separate set. The two are not interchangeable.
constexpr int kRefused = TsMeDGr::eRefused;
constexpr int kNotOpen = TsMeDGr::eNotOpen;

// Called once after a run of reads or writes, so the single calls are not checked. Any filer
// status other than eOk becomes eBadRecord.
int filed(const TsDbDwgFiler* filer) { return filer->filerStatus() == Tsrn::eOk ? 0 : TsMeDGr::eBadRecord; }

void writePoint(TsDbDwgFiler* filer, const TsGePoint3d& p)
{
    // readPoint takes the three doubles in this same order; a change here must be made there too.
    filer->writeDouble(p.x);
    filer->writeDouble(p.y);
    filer->writeDouble(p.z);
}

// A point read from a record; a coordinate that is not finite makes it the origin
// (the node is evaluated again before it is used).
void readPoint(TsDbDwgFiler* filer, TsGePoint3d& p)
{
    // All three are read before any is judged, so a bad value does not stop the reading halfway.
    // One bad coordinate discards the others as well: (5, NaN, 2) becomes (0, 0, 0).
    double x = 0, y = 0, z = 0;
    filer->readDouble(&x);
    filer->readDouble(&y);
    filer->readDouble(&z);
    p = std::isfinite(x) && std::isfinite(y) && std::isfinite(z) ? TsGePoint3d(x, y, z) : TsGePoint3d();
}

// Gives null both for no graph and for a graph of another kind, so callers need one test for the
// two cases.
const TsFwPointListDAG* pointGraph(const TsMeDirectedGraph* g)
{
    return g != nullptr && g->isKindOf(TsFwPointListDAG::desc()) ? static_cast<const TsFwPointListDAG*>(g) : nullptr;
}

// Maps a parameter reference to its counterpart of an array instance: 15 when it
// does not open.
int mapped(DbRef<TsFwParam>& ref, DGrNodeResolveDb* resolveDb)
{
    // A coordinate without a parameter is valid: it stays null and counts as success, even when
    // there is no resolveDb.
    if (ref.isNull())
        return 0;
    if (resolveDb == nullptr || tsmePeekObject(ref.id()) == nullptr)
        return kNotOpen;
    // Only the id is replaced, in place; the reference then names the counterpart and no longer
    // the source's parameter.
    ref.setId(resolveDb->refNewNode(DbRef<TsMeDGrNode>(ref.id()), 0).id());
    return 0;
}

// Takes the parameters out of the graph and clears each reference that was released. A failure
// does not stop the loop: if the second of three fails, the first and third are cleared, the
// second keeps its id, and its status is returned. With several failures the last one is reported.
Fw::Status releaseParams(TsFwPointListDAG* graph, DbRef<TsFwParam>* refs, int n)
{
    // Checked before the loop, so with a graph of another kind no reference is touched.
    if (graph == nullptr || !graph->isKindOf(TsFwParametricPointDAG::desc()))
        return Fw::eGenericError;
    Fw::Status last = Fw::eOk;
    for (int i = 0; i < n; ++i) {
        if (refs[i].isNull())
            continue;
        if (Fw::Status st = graph->disconnectAndErase(DbRef<TsMeDGrNode>(refs[i].id()), 1); st != Fw::eOk)
            last = st;
        else
            refs[i] = DbRef<TsFwParam>();
    }
    return last;
}
} // namespace

// --- position node ----------------------------------------------------------------------

bool TsFwPositionGraphNode::ownFieldsFiled(const TsDbDwgFiler* filer)
{
    // Reading and writing both ask this, which keeps them in step: any other filer type carries
    // none of these fields, and the reader must not expect them.
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}

int TsFwPositionGraphNode::writeTo(TsDbDwgFiler* filer, Op&) const
{
    if (ownFieldsFiled(filer))
        writePoint(filer, mPosition);
    return filed(filer);
}

int TsFwPositionGraphNode::readFrom(TsDbDwgFiler* filer, Op&)
{
    if (ownFieldsFiled(filer))
        readPoint(filer, mPosition);
    return filed(filer);
}

// Copies the position only. The cast relies on the source being a position node, and the derived
// classes add their own fields after calling this.
int TsFwPositionGraphNode::replicate(Op&, DGrNodeResolveDb*, const TsMeDirectedGraphNode& source)
{
    mPosition = static_cast<const TsFwPositionGraphNode&>(source).mPosition;
    return 0;
}

bool TsFwPositionGraphNode::acceptsAttrib(const TsMeDirectedGraphNodeAttrib& attrib) const
{
    // A free tangent is no data: it is made again where a copy is edited.
    if (attrib.isKindOf(TsFwTangentStringGNodeAttrib::desc()))
        return !static_cast<const TsFwTangentStringGNodeAttrib&>(attrib).isFree();
    // isKindOf also lets derived classes through, while the isA test at the end takes the exact
    // class alone. TsFwXYZGNodeAttrib is not in the list: the absolute node's replicate makes that
    // attribute itself.
    return attrib.isKindOf(TsFwFilletGNodeAttrib::desc()) || attrib.isKindOf(TsFwEdgeTagGNodeAttrib::desc()) ||
           attrib.isKindOf(TsFwSplineUValGNodeAttrib::desc()) || attrib.isKindOf(TsFwWeightGNodeAttrib::desc()) ||
           attrib.isA() == TsFwTangentGNodeAttrib::desc();
}

// An operation code outside 0 to 2 is turned down before the base class is asked to do anything.
int TsFwPositionGraphNode::fixupNodeRelations(Op& op, const TsMeDirectedGraphNode& source)
{
    if (op.operation() < 0 || op.operation() > 2)
        return kRefused;
    return TsMeDirectedGraphNode::fixupNodeRelations(op, source);
}

// Applies only the scale of the matrix; its rotation and translation are ignored. With scale 2,
// (1, 2, 3) becomes (2, 4, 6) wherever the matrix would move it. Parameters and texts are not
// changed here, and a relative or absolute point is computed from them again at its next evaluate.
Fw::Status TsFwPositionGraphNode::transformBy(const TsGeMatrix3d& m)
{
    const double s = m.scale();
    mPosition = TsGePoint3d(mPosition.x * s, mPosition.y * s, mPosition.z * s);
    return Fw::eOk;
}

// Lets the attributes that can do so release what they hold in the graph; other kinds are passed
// over. A failure does not stop the loop, and the last one is returned. The node itself is not
// taken out of the graph here.
Fw::Status TsFwPositionGraphNode::disconnectAndErase(TsFwPointListDAG* graph)
{
    if (graph == nullptr)
        return Fw::eGenericError;
    std::vector<TsMeDirectedGraphNodeAttrib*> attribs;
    graph->getAttribsFrom(this, attribs);
    Fw::Status last = Fw::eOk;
    for (TsMeDirectedGraphNodeAttrib* a : attribs)
        if (a->isKindOf(TsFwDirectedGNodeAttrib::desc()))
            if (Fw::Status st = static_cast<TsFwDirectedGNodeAttrib*>(a)->disconnectAndErase(graph, this);
                st != Fw::eOk)
                last = st;
    return last;
}

// --- constrained ---------------------------------------------------------------------------

int TsFwConstrainedPositionGNode::writeTo(TsDbDwgFiler* filer, Op& op) const
{
    // The base part comes first in the record, then the previous position; readFrom follows the
    // same order.
    if (int st = TsFwPositionGraphNode::writeTo(filer, op); st != 0)
        return st;
    if (ownFieldsFiled(filer))
        writePoint(filer, mPrevious);
    return filed(filer);
}

int TsFwConstrainedPositionGNode::readFrom(TsDbDwgFiler* filer, Op& op)
{
    if (int st = TsFwPositionGraphNode::readFrom(filer, op); st != 0)
        return st;
    if (ownFieldsFiled(filer))
        readPoint(filer, mPrevious);
    return filed(filer);
}

int TsFwConstrainedPositionGNode::replicate(Op& op, DGrNodeResolveDb* db, const TsMeDirectedGraphNode& source)
{
    TsFwPositionGraphNode::replicate(op, db, source);
    mPrevious = static_cast<const TsFwConstrainedPositionGNode&>(source).mPrevious;
    return 0;
}

Fw::Status TsFwConstrainedPositionGNode::transformBy(const TsGeMatrix3d& m)
{
    TsFwPositionGraphNode::transformBy(m);
    const double s = m.scale();
    // Scaled along with the position, so that the two stay comparable.
    mPrevious = TsGePoint3d(mPrevious.x * s, mPrevious.y * s, mPrevious.z * s);
    return Fw::eOk;
}

// The position stays as it is and becomes the previous one too. The relative classes replace this
// method and save the previous position themselves before computing a new one.
Fw::Status TsFwConstrainedPositionGNode::evaluate(const TsFwPointListDAG&)
{
    mPrevious = mPosition;
    return Fw::eOk;
}

// --- relative --------------------------------------------------------------------------------

int TsFwCnstrRelativeGNode::writeTo(TsDbDwgFiler* filer, Op& op) const
{
    if (int st = TsFwConstrainedPositionGNode::writeTo(filer, op); st != 0)
        return st;
    if (!ownFieldsFiled(filer))
        return filed(filer);
    // A pointer means nothing in a record, so the reference is filed as the name the operation
    // gives it. It stands between the previous position and the three offsets.
    std::int32_t name = 0;
    if (int st = op.nameForPtr(mReference, name); st != 0)
        return st;
    filer->writeInt32(name);
    for (const DbRef<TsFwParam>& p : mOffset)
        p.dwgOutFields(filer);
    return filed(filer);
}

int TsFwCnstrRelativeGNode::readFrom(TsDbDwgFiler* filer, Op& op)
{
    if (int st = TsFwConstrainedPositionGNode::readFrom(filer, op); st != 0)
        return st;
    if (!ownFieldsFiled(filer))
        return filed(filer);
    std::int32_t name = 0;
    filer->readInt32(&name);
    // The offsets are read before the name is resolved, so the whole record has been consumed even
    // when the reference turns out to be bad.
    for (DbRef<TsFwParam>& p : mOffset)
        p.dwgInFields(filer);
    if (int st = filed(filer); st != 0)
        return st;
    // The reference is written before the node; a name not read yet is a damaged
    // record (the graph's edges then say what is left).
    TsMeDirectedGraphNode* ref = nullptr;
    if (op.invalidateNodeName(name) != 0 || op.getPtrFromName(name, ref) != 0 ||
        (ref != nullptr && !ref->isKindOf(TsFwPositionGraphNode::desc())))
        return TsMeDGr::eBadRecord;
    // A name that resolves to null is accepted. The node then has no reference, and evaluate fails
    // until one is set.
    mReference = static_cast<TsFwPositionGraphNode*>(ref);
    return 0;
}

// Fills a copy in either direction. The reference is set before the operation is looked at, and it
// is the counterpart in the target graph, not the source's own node.
int TsFwCnstrRelativeGNode::replicate(Op& op, DGrNodeResolveDb* db, const TsMeDirectedGraphNode& source)
{
    TsFwConstrainedPositionGNode::replicate(op, db, source);
    const auto& from = static_cast<const TsFwCnstrRelativeGNode&>(source);
    TsMeDirectedGraphNode* ref = nullptr;
    if (from.mReference != nullptr)
        op.getNewNodePtrFor(from.mReference, ref);
    mReference = static_cast<TsFwPositionGraphNode*>(ref);
    switch (op.operation()) {
    case Op::kToInput:
        // The copy is a TsFwCnstrRelRowGNode here, whose replicate takes the texts once this
        // returns; it needs no parameters.
        for (DbRef<TsFwParam>& p : mOffset)
            p = DbRef<TsFwParam>();
        return 0;
    case Op::kReplicate:
        for (int i = 0; i < 3; ++i) {
            mOffset[i] = from.mOffset[i];
            if (int st = mapped(mOffset[i], db); st != 0)
                return st;
        }
        return 0;
    case Op::kFromInput: {
        // The source is a row, so offsetString gives its texts, and the target graph makes a
        // parameter from each. A single text it does not accept refuses the whole copy.
        const TsFwPointListDAG* to = pointGraph(op.toGraph());
        for (int i = 0; i < 3; ++i) {
            TsMeDBString text;
            from.offsetString(i, text);
            if (to == nullptr || to->setParameter(text, mOffset[i]) != Fw::eOk)
                return kRefused;
        }
        return 0;
    }
    default:
        return kRefused;
    }
}

// The class changes with the operation: editing gets the row class with texts, an array copy stays
// in this class. kFromInput is refused because its source is a row, which has its own makeNode.
int TsFwCnstrRelativeGNode::makeNode(Op& op, TsMeDirectedGraphNode*& out) const
{
    out = nullptr;
    if (op.operation() == Op::kToInput)
        out = new (std::nothrow) TsFwCnstrRelRowGNode();
    else if (op.operation() == Op::kReplicate)
        out = new (std::nothrow) TsFwCnstrRelativeGNode();
    return out != nullptr ? 0 : kRefused;
}

// A parameter that does not open for writing is skipped, and the result is eOk even then.
Fw::Status TsFwCnstrRelativeGNode::setScaleFlag()
{
    for (const DbRef<TsFwParam>& ref : mOffset) {
        DbRef<TsFwParam> p(ref.id(), TsDb::kForWrite);
        if (p.isOpen())
            p->setScaleFlag(1);
    }
    return Fw::eOk;
}

// Adds to what the set already holds. A parameter used by two offsets appears once.
Fw::Status TsFwCnstrRelativeGNode::scanRefs(std::set<TsDbObjectId>& refs) const
{
    for (const DbRef<TsFwParam>& p : mOffset)
        if (!p.isNull())
            refs.insert(p.id());
    return Fw::eOk;
}

// Stops at the first reference that cannot be mapped; those before it have already been changed.
int TsFwCnstrRelativeGNode::resolveReferences(Op&, DGrNodeResolveDb* db)
{
    for (DbRef<TsFwParam>& p : mOffset)
        if (int st = mapped(p, db); st != 0)
            return st;
    return 0;
}

// The attributes are released even when a parameter could not be. If both steps fail, the
// attributes' status is the one returned. The reference pointer is left alone.
Fw::Status TsFwCnstrRelativeGNode::disconnectAndErase(TsFwPointListDAG* graph)
{
    Fw::Status last = releaseParams(graph, mOffset, 3);
    if (Fw::Status st = TsFwPositionGraphNode::disconnectAndErase(graph); st != Fw::eOk)
        last = st;
    return last;
}

// Refuses any node but the present reference. Once it is cleared, evaluate fails until
// setReference supplies another.
int TsFwCnstrRelativeGNode::removeReference(TsMeDirectedGraphNode* node)
{
    if (node == nullptr || node != mReference)
        return kRefused;
    mReference = nullptr;
    return 0;
}

// Null is allowed and clears the reference. The offsets stay as they were, so the next evaluate
// moves the point along with its new reference; calling setOffsetFromPrevious before that keeps a
// row where it stands.
Fw::Status TsFwCnstrRelativeGNode::setReference(TsMeDirectedGraphNode* node)
{
    if (node != nullptr && !node->isKindOf(TsFwPositionGraphNode::desc()))
        return Fw::eGenericError;
    mReference = static_cast<TsFwPositionGraphNode*>(node);
    return Fw::eOk;
}

// Reference (10, 5, 0) with offsets 2, -1, 0 gives (12, 4, 0). All offsets are read before the
// position is written, so a failing parameter leaves the point where it was.
Fw::Status TsFwCnstrRelativeGNode::evaluate(const TsFwPointListDAG&)
{
    if (mReference == nullptr)
        return Fw::eGenericError;
    mPrevious = mPosition;
    double d[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        if (Fw::Status st = FwPointValues::parameterResult(mOffset[i], d[i]); st != Fw::eOk)
            return st;
    const TsGePoint3d r = mReference->position();
    mPosition = TsGePoint3d(r.x + d[0], r.y + d[1], r.z + d[2]);
    return Fw::eOk;
}

// An index outside 0 to 2 leaves the output untouched.
void TsFwCnstrRelativeGNode::offsetString(int index, TsMeDBString& out) const
{
    if (index >= 0 && index < 3)
        out = FwPointValues::parameterText(mOffset[index]).c_str();
}

// The offsets of this class are parameters and take no text; the row class replaces this.
// setOffsetFromPrevious therefore fails on a node of this class.
Fw::Status TsFwCnstrRelativeGNode::setOffsetString(const TsMeDBString&, int) { return Fw::eGenericError; }

// Rewrites the offsets so that the point stays put under its present reference: at (10, 0, 0) with
// the reference at (4, 0, 0) they become 6, 0, 0. It reads mPosition, which evaluate overwrites,
// so it has to run first.
Fw::Status TsFwCnstrRelativeGNode::setOffsetFromPrevious()
{
    if (mReference == nullptr)
        return Fw::eGenericError;
    const TsGePoint3d r = mReference->position();
    const double d[3] = {mPosition.x - r.x, mPosition.y - r.y, mPosition.z - r.z};
    for (int i = 0; i < 3; ++i)
        if (Fw::Status st = setOffsetString(FwPointValues::format(d[i]).c_str(), i); st != Fw::eOk)
            return st;
    return Fw::eOk;
}

// --- relative row ----------------------------------------------------------------------------

TsFwCnstrRelRowGNode::TsFwCnstrRelRowGNode(const TsGePoint3d& p, TsFwPositionGraphNode* reference)
    : TsFwCnstrRelativeGNode(p)
{
    mReference = reference;
    // These texts stay when there is no reference. With one, p (3, 4, 0) and reference (1, 1, 0)
    // give texts for 2, 3 and 0.
    for (TsMeDBString& t : mText)
        t = "0.0";
    if (reference != nullptr) {
        const TsGePoint3d r = reference->position();
        mText[0] = FwPointValues::format(p.x - r.x).c_str();
        mText[1] = FwPointValues::format(p.y - r.y).c_str();
        mText[2] = FwPointValues::format(p.z - r.z).c_str();
    }
}

int TsFwCnstrRelRowGNode::replicate(Op& op, DGrNodeResolveDb* db, const TsMeDirectedGraphNode& source)
{
    if (int st = TsFwCnstrRelativeGNode::replicate(op, db, source); st != 0)
        return st;
    // The texts are the path's expressions as they stand: they are not evaluated here,
    // so that a text naming a parameter follows it.
    const auto& from = static_cast<const TsFwCnstrRelativeGNode&>(source);
    for (int i = 0; i < 3; ++i)
        from.offsetString(i, mText[i]);
    return 0;
}

// A row is only ever turned back into the parameter form, never copied as a row through this
// method; copyRow does that.
int TsFwCnstrRelRowGNode::makeNode(Op& op, TsMeDirectedGraphNode*& out) const
{
    out = nullptr;
    if (op.operation() != Op::kFromInput)
        return kRefused;
    return FwNodeTracking::trackedNode<TsFwCnstrRelativeGNode>(op, *this, out);
}

Fw::Status TsFwCnstrRelRowGNode::evaluate(const TsFwPointListDAG&)
{
    if (mReference == nullptr)
        return Fw::eGenericError;
    mPrevious = mPosition;
    double d[3] = {0, 0, 0};
    // The texts are worked out anew each time. Any failure is reported as eGenericError, and the
    // position changes only when all three succeed.
    for (int i = 0; i < 3; ++i)
        if (FwPointValues::evaluate(mText[i], d[i]) != Fw::eOk)
            return Fw::eGenericError;
    const TsGePoint3d r = mReference->position();
    mPosition = TsGePoint3d(r.x + d[0], r.y + d[1], r.z + d[2]);
    return Fw::eOk;
}

void TsFwCnstrRelRowGNode::offsetString(int index, TsMeDBString& out) const
{
    if (index >= 0 && index < 3)
        out = mText[index];
}

// Stores the expression itself, not its value, and does not move the point; evaluate does. The
// text is tested before the index, so a bad text gives 5004 whatever the index.
Fw::Status TsFwCnstrRelRowGNode::setOffsetString(const TsMeDBString& text, int index)
{
    if (!FwPointValues::evaluates(text))
        return Fw::Status(5004);
    if (index < 0 || index > 2)
        return Fw::eGenericError;
    mText[index] = text;
    return Fw::eOk;
}

// The reference is not copied: the row keeps its own, and the copied offsets count from that one.
void TsFwCnstrRelRowGNode::copyRow(const TsFwCnstrRelRowGNode& from)
{
    mPosition = from.mPosition;
    mPrevious = from.mPrevious;
    for (int i = 0; i < 3; ++i)
        mText[i] = from.mText[i];
}

// Gives the same text as offsetString, but reports an index outside 0 to 2 instead of ignoring it.
Fw::Status TsFwCnstrRelRowGNode::coordinateString(TsMeDBString& out, int index) const
{
    if (index < 0 || index > 2)
        return Fw::eGenericError;
    out = mText[index];
    return Fw::eOk;
}

// --- absolute --------------------------------------------------------------------------------

int TsFwAbsPosGNode::writeTo(TsDbDwgFiler* filer, Op& op) const
{
    if (int st = TsFwPositionGraphNode::writeTo(filer, op); st != 0)
        return st;
    // The three coordinate references follow the position directly; this class files no previous
    // position and no reference node.
    if (ownFieldsFiled(filer))
        for (const DbRef<TsFwParam>& p : mCoord)
            p.dwgOutFields(filer);
    return filed(filer);
}

int TsFwAbsPosGNode::readFrom(TsDbDwgFiler* filer, Op& op)
{
    if (int st = TsFwPositionGraphNode::readFrom(filer, op); st != 0)
        return st;
    if (ownFieldsFiled(filer))
        for (DbRef<TsFwParam>& p : mCoord)
            p.dwgInFields(filer);
    return filed(filer);
}

// Both forms of an absolute point use this class. The texts of the editing form live in a
// TsFwXYZGNodeAttrib attached to the node in its graph.
int TsFwAbsPosGNode::replicate(Op& op, DGrNodeResolveDb* db, const TsMeDirectedGraphNode& source)
{
    TsFwPositionGraphNode::replicate(op, db, source);
    const auto& from = static_cast<const TsFwAbsPosGNode&>(source);
    switch (op.operation()) {
    case Op::kToInput: {
        for (DbRef<TsFwParam>& p : mCoord)
            p = DbRef<TsFwParam>();
        // The attribute starts with the position's numbers, and a parameter's text then replaces
        // its own coordinate. At (1, 2, 3) with a text for y alone, x and z stay 1 and 3.
        auto* xyz = new (std::nothrow) TsFwXYZGNodeAttrib(mPosition.x, mPosition.y, mPosition.z);
        if (xyz == nullptr)
            return kRefused;
        for (int i = 0; i < 3; ++i) {
            const std::string text = FwPointValues::parameterText(from.mCoord[i]);
            if (!text.empty())
                xyz->setString(i, text.c_str());
        }
        if (op.toGraph() == nullptr || op.toGraph()->addAttributeFor(this, xyz) != 0) {
            // The graph owns the attribute only once it has accepted it; until then it has to be
            // deleted here.
            delete xyz;
            return kRefused;
        }
        return 0;
    }
    case Op::kReplicate:
        for (int i = 0; i < 3; ++i) {
            mCoord[i] = from.mCoord[i];
            if (int st = mapped(mCoord[i], db); st != 0)
                return st;
        }
        return 0;
    case Op::kFromInput: {
        const TsFwPointListDAG* in = pointGraph(op.graph());
        const TsFwPointListDAG* to = pointGraph(op.toGraph());
        // The attribute belongs to the source graph, not to the node, so it is looked up there by
        // the source node.
        const TsFwXYZGNodeAttrib* xyz = in != nullptr ? in->attribOf<TsFwXYZGNodeAttrib>(&source) : nullptr;
        if (xyz == nullptr || to == nullptr)
            return kRefused;
        for (int i = 0; i < 3; ++i) {
            TsMeDBString text;
            xyz->getString(i, text);
            if (to->setParameter(text, mCoord[i]) != Fw::eOk)
                return kRefused;
        }
        return 0;
    }
    default:
        return kRefused;
    }
}

int TsFwAbsPosGNode::makeNode(Op& op, TsMeDirectedGraphNode*& out) const
{
    out = nullptr;
    if (op.operation() == Op::kToInput || op.operation() == Op::kReplicate) {
        out = new (std::nothrow) TsFwAbsPosGNode();
        return out != nullptr ? 0 : kRefused;
    }
    if (op.operation() != Op::kFromInput)
        return kRefused;
    // The return from editing goes through FwNodeTracking, unlike the two operations above, which
    // make a new node.
    return FwNodeTracking::trackedNode<TsFwAbsPosGNode>(op, *this, out);
}

Fw::Status TsFwAbsPosGNode::setScaleFlag()
{
    for (const DbRef<TsFwParam>& ref : mCoord) {
        DbRef<TsFwParam> p(ref.id(), TsDb::kForWrite);
        if (p.isOpen())
            p->setScaleFlag(1);
    }
    return Fw::eOk;
}

Fw::Status TsFwAbsPosGNode::scanRefs(std::set<TsDbObjectId>& refs) const
{
    for (const DbRef<TsFwParam>& p : mCoord)
        if (!p.isNull())
            refs.insert(p.id());
    return Fw::eOk;
}

int TsFwAbsPosGNode::resolveReferences(Op&, DGrNodeResolveDb* db)
{
    for (DbRef<TsFwParam>& p : mCoord)
        if (int st = mapped(p, db); st != 0)
            return st;
    return 0;
}

// Works as for a relative point: parameters first, then attributes, with both steps carried out
// whatever the first returns.
Fw::Status TsFwAbsPosGNode::disconnectAndErase(TsFwPointListDAG* graph)
{
    Fw::Status last = releaseParams(graph, mCoord, 3);
    if (Fw::Status st = TsFwPositionGraphNode::disconnectAndErase(graph); st != Fw::eOk)
        last = st;
    return last;
}

// The attribute decides where the numbers come from: if the graph has one for this node, its texts
// count and the parameters are not read. The position is written only after all three values are
// known, so a failure leaves the old one.
Fw::Status TsFwAbsPosGNode::evaluate(const TsFwPointListDAG& graph)
{
    double v[3] = {0, 0, 0};
    if (const TsFwXYZGNodeAttrib* xyz = graph.attribOf<TsFwXYZGNodeAttrib>(this)) {
        for (int i = 0; i < 3; ++i)
            if (xyz->getValue(i, v[i]) != Fw::eOk)
                return Fw::eGenericError;
    } else {
        for (int i = 0; i < 3; ++i)
            if (Fw::Status st = FwPointValues::parameterResult(mCoord[i], v[i]); st != Fw::eOk)
                return st;
    }
    mPosition = TsGePoint3d(v[0], v[1], v[2]);
    return Fw::eOk;
}
