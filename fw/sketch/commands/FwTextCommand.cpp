/*
 * Asks for a text, a font, two baseline points and a height, and turns them into a text profile of
 * the active part lying in the world XY plane. The handler opens a command bracket and gathers the
 * answers; makeTextProfile then adds a datum plane, the profile on it and the profile's box
 * sketch. A failure part way leaves the features already added in place, so the handler aborts the
 * bracket on it.
 */
#include "sketch/commands/FwTextCommand.h"

#include "app/FwCommandBracket.h"
#include "app/FwCommandHandlers.h"
#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "part/TsFwPart.h"
#include "profile/KlvxTextProfile.h"
#include "feature/FwAddFeature.h"

#include <tsdb/TsDbDatabase.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
constexpr Fw::Status kNoActivePart = static_cast<Fw::Status>(5033);


bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
} // namespace

Fw::Status makeTextProfile(const std::string& text, const std::string& face, const TsGePoint3d& p0,
                           const TsGePoint3d& p1, double height, TsDbObjectId* made)
{
    if (made != nullptr)
        *made = TsDbObjectId();
    TsDbDatabase* db = tsrnCurrentDatabase();
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
    if (db == nullptr || appl.open(TsDb::kForRead) != Tsrn::eOk || appl->activePart().isNull())
        return kNoActivePart;
    const DbRef<TsFwPart> part = appl->activePart();
    const DbRef<TsFwDepMgr> mgr = appl->depMgr();
    appl.release();
    // The box lies in the drawing's XY plane, to the left of the baseline.
    const TsGePoint3d a(p0.x, p0.y, 0), b(p1.x, p1.y, 0);
    const double base = a.distanceTo(b);
    // The negated comparisons also reject a NaN, which a plain <= would let through. The face must
    // be shorter than LF_FACESIZE so that a terminating zero still fits in lfFaceName.
    if (text.empty() || !finite(p0) || !finite(p1) || !(base > 1e-9) || !std::isfinite(height) || !(height > 1e-9) ||
        face.size() >= LF_FACESIZE)
        return Fw::eGenericError;
    // The baseline turned a quarter counterclockwise and scaled to the height: from (0,0) to (4,0)
    // with height 2 it is (0,4) * 2/4 = (0,2), which gives the corners (0,0), (4,0), (4,2), (0,2).
    const TsGeVector3d up = TsGeVector3d(-(b.y - a.y), b.x - a.x, 0) * (height / base);
    const TsGePoint3d corners[4] = {a, b, b + up, a + up};

    auto* plane = new TsFwDatumOrientedPlane(DbRef__TsFwPart(part.id()), TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
    plane->setTransform(TsGeMatrix3d());
    const TsDbObjectId planeId = addFeature(db, mgr, plane);
    if (planeId.isNull())
        return Fw::eGenericError;
    // The profile needs the plane's id, hence the order; its constraint group stays null until
    // initConstraintGroup sets one.
    const TsDbObjectId id = addFeature(
        db, mgr, new KlvxTextProfile(DbRef__TsFwPart(part.id()), planeId, DbRef<TsFwConstraintGroup>()));
    if (id.isNull())
        return Fw::eGenericError;
    DbRef<KlvxTextProfile> profile(id, TsDb::kForWrite);
    if (!profile.isOpen())
        return Fw::eGenericError;
    LOGFONTA font;
    std::memset(&font, 0, sizeof font);
    font.lfWeight = FW_NORMAL;
    // No terminator is copied; the memset above supplies it.
    std::memcpy(font.lfFaceName, face.c_str(), face.size());
    profile->setText(text);
    profile->setFont(font);
    // A text that gives no outline (blanks, characters the font lacks) makes nothing.
    if (!profile->hasOutline())
        return Fw::eGenericError;
    // Corner order matters: 0 to 1 is the baseline and 0 to 3 the side that gets the height
    // dimension.
    Fw::Status st = profile->initConstraintGroup(corners);
    if (st == Fw::eOk)
        st = profile->adjustBoundingRectangle();
    if (st == Fw::eOk && made != nullptr)
        *made = id;
    return st;
}

int onTextProfileTDS()
{
    if (!FwCommandBracket::begin())
        return 0;
    char text[512] = {}, face[128] = {};
    double p0[3] = {0, 0, 0}, p1[3] = {0, 0, 0}, height = 0;
    if (tsedGetStringB(1, "\nText: ", text, sizeof text) != TSRT_NORM || text[0] == '\0') {
        tsutPrintf("\nNo text: nothing is made.");
        FwCommandBracket::abort();
        return 0;
    }
    // The first prompt that is not answered normally ends the chain, so later ones are not shown.
    if (tsedGetStringB(1, "\nFont <Arial>: ", face, sizeof face) != TSRT_NORM ||
        tsedGetPoint(nullptr, "\nStart of the baseline: ", p0) != TSRT_NORM ||
        tsedGetPoint(p0, "\nEnd of the baseline: ", p1) != TSRT_NORM ||
        tsedGetDist(p0, "\nHeight: ", &height) != TSRT_NORM) {
        FwCommandBracket::abort();
        return 0;
    }
    // An empty answer takes the default the prompt shows.
    const std::string faceName = face[0] != '\0' ? face : "Arial";
    const Fw::Status st = makeTextProfile(text, faceName, TsGePoint3d(p0[0], p0[1], p0[2]),
                                          TsGePoint3d(p1[0], p1[1], p1[2]), height);
    if (st == kNoActivePart) {
        tsutPrintf("\nNo active part: make or activate a part first.");
    } else if (st != Fw::eOk) {
        tsutPrintf("\nThe text gives no profile (an empty outline, a baseline or height of no length).");
    } else if (updateAllOrUndoCommand()) {
        tsutPrintf("\nText profile made.");
        FwCommandBracket::end();
        return 0;
    } else {
        return 0;
    }
    FwCommandBracket::abort();
    return 0;
}
