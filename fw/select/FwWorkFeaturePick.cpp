/*
 * Runs the prompts that let a user pick a work plane, axis or point, or make one from a keyword, a
 * face or a straight edge. Each prompt loops: it reads an answer, tries it as an existing work
 * feature first, and only then looks for topology under it. A feature of another part is reported
 * and asked for again where only the active part will do. World input for fixed planes and axes is
 * taken into the active part's coordinates before the feature is added to the drawing. Results
 * travel as database ids wrapped in typed references, and stay null unless something was found or
 * made.
 */
#include "select/FwWorkFeaturePick.h"

#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "feature/FwAddFeature.h"
#include "feature/work/FwDatumPick.h"
#include "feature/work/TsFwDatumAxis.h"
#include "feature/work/TsFwDatumAxisAbs.h"
#include "feature/work/TsFwDatumAxisCenter.h"
#include "feature/work/TsFwDatumAxisTraits.h"
#include "feature/work/TsFwDatumPlane.h"
#include "feature/work/TsFwDatumPlaneAbs.h"
#include "feature/work/TsFwDatumPlaneOffset.h"
#include "feature/work/TsFwDatumPoint.h"
#include "part/TsFwPart.h"
#include "select/FwTopologyPick.h"

#include <gkr/geometry.h>
#include <gkr/topology.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdUcs.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Prints the catalogue text, or the built-in sentence when the catalogue entry is empty. The text
// goes through "%s", so a percent sign in it is printed and not read as a format.
void tellNotActivePart()
{
    const std::string& text = TsFwAppl::getMessage(FwSelect::kNotActivePartMessage);
    tsutPrintf("%s", text.empty() ? "\nThe work feature picked is not one of the active part." : text.c_str());
}

using Resolution = Fw::Status (*)(const TsFwPickList&, DbRef__TsFwFeature&, TsFwPartInstance&, int);

// What a resolution makes of a pick: found (in a part the caller accepts),
// found in another part than the active one where only it may be, or nothing.
enum class Found {
    kYes,
    kOtherPart,
    kNo
};

// Asks the resolution twice so that "nothing there" and "there, but in another part" can be told
// apart: first without the active-part limit, then with it. The caller's feature and instance are
// written only for kYes, so a failed round leaves them as they were.
Found resolve(Resolution resolution, const TsFwPickList& picks, int activeOnly, DbRef__TsFwFeature& feature,
              TsFwPartInstance& instance)
{
    DbRef__TsFwFeature f;
    TsFwPartInstance inst;
    if (resolution(picks, f, inst, 0) != Fw::eOk || f.isNull())
        return Found::kNo;
    // This second call writes into the same locals, so with activeOnly the feature and instance
    // handed back are those of the limited search.
    if (activeOnly != 0 && resolution(picks, f, inst, 1) != Fw::eOk)
        return Found::kOtherPart;
    feature = f;
    instance = inst;
    return Found::kYes;
}

// A pick of a work feature of the kind taken into `out` (kYes), told as one of
// another part than the active one (kOtherPart), or not of the kind (kNo).
template <class Kind>
Found take(Resolution resolution, const TsFwPickList& picks, int activeOnly, DbRef<Kind>& out,
           TsFwPartInstance& instance)
{
    DbRef__TsFwFeature feature;
    const Found found = resolve(resolution, picks, activeOnly, feature, instance);
    // The resolution yields the general feature reference, so the typed one is built anew from its
    // id. For kOtherPart and kNo the caller's reference is not touched, and callers therefore
    // clear it before their loop.
    if (found == Found::kYes)
        out = DbRef<Kind>(feature.id());
    else if (found == Found::kOtherPart)
        tellNotActivePart();
    return found;
}

// The prompt loop of the work-feature picks.
Fw::Status pickOfKind(Resolution resolution, DbRef__TsFwFeature& feature, const char* prompt, int activeOnly,
                      TsGePoint3d* pickPoint, int allowNone)
{
    // Cleared once before the loop. Since resolve() writes only on success, each return other than
    // eOk leaves a null feature.
    feature = DbRef__TsFwFeature();
    for (;;) {
        TsFwPickList picks;
        const int rc = readEntityOrModelPick(
            prompt != nullptr ? prompt : messageOrDefault("\nSelect work feature: ", 69, 37), picks);
        if (rc == TSRT_NONE)
            return Fw::eNoInput;
        // Any other status ends the prompt, a keyword included. The reader also answers
        // TSRT_CANCEL when no answer is left, which keeps the loop from spinning.
        if (rc != TSRT_NORM)
            return Fw::eCancelled;
        // Written for each pick read, before it is judged: after a refused pick and a later cancel
        // the caller's point still holds the refused one.
        if (pickPoint != nullptr)
            *pickPoint = picks.pickPoint;
        TsFwPartInstance instance;
        switch (resolve(resolution, picks, activeOnly, feature, instance)) {
        case Found::kYes:
            return Fw::eOk;
        case Found::kOtherPart:
            tellNotActivePart();
            // Goes on with the for loop, not the switch, so the user is asked again without the
            // "Invalid selection" text below.
            continue;
        case Found::kNo:
            break;
        }
        // A point over nothing is no pick at all.
        const bool nothing = picks.length() == 0 && std::isfinite(picks.pickPoint.x);
        // With allowNone a point over nothing comes back as eGenericError and a null feature,
        // which the caller can tell from Enter (eNoInput) and from cancelling (eCancelled).
        if (nothing && allowNone != 0)
            return Fw::eGenericError;
        tsutPrintf("%s", nothing ? messageOrDefault("\nNothing picked. Try again.", 69, 51)
                                 : messageOrDefault("\nInvalid selection. Keep trying.", 69, 52));
    }
}

TsFwPartInstance activeInstance() { return FwSelect::activePartInstance(); }

// Adds a new work feature of the active part to the drawing: its id, null on failure.
TsDbObjectId addWorkFeature(TsFwFeature* feature)
{
    // Takes ownership of the feature, which must come from new: it is deleted here when there is
    // no current database or no dependency manager, and otherwise handed to addFeature. Callers
    // must not use the pointer afterwards, only the id returned.
    TsDbDatabase* db = tsrnCurrentDatabase();
    const TsDbObjectId mgr = TsFwAppl::getDepMgr(nullptr).id();
    if (db == nullptr || mgr.isNull()) {
        delete feature;
        return TsDbObjectId();
    }
    return addFeature(db, DbRef<TsFwDepMgr>(mgr), feature);
}

// The keyword answered, or "" when the answer was none.
std::string keywordAnswer()
{
    // The buffer starts zeroed, so the result is an empty string if the host writes nothing. Call
    // this only right after an input call that returned TSRT_KWORD.
    char word[134] = {};
    tsedGetInput(word);
    return word;
}

// Case is ignored, so "worldxy" matches the keyword "worldXy".
bool is(const std::string& answer, const char* keyword) { return strcasecmp(answer.c_str(), keyword) == 0; }

// A fixed work plane of the active part where the plane (world coordinates)
// lies: the part's placement, its mirror included, is taken out.
Fw::Status makeAbsPlane(DbRef<TsFwDatumPlane>& plane, const TsGePoint3d& root, const TsGeVector3d& normal, int method)
{
    const TsFwPartInstance active = activeInstance();
    if (active.part().isNull())
        return Fw::eGenericError;
    // The transform takes part coordinates to the world, so its inverse is what brings the picked
    // plane into the part. For a part moved by (10, 0, 0) without rotation, the world origin
    // becomes (-10, 0, 0). For one turned by +90 degrees about X, the world normal (0, 0, 1)
    // becomes (0, 1, 0).
    TsGeMatrix3d toPart;
    active.transform(toPart, 1);
    toPart = toPart.inverse();
    TsGePoint3d r = root;
    r.transformBy(toPart);
    // The normal is transformed as a vector, so the part's translation does not affect it, while a
    // scale in the transform would change its length.
    TsGeVector3d n = normal;
    n.transformBy(toPart);
    const double len = n.length();
    // Written as a negated comparison so that a NaN length fails too. Zero, tiny and infinite
    // lengths are also refused here, before the division below.
    if (!(len > 1e-12) || !std::isfinite(len))
        return Fw::eGenericError;
    n = n / len;
    const TsDbObjectId id = addWorkFeature(
        new TsFwDatumPlaneAbs(DbRef__TsFwPart(active.part().id()),
                              ::plane(position(r.x, r.y, r.z), unit_vector(n.x, n.y, n.z)), method, 1, 1));
    if (id.isNull())
        return Fw::eGenericError;
    plane = DbRef<TsFwDatumPlane>(id);
    return Fw::eOk;
}

// A work plane of the active part on the planar face (a face of its shown body).
Fw::Status makeFacePlane(DbRef<TsFwDatumPlane>& plane, const TsFwPartInstance& instance, FACE* face)
{
    {
        // The face comes from the shown body, while the feature has to refer to the matching one
        // toPhysical finds. The inner block limits the life of the read reference, so it is gone
        // before a feature is added to the same part.
        DbRef<TsFwPart> part(instance.part().id(), TsDb::kForRead);
        if (!part.isOpen())
            return Fw::eGenericError;
        face = static_cast<FACE*>(part->toPhysical(face));
    }
    // An offset of 0.0 puts the plane in the face itself. The feature has to be in the database
    // before it can be opened for write and given its base face.
    const TsDbObjectId id = addWorkFeature(new TsFwDatumPlaneOffset(DbRef__TsFwPart(instance.part().id()), 0.0, 1, 1));
    if (id.isNull())
        return Fw::eGenericError;
    DbRef<TsFwDatumPlaneOffset> made(id, TsDb::kForWrite);
    // A plane that will not take the face is erased again, so that no work plane without a base
    // stays behind in the part.
    if (!made.isOpen() || made->setBaseFace(face) != Fw::eOk) {
        if (made.isOpen())
            made->erase();
        return Fw::eGenericError;
    }
    plane = DbRef<TsFwDatumPlane>(id);
    return Fw::eOk;
}

// A fixed work axis of the active part along the line (world coordinates):
// the part's placement without its mirror is taken out.
Fw::Status makeAbsAxis(DbRef<TsFwDatumAxis>& axis, const TsGePoint3d& root, const TsGeVector3d& dir)
{
    const TsFwPartInstance active = activeInstance();
    if (active.part().isNull())
        return Fw::eGenericError;
    // The line is carried as two points, root and root + dir, and not as a point and a vector. For
    // a part moved by (5, 0, 0) without rotation, the world X axis gives (-5, 0, 0) and (-4, 0,
    // 0), and the axis runs through both.
    const TsGeMatrix3d toPart = active.cachedTransform().inverse();
    TsGePoint3d a = root, b = root + dir;
    a.transformBy(toPart);
    b.transformBy(toPart);
    straight line;
    if (TsFwDatumAxisAbs::lineThrough(position(a.x, a.y, a.z), position(b.x, b.y, b.z), line) != Fw::eOk)
        return Fw::eGenericError;
    const TsDbObjectId id = addWorkFeature(new TsFwDatumAxisAbs(DbRef__TsFwPart(active.part().id()), line, 1, 1));
    if (id.isNull())
        return Fw::eGenericError;
    axis = DbRef<TsFwDatumAxis>(id);
    return Fw::eOk;
}

// A fixed work axis of the part along a straight edge of its body. The axis
// does not follow the edge: no work-axis kind of this build names an edge.
Fw::Status makeEdgeAxis(DbRef<TsFwDatumAxis>& axis, const TsFwPartInstance& instance, EDGE* edge)
{
    {
        // As for a face plane, the edge is exchanged for its counterpart in the physical body, and
        // the part is released before the axis is added.
        DbRef<TsFwPart> part(instance.part().id(), TsDb::kForRead);
        if (!part.isOpen())
            return Fw::eGenericError;
        edge = static_cast<EDGE*>(part->toPhysical(edge));
    }
    if (edge == nullptr)
        return Fw::eGenericError;
    // The end positions are in the body's own space. A body may carry a transform of its own,
    // which has to be applied to reach part coordinates; a null transform means there is nothing
    // to apply.
    position a = edge->start_pos(), b = edge->end_pos();
    if (const BODY* body = get_owning_body(edge); body != nullptr && body->transform() != nullptr) {
        a = a * *body->transform();
        b = b * *body->transform();
    }
    straight line;
    if (TsFwDatumAxisAbs::lineThrough(a, b, line) != Fw::eOk)
        return Fw::eGenericError;
    // The instance's placement is not taken out here, unlike in makeAbsAxis, because the edge
    // already lies in the part's coordinates and not in the world's.
    const TsDbObjectId id = addWorkFeature(new TsFwDatumAxisAbs(DbRef__TsFwPart(instance.part().id()), line, 1, 1));
    if (id.isNull())
        return Fw::eGenericError;
    axis = DbRef<TsFwDatumAxis>(id);
    return Fw::eOk;
}

// Reads one answer of a pick-or-make prompt with its keywords: TSRT_NORM with
// a pick, TSRT_KWORD with the keyword in `keyword`, else the host status.
int readPickOrKeyword(const char* prompt, const char* keywords, TsFwPickList& picks, std::string& keyword)
{
    // Keywords hold only for the next input call, so they are set again for each prompt, directly
    // before the read. `keyword` is written only for TSRT_KWORD.
    tsedInitGet(0, keywords);
    const int rc = readEntityOrModelPick(prompt, picks);
    if (rc == TSRT_KWORD)
        keyword = keywordAnswer();
    return rc;
}

// After the keyword Select: a pick, asked until one is made. TSRT_NORM, or
// TSRT_CANCEL (also when no answer is left).
int readSelectPick(const char* prompt, const char* invalid, TsFwPickList& picks)
{
    for (;;) {
        // Each round starts with an empty list, so records of a refused answer cannot mix with the
        // next one.
        picks = TsFwPickList();
        const int rc = readEntityOrModelPick(prompt, picks);
        if (rc == TSRT_NORM)
            return rc;
        // Enter leads to the message and another prompt, but once the input is exhausted no answer
        // can follow, and the loop has to end as if cancelled.
        if (rc == TSRT_CANCEL || TsRnInput::instance().exhausted())
            return TSRT_CANCEL;
        tsutPrintf("%s", invalid);
    }
}

// One answer of a pick-or-make prompt: TSRT_KWORD with a keyword other than
// Select in `keyword`; after Select, a pick asked for with its own prompt
// (TSRT_NORM, or TSRT_CANCEL when none is made); else readPickOrKeyword's.
int readPickOrMakeAnswer(const char* prompt, const char* keywords, const char* selectPrompt, const char* selectInvalid,
                         TsFwPickList& picks, std::string& keyword)
{
    const int rc = readPickOrKeyword(prompt, keywords, picks, keyword);
    // Select is dealt with here, so callers see it only as a pick or a cancel, and the keywords
    // they have to handle are the ones that make something.
    if (rc != TSRT_KWORD || !is(keyword, "Select"))
        return rc;
    return readSelectPick(selectPrompt, selectInvalid, picks) == TSRT_NORM ? TSRT_NORM : TSRT_CANCEL;
}

} // namespace

Fw::Status pickDatumPlane(DbRef<TsFwDatumPlane>& plane, const char* prompt, int activeOnly, TsGePoint3d* pickPoint,
                          int allowNone)
{
    // The shared loop works on the general feature reference, and the typed one is rebuilt from
    // its id only on eOk. Otherwise the caller's plane is reset to null, whatever it held before.
    DbRef__TsFwFeature f;
    const Fw::Status s = pickOfKind(&getDatumPlaneFromPick, f, prompt, activeOnly, pickPoint, allowNone);
    plane = s == Fw::eOk ? DbRef<TsFwDatumPlane>(f.id()) : DbRef<TsFwDatumPlane>();
    return s;
}

Fw::Status pickDatumAxis(DbRef<TsFwDatumAxis>& axis, const char* prompt, int activeOnly, TsGePoint3d* pickPoint,
                         int allowNone)
{
    DbRef__TsFwFeature f;
    const Fw::Status s = pickOfKind(&getDatumAxisFromPick, f, prompt, activeOnly, pickPoint, allowNone);
    axis = s == Fw::eOk ? DbRef<TsFwDatumAxis>(f.id()) : DbRef<TsFwDatumAxis>();
    return s;
}

Fw::Status pickWorkPoint(DbRef__TsFwFeature& point, const char* prompt, int activeOnly, TsGePoint3d* pickPoint,
                         int allowNone)
{
    // No conversion is needed here: the caller's reference goes straight into the loop, which
    // clears it first and fills it only on success.
    return pickOfKind(&getWorkPointFromPick, point, prompt, activeOnly, pickPoint, allowNone);
}

Fw::Status pickDatumPlaneOrFace(FACE*& face, DbRef<TsFwDatumPlane>& plane, const char* prompt, int activeOnly,
                                TsGePoint3d* pickPoint, TsFwPartInstance* faceInstance, int allowNone)
{
    // Both results are cleared first, and eOk sets exactly one of them: callers tell a work plane
    // from a face by which is not null.
    face = nullptr;
    plane = DbRef<TsFwDatumPlane>();
    for (;;) {
        TsFwPickList picks;
        const int rc = readEntityOrModelPick(
            prompt != nullptr ? prompt : messageOrDefault("\nSelect work plane or face: ", 69, 50), picks);
        if (rc == TSRT_CANCEL)
            return Fw::eCancelled;
        if (rc == TSRT_NONE && allowNone != 0)
            return Fw::eNoInput;
        // Enter arrives here when allowNone is 0 and counts as a wrong answer, so the prompt is
        // repeated. With allowNone it has already returned eNoInput.
        if (rc != TSRT_NORM) {
            tsutPrintf("%s", messageOrDefault("\nInvalid selection. Keep trying.", 69, 52));
            continue;
        }
        if (pickPoint != nullptr)
            *pickPoint = picks.pickPoint;
        // A work plane's display first: a pick on it names no face.
        TsFwPartInstance instance;
        const Found found = take(&getDatumPlaneFromPick, picks, activeOnly, plane, instance);
        if (found == Found::kYes)
            return Fw::eOk;
        if (found == Found::kOtherPart)
            continue;
        // Mask 255 lets every kind of face through. The flags after it limit the search to the
        // active part, use the view ray for a pick without records, let the user choose among
        // several faces and allow external parts. Cancelling that choice ends the whole prompt.
        const Fw::Status s = getFaceFromPick(picks, face, instance, 255, 1, 1, 1, 1);
        if (s == Fw::eCancelled)
            return s;
        if (s == Fw::eOk && face != nullptr) {
            // The instance is handed over only for a face. When a work plane was picked, the
            // caller's faceInstance keeps its old value.
            if (faceInstance != nullptr)
                *faceInstance = instance;
            return Fw::eOk;
        }
        // Dropped before the next round: if that one finds a work plane, a face left from this
        // round would make both results look set.
        face = nullptr;
        tsutPrintf("%s", messageOrDefault("\nNothing picked. Try again.", 69, 51));
    }
}

Fw::Status pickOrMakeDatumPlane(DbRef<TsFwDatumPlane>& plane, TsGePoint3d* pickPoint)
{
    plane = DbRef<TsFwDatumPlane>();
    const char* keywords = messageOrDefault("worldXy worldYz worldZx Ucs Select", 69, 17);
    for (;;) {
        TsFwPickList picks;
        std::string keyword;
        const int rc = readPickOrMakeAnswer(
            messageOrDefault("\nSelect plane or [worldXy/worldYz/worldZx/Ucs/Select work plane or planar face]: ", 69,
                             18),
            keywords, messageOrDefault("\nSelect work plane or planar face: ", 69, 19),
            messageOrDefault("\nInvalid selection.", 69, 20), picks, keyword);
        if (rc == TSRT_KWORD) {
            struct World {
                const char* keyword;
                TsGeVector3d normal;
                int method;
            };
            // Each world plane is given by its normal through the world origin: XY by Z, YZ by X
            // and ZX by Y. The last number is the method stored with the plane, 0 to 2 here and 3
            // for the UCS.
            static const World worlds[] = {
                {"worldXy", {0, 0, 1}, 0}, {"worldYz", {1, 0, 0}, 1}, {"worldZx", {0, 1, 0}, 2}};
            for (const World& w : worlds)
                if (is(keyword, w.keyword))
                    return makeAbsPlane(plane, TsGePoint3d(0, 0, 0), w.normal, w.method);
            if (is(keyword, "Ucs")) {
                // Column 3 of the matrix holds the UCS origin and column 2 its Z axis. With the
                // UCS origin at (1, 2, 3), the plane passes through that world point with the UCS
                // Z direction as its normal.
                const TsGeMatrix3d ucs = fwUCSToMatrix3d();
                return makeAbsPlane(plane, TsGePoint3d(ucs.entry[0][3], ucs.entry[1][3], ucs.entry[2][3]),
                                    TsGeVector3d(ucs.entry[0][2], ucs.entry[1][2], ucs.entry[2][2]), 3);
            }
            return Fw::eGenericError;
        }
        if (rc == TSRT_CANCEL)
            return Fw::eCancelled;
        if (rc == TSRT_NONE)
            return Fw::eNoInput;
        if (rc != TSRT_NORM) {
            tsutPrintf("%s", messageOrDefault("\nInvalid selection.", 69, 21));
            continue;
        }
        if (pickPoint != nullptr)
            *pickPoint = picks.pickPoint;
        TsFwPartInstance instance;
        // Existing work planes are tried before faces, and only those of the active part are
        // accepted, since the result is meant to serve that part.
        const Found found = take(&getDatumPlaneFromPick, picks, 1, plane, instance);
        if (found == Found::kYes)
            return Fw::eOk;
        if (found == Found::kOtherPart)
            continue;
        FACE* face = nullptr;
        // Mask 1 admits planar faces only, as makeFacePlane needs. A curved face under the pick
        // therefore ends in the message below and a new prompt.
        const Fw::Status s = getFaceFromPick(picks, face, instance, 1, 1, 1, 1, 1);
        if (s == Fw::eCancelled)
            return s;
        if (s == Fw::eOk && face != nullptr) {
            // A planar face that cannot carry a plane ends the prompt with eCancelled, whereas a
            // pick that finds no planar face is asked for again.
            if (makeFacePlane(plane, instance, face) == Fw::eOk)
                return Fw::eOk;
            tsutPrintf("%s", messageOrDefault("\nInvalid selection.", 69, 20));
            return Fw::eCancelled;
        }
        tsutPrintf("%s", messageOrDefault("\nInvalid selection.", 69, 22));
    }
}

Fw::Status pickOrMakeDatumAxis(DbRef<TsFwDatumAxis>& axis, TsGePoint3d* pickPoint, int allowNone)
{
    axis = DbRef<TsFwDatumAxis>();
    const char* keywords = messageOrDefault("worldX worldY worldZ Select", 69, 10);
    for (;;) {
        TsFwPickList picks;
        std::string keyword;
        const int rc = readPickOrMakeAnswer(
            messageOrDefault("\nSelect axis or [worldX/worldY/worldZ/Select work axis or straight edge]: ", 69, 11),
            keywords, messageOrDefault("\nSelect work axis or straight edge: ", 69, 12),
            messageOrDefault("\nInvalid selection.", 69, 13), picks, keyword);
        if (rc == TSRT_KWORD) {
            static const struct {
                const char* keyword;
                TsGeVector3d dir;
            } worlds[] = {{"worldX", {1, 0, 0}}, {"worldY", {0, 1, 0}}, {"worldZ", {0, 0, 1}}};
            // The axis runs through the world origin along the chosen direction. A keyword that
            // matches no entry falls through to eGenericError.
            for (const auto& w : worlds)
                if (is(keyword, w.keyword))
                    return makeAbsAxis(axis, TsGePoint3d(0, 0, 0), w.dir);
            return Fw::eGenericError;
        }
        if (rc == TSRT_CANCEL)
            return Fw::eCancelled;
        if (rc != TSRT_NORM) {
            // Enter included: an axis is needed.
            tsutPrintf("%s", messageOrDefault("\nInvalid selection.", 69, 14));
            continue;
        }
        if (pickPoint != nullptr)
            *pickPoint = picks.pickPoint;
        TsFwPartInstance instance;
        const Found found = take(&getDatumAxisFromPick, picks, 1, axis, instance);
        if (found == Found::kYes)
            return Fw::eOk;
        if (found == Found::kOtherPart)
            continue;
        EDGE* edge = nullptr;
        // An entity pick can only mean the edge behind its marker; mask 1 limits it to straight
        // edges. The searches along the view ray are left to picks over the model, which have a
        // point to look through.
        if (!isModelPick(picks)) {
            if (getEdgeFromPick(picks, edge, instance, 1, 1, 1) == Fw::eOk && edge != nullptr &&
                makeEdgeAxis(axis, instance, edge) == Fw::eOk)
                return Fw::eOk;
        } else if (std::isfinite(picks.pickPoint.x)) {
            // A point over the model: the straight edge of the active part
            // its marker names or nearest the view ray, else the face under it
            // with a centre line.
            if (getEdgeFromPick(picks, edge, instance, 1, 1, 1) == Fw::eOk && edge != nullptr &&
                makeEdgeAxis(axis, instance, edge) == Fw::eOk)
                return Fw::eOk;
            // The ray search looks at the active part's body alone, and the axis is made for that
            // same instance. `distance` is required by the call but not used, as there are no
            // other parts to compare with.
            const TsFwPartInstance active = activeInstance();
            double distance = 0.0;
            if (getEdgeUnderCursor(edge, active, 1, picks.pickPoint, distance) == Fw::eOk &&
                makeEdgeAxis(axis, active, edge) == Fw::eOk)
                return Fw::eOk;
            FACE* face = nullptr;
            // Mask 2 | 8 is 10: cones and tori. The kernel describes a cylinder as a cone without
            // taper, so cylindrical faces pass as well. Planes are left out because they have no
            // centre line.
            const Fw::Status s = getFaceFromPick(picks, face, instance, 2 | 8, 1, 1, 1, 1);
            if (s == Fw::eCancelled)
                return s;
            std::string why;
            if (s == Fw::eOk && face != nullptr) {
                // If the axis cannot be made, control reaches the general message at the end of
                // the loop, and `why` is not shown.
                const TsDbObjectId id = makeFaceAxis(instance.part().id(), face, true, why);
                if (!id.isNull()) {
                    axis = DbRef<TsFwDatumAxis>(id);
                    return Fw::eOk;
                }
            } else if (allowNone != 0) {
                // A point that yields neither a usable edge nor a face is accepted under
                // allowNone: eOk with a null axis. Callers that pass allowNone must test the axis
                // before using it.
                return Fw::eOk;
            } else {
                tsutPrintf("%s", messageOrDefault("\nNothing selected.", 69, 15));
                continue;
            }
        }
        tsutPrintf("\n%s", messageOrDefault("Invalid selection.", 69, 16));
    }
}

Fw::Status pickOrMakeDatumPoint(DbRef<TsFwDatumPoint>& point, TsGePoint3d* pickPoint, int allowNone)
{
    point = DbRef<TsFwDatumPoint>();
    for (;;) {
        TsFwPickList picks;
        const int rc = readEntityOrModelPick(messageOrDefault("\nSelect vertex or datum point", 69, 61), picks);
        if (rc == TSRT_NONE)
            return Fw::eNoInput;
        // There are no keywords at this prompt, so whatever is neither a pick nor Enter ends it.
        if (rc != TSRT_NORM)
            return Fw::eCancelled;
        if (pickPoint != nullptr)
            *pickPoint = picks.pickPoint;
        TsFwPartInstance instance;
        const Found found = take(&getDatumPointFromPick, picks, 1, point, instance);
        if (found == Found::kYes)
            return Fw::eOk;
        if (found == Found::kOtherPart)
            continue;
        VERTEX* vertex = nullptr;
        // Choice 0 takes the nearer end of the edge, or no vertex when the edge's middle is nearer
        // to the pick. This comes before the test for an empty pick because a point without
        // records can still find a vertex along the view ray.
        if (getVertexFromPick(picks, vertex, instance, 1, 0) == Fw::eOk && vertex != nullptr) {
            tsutPrintf("\nA work point on a vertex is not available in this build.");
            continue;
        }
        if (picks.length() == 0 && std::isfinite(picks.pickPoint.x)) {
            // Here a point over nothing gives eOk with a null point, unlike in pickWorkPoint,
            // where the same pick gives eGenericError.
            if (allowNone != 0)
                return Fw::eOk;
            tsutPrintf("%s", messageOrDefault("\nNothing picked. Try again.", 69, 5));
            continue;
        }
        tsutPrintf("\n%s", messageOrDefault("Invalid selection.", 69, 16));
    }
}

TsDbObjectId makeFaceAxis(const TsDbObjectId& part, FACE* face, bool shown, std::string& why)
{
    // A null face and a face without geometry both lead to a null surface and are refused with the
    // same reason as a surface without a centre line.
    const surface* s = face != nullptr && face->geometry() != nullptr ? &face->geometry()->equation() : nullptr;
    straight line;
    // The line is computed only to test the surface, and is not passed on. Testing first means a
    // plane, for example, is refused before any feature is created.
    if (s == nullptr || TsFwDatumAxisCenter::centreLineOf(*s, line) != Fw::eOk) {
        why = "the face has no centre line: pick a cylindrical face";
        return TsDbObjectId();
    }
    // The traits carry the part and the face into make(), which creates the axis. `why` is written
    // only on failure, so callers should judge by the returned id.
    TsFwDatumAxisTraits traits(DbRef__TsFwPart(part), 0);
    traits.setFaceForAxis(face);
    DbRef__TsFwDatumAxisCenter axis;
    if (TsFwDatumAxisCenter::make(axis, traits) != Fw::eOk) {
        why = "no work axis can be made on the face";
        return TsDbObjectId();
    }
    // Marking the axis as user-created and drawing it are extra steps for an axis the user asked
    // for. If it cannot be opened for write, both are skipped and its id is still returned.
    if (shown) {
        DbRef<TsFwDatumAxisCenter> a(axis.id(), TsDb::kForWrite);
        if (a.isOpen()) {
            a->setUserCreated(true);
            a->makeDisplay();
        }
    }
    return axis.id();
}
