/*
 * Builds, draws and files the circles and arcs that mark a thread on a face. setThreadData hands
 * over a face and sets mModified; the next makeDisplay, reached from worldDraw, list or a save to
 * file, turns the face's isolines into mCircles and mArcs and clears the flag. The face pointer is
 * borrowed from the part's body, so makeDisplay looks for it among the body's current faces before
 * reading it. The finished lines are enough to draw and file without the face, and reading a
 * drawing leaves mFace null.
 */
#include "feature/hole/TsFwThreadDisplay.h"

#include "app/TsFwAppl.h"
#include "app/TsFwVersion.h"
#include "feature/FwObjectRead.h"
#include "feature/TsFwConstructionFeat.h"
#include "feature/hole/FwHoleFaceQueries.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <gkr/face_split.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsGiWorldDraw.h>
#include <tsdb/entities/TsGiWorldGeometry.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>

FW_DEFINE_DATABASE(TsFwThreadDisplay, TsFwFeatureDisplay, "THREADDISPLAY");

namespace {
// Drawings before this did not file the face index.
const TsFwVersion kFaceIndexFrom(6, 0, 0, 12);
// A damaged record cannot make the reader allocate without bound.
constexpr std::int32_t kMaxFiledLines = 100000;
// Radius factors two per cent either side of the surface: a radius of 10 is drawn at 9.8 or 10.2.
constexpr double kInside = 0.98;
constexpr double kOutside = 1.02;

// dwgOutFields and dwgInFields both ask this, so for other kinds of filer both stop after the base
// class's fields and stay in step.
bool filesData(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}

TsGePoint3d point(const position& p) { return TsGePoint3d(p.x(), p.y(), p.z()); }
TsGeVector3d vec3(const vector& v) { return TsGeVector3d(v.x(), v.y(), v.z()); }

// The 0.5 bound on the normal's length refuses a zero or badly damaged vector, yet allows rounding
// in a unit one.
bool finiteLine(const TsFwThreadDisplay::Isoline& l)
{
    return std::isfinite(l.centre.x) && std::isfinite(l.centre.y) && std::isfinite(l.centre.z) &&
           std::isfinite(l.radius) && l.radius > 0 && std::isfinite(l.normal.x) && std::isfinite(l.normal.y) &&
           std::isfinite(l.normal.z) && l.normal.length() > 0.5 && std::isfinite(l.start) && std::isfinite(l.end);
}

// arcs must have the value that writeLines was given for the same list, because circles are filed
// without their two angles and a mismatch would shift all later reads.
Tsrn::ErrorStatus readLines(TsDbDwgFiler* filer, std::vector<TsFwThreadDisplay::Isoline>& lines, bool arcs)
{
    lines.clear();
    std::int32_t n = 0;
    filer->readInt32(&n);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    if (n < 0 || n > kMaxFiledLines)
        return Tsrn::eInvalidInput;
    for (std::int32_t i = 0; i < n; ++i) {
        TsFwThreadDisplay::Isoline l;
        // The flag is not filed; it follows from which of the two lists is being read.
        l.full = !arcs;
        filer->readPoint3d(&l.centre);
        filer->readDouble(&l.radius);
        filer->readVector3d(&l.normal);
        if (arcs) {
            filer->readDouble(&l.start);
            filer->readDouble(&l.end);
        }
        // Tested for each line, so that a filer that has run out ends the loop instead of running
        // on to n.
        if (filer->filerStatus() != Tsrn::eOk)
            return filer->filerStatus();
        // A damaged line is dropped; the next rebuild from the face replaces the set.
        if (finiteLine(l))
            lines.push_back(l);
    }
    return Tsrn::eOk;
}

void writeLines(TsDbDwgFiler* filer, const std::vector<TsFwThreadDisplay::Isoline>& lines, bool arcs)
{
    filer->writeInt32(static_cast<std::int32_t>(lines.size()));
    for (const auto& l : lines) {
        filer->writePoint3d(l.centre);
        filer->writeDouble(l.radius);
        filer->writeVector3d(l.normal);
        if (arcs) {
            filer->writeDouble(l.start);
            filer->writeDouble(l.end);
        }
    }
}

// A variable that cannot be read, or has another type, counts as off.
bool silhouettesShown()
{
    resbuf rb{};
    return tsedGetVar("DISPSILH", &rb) == TSRT_NORM && rb.restype == TSRT_SHORT && rb.resval.rint == 1;
}
} // namespace

// The display starts out of date but without a face, so it draws nothing until setThreadData
// supplies one. The colour stays 0 when the feature does not open as a construction feature.
TsFwThreadDisplay::TsFwThreadDisplay(const DbRef__TsFwFeature& feature, const TsFwFeatureId& id, bool external,
                                     int faceIndex)
    : TsFwFeatureDisplay(feature, 1), mModified(true), mExternal(external), mFaceIndex(faceIndex), mFeatureId(id)
{
    DbRef<TsFwConstructionFeat> f(feature.id(), TsDb::kForRead);
    if (f.isOpen())
        mColour = f->getFeatureColor();
}

TsFwThreadDisplay::TsFwThreadDisplay(const TsFwThreadDisplay& other) : TsFwFeatureDisplay(other) { copyData(other); }

TsFwThreadDisplay& TsFwThreadDisplay::operator=(const TsFwThreadDisplay& other)
{
    if (this != &other)
        copyData(other);
    return *this;
}

TsFwThreadDisplay::~TsFwThreadDisplay()
{
    mModified = false;
    mFace = nullptr;
}

// The face pointer is not carried over, so a copy keeps the lines but cannot rebuild them until it
// gets a face of its own. copyFrom sets the pointer again after this call.
void TsFwThreadDisplay::copyData(const TsFwThreadDisplay& other)
{
    mModified = other.mModified;
    mExternal = other.mExternal;
    mIsolineCount = other.mIsolineCount;
    mColour = other.mColour;
    mScale = other.mScale;
    mFace = nullptr;
    mFeatureId = other.mFeatureId;
    mFaceIndex = other.mFaceIndex;
    mCircles = other.mCircles;
    mArcs = other.mArcs;
}

// Only stores the input; the kernel work waits for makeDisplay. With a null face the earlier lines
// stay and mExternal keeps its value, as there is no surface to ask.
void TsFwThreadDisplay::setThreadData(FACE* face, int isolineCount, bool visible, int colour)
{
    assertWriteEnabled();
    mFace = face;
    mIsolineCount = isolineCount < 0 ? 0 : isolineCount;
    mColour = colour;
    if (face != nullptr)
        mExternal = FwHole::isOutwardConicalFace(face);
    setVisibility(visible ? TsDb::kVisible : TsDb::kInvisible);
    mModified = true;
    mDisplayed = true;
}

void TsFwThreadDisplay::setFeatureId(const TsFwFeatureId& id)
{
    assertWriteEnabled();
    mFeatureId = id;
}

void TsFwThreadDisplay::setModified(bool on)
{
    assertWriteEnabled();
    mModified = on;
}

// The output is emptied first, so a failure leaves no lines of an earlier call behind.
bool TsFwThreadDisplay::faceIsolines(FACE* face, int count, const TsFwPart* part, std::vector<Isoline>& out)
{
    out.clear();
    std::vector<gkr_isoline> lines;
    if (face == nullptr || !api_face_nu_nv_isolines(face, 0, count, nullptr, lines).ok())
        return false;
    for (gkr_isoline& l : lines) {
        // Must come before the centre, normal and major axis are read, so that all three come from
        // the converted curve.
        if (part != nullptr)
            part->mirrorConvert(l.curve);
        const double s = l.range.start_pt();
        const double e = l.range.end_pt();
        Isoline line;
        line.centre = point(l.curve.centre);
        line.normal = vec3(l.curve.normal).normal();
        line.radius = l.curve.major_axis.len();
        // A range of no length and one of a whole turn both mean a circle: for 0 to 2 pi, s + 2 pi
        // - e is 0.
        line.full = std::fabs(e - s) < resabs || std::fabs(s + 2 * M_PI - e) < resabs;
        if (!line.full) {
            // The kernel measures from the curve's major axis, the host from the normal's
            // reference direction: add the angle between the two.
            const TsGeVector3d ref = line.normal.perpVector().normal();
            const TsGeVector3d major = vec3(l.curve.major_axis).normal();
            // Rounding can push the product of two unit vectors just past 1, where acos gives no
            // number, hence the clamp.
            double offset = std::acos(std::clamp(ref.dotProduct(major), -1.0, 1.0));
            // acos gives 0 to pi without a side, and the cross product supplies the sign. With
            // reference X and normal Z, a major axis along Y gives +pi/2, so a range of 0 to 1
            // becomes pi/2 to pi/2 + 1; a major axis along -Y gives -pi/2.
            if (ref.crossProduct(major).dotProduct(line.normal) < 0)
                offset = -offset;
            line.start = offset + s;
            line.end = offset + e;
        }
        out.push_back(line);
    }
    return true;
}

// True also covers the cases with nothing to rebuild or with a face that has gone; the lines made
// earlier are then kept. mModified is cleared only at the very end, so a kernel failure is tried
// again at the next call.
bool TsFwThreadDisplay::makeDisplay() const
{
    if (!mModified || mFace == nullptr)
        return true;
    FwObjectRead<TsFwFeature> f(feature().id());
    FwObjectRead<TsFwPart> part(f ? f->partId() : TsDbObjectId());
    // The face is the live body's only until the part computes again: one the body no
    // longer holds is never read (the next display pass gives the new face).
    ENTITY_LIST faces;
    if (part && part->getBody() != nullptr)
        api_get_faces(part->getBody(), faces);
    bool live = false;
    for (int i = 0; i < faces.count() && !live; ++i)
        live = faces[i] == mFace;
    if (!live) {
        mFace = nullptr;
        return true;
    }
    std::vector<Isoline> lines;
    // A count of 0 skips the kernel and empties both lists below. The new lines go to a local list
    // first, so that a failure leaves the old ones whole.
    if (mIsolineCount > 0 && !faceIsolines(mFace, mIsolineCount, part.get(), lines))
        return false;
    mCircles.clear();
    mArcs.clear();
    for (const Isoline& l : lines)
        (l.full ? mCircles : mArcs).push_back(l);
    mModified = false;
    return true;
}

// The two flags work as an exclusive or: external in wireframe gives 0.98 and external shaded
// 1.02, internal in wireframe 1.02 and internal shaded 0.98.
double TsFwThreadDisplay::drawScale(bool external, bool shadedOrSilhouette)
{
    return external != shadedOrSilhouette ? kInside : kOutside;
}

// When the rebuild fails, nothing is drawn, not even the earlier lines.
bool TsFwThreadDisplay::worldDraw(TsGiWorldDraw* wd) const
{
    if (visibility() != TsDb::kVisible || wd->regenAbort() || !makeDisplay())
        return true;
    const int regen = static_cast<int>(wd->regenType());
    // Worked out at every draw, because the display mode can change while the lines stay the same.
    // The stored radii remain those of the surface; the factor is applied only in the calls below.
    mScale = drawScale(mExternal, regen == 3 || regen == 4 || silhouettesShown());
    wd->subEntityTraits().setColor(static_cast<std::uint16_t>(mColour & 0xffff));
    for (const Isoline& c : mCircles)
        wd->geometry().circle(c.centre, c.radius * mScale, c.normal);
    for (const Isoline& a : mArcs) {
        // This must be the same reference direction that faceIsolines measured from, or the arcs
        // would turn about their axis. With normal Z and reference X, side is Y, so a start angle
        // of pi/2 begins the arc on Y.
        const TsGeVector3d ref = a.normal.perpVector().normal();
        const TsGeVector3d side = a.normal.crossProduct(ref).normal();
        const TsGeVector3d start = ref * std::cos(a.start) + side * std::sin(a.start);
        wd->geometry().circularArc(a.centre, a.radius * mScale, a.normal, start, a.end - a.start);
    }
    return true;
}

Tsrn::ErrorStatus TsFwThreadDisplay::copyFrom(const TsRxObject* other)
{
    const auto* o = TsFwThreadDisplay::cast(other);
    if (o == nullptr)
        return Tsrn::eNotApplicable;
    if (const Tsrn::ErrorStatus es = TsFwFeatureDisplay::copyFrom(other); es != Tsrn::eOk)
        return es;
    copyData(*o);
    // Has to follow copyData, which clears the pointer. Unlike the copy constructor, this keeps
    // the source's face.
    mFace = o->mFace;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsFwThreadDisplay::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (const Tsrn::ErrorStatus es = TsFwFeatureDisplay::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    if (!filesData(filer))
        return filer->filerStatus();
    // Lines not yet drawn are made now, so that the drawing keeps them when reopened
    // without the face.
    if (filer->filerType() == TsDb::kFileFiler)
        makeDisplay();
    // From here on the order and types must match dwgInFields. The flag is written after the
    // rebuild above, so it tells whether the lines that follow are up to date.
    filer->writeBool(mModified);
    filer->writeBool(mExternal);
    filer->writeInt32(mColour);
    filer->writeInt32(mIsolineCount);
    filer->writeDouble(mScale);
    writeLines(filer, mCircles, false);
    writeLines(filer, mArcs, true);
    mFeatureId.dwgOutFields(filer, 0);
    filer->writeInt32(mFaceIndex);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwThreadDisplay::dwgInFields(TsDbDwgFiler* filer)
{
    if (const Tsrn::ErrorStatus es = TsFwFeatureDisplay::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    if (!filesData(filer))
        return filer->filerStatus();
    const bool undo = filer->filerType() == TsDb::kUndoFiler;
    TsDbDatabase* db = filer->database() != nullptr ? filer->database() : database();
    // An undo record is read with the version of the running program, a drawing with the version
    // stored for its database.
    const TsFwVersion version = undo ? TsFwAppl::getImageVersion() : TsFwAppl::getDatabaseVersion(db);
    std::int32_t colour = 0, count = 0;
    filer->readBool(&mModified);
    filer->readBool(&mExternal);
    filer->readInt32(&colour);
    filer->readInt32(&count);
    filer->readDouble(&mScale);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mColour = colour;
    mIsolineCount = count < 0 ? 0 : count;
    if (!std::isfinite(mScale))
        mScale = 1.0;
    if (const Tsrn::ErrorStatus es = readLines(filer, mCircles, false); es != Tsrn::eOk)
        return es;
    if (const Tsrn::ErrorStatus es = readLines(filer, mArcs, true); es != Tsrn::eOk)
        return es;
    if (const Tsrn::ErrorStatus es = mFeatureId.dwgInFields(filer, version, 0); es != Tsrn::eOk)
        return es;
    std::int32_t index = 0;
    // Undo records carry the index whatever the version; for older drawings it stays 0.
    if (undo || !(version < kFaceIndexFrom))
        filer->readInt32(&index);
    mFaceIndex = index;
    // A pointer cannot be filed. The lines just read are drawn as they are until setThreadData
    // gives a face again.
    mFace = nullptr;
    return filer->filerStatus();
}

// The thread lines have no DXF form; reading and writing both refuse.
Tsrn::ErrorStatus TsFwThreadDisplay::dxfInFields(TsDbDxfFiler* filer)
{
    (void)filer;
    return Tsrn::eNotApplicable;
}

Tsrn::ErrorStatus TsFwThreadDisplay::dxfOutFields(TsDbDxfFiler* filer) const
{
    (void)filer;
    return Tsrn::eNotApplicable;
}

Tsrn::ErrorStatus TsFwThreadDisplay::transformBy(const TsGeMatrix3d&) { return Tsrn::eOk; }

void TsFwThreadDisplay::list() const
{
    TsFwFeatureDisplay::list();
    // Brings the lines up to date first, so that the counts printed are those of the current face
    // where it can be read.
    makeDisplay();
    tsutPrintf("\n  Thread lines: %d circles, %d arcs (%s)", static_cast<int>(mCircles.size()),
               static_cast<int>(mArcs.size()), mExternal ? "external" : "internal");
}
