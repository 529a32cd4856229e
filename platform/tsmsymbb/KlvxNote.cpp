/*
 * Adds an attach kind, a leader and a hook vector to the multi-line text entity and carries them
 * through editing, transforming, listing and filing. The leader and hook setters check their input
 * before they ask for write access, so a refused value changes nothing. dwgOutFields and
 * dwgInFields must keep the same order of fields, after those of the base class.
 */
#include "KlvxNote.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbListOutput.h>

#include <cmath>

TSRX_DXF_DEFINE_MEMBERS(KlvxNote, TsDbMText, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "KLVXNOTE", "TSMSYMBB");

namespace {

// A record may claim any count: more vertices than this is damage.
constexpr std::uint32_t kMaxLeaderPoints = 1000;

bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

} // namespace

Tsrn::ErrorStatus KlvxNote::setAttachKind(int kind)
{
    assertWriteEnabled();
    mAttachKind = kind;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus KlvxNote::setLeader(const std::vector<TsGePoint3d>& points)
{
    // The upper limit is the one dwgInFields applies, so a leader accepted here can also be read
    // back.
    if (points.size() < 2 || points.size() > kMaxLeaderPoints)
        return Tsrn::eInvalidInput;
    for (const TsGePoint3d& p : points)
        if (!finite(p))
            return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mLeader = points;
    return Tsrn::eOk;
}

void KlvxNote::removeLeader()
{
    assertWriteEnabled();
    mLeader.clear();
    // The hook is the end of the leader, so it goes back to its default along with the vertices.
    mHook = TsGeVector3d();
}

Tsrn::ErrorStatus KlvxNote::setHookVector(const TsGeVector3d& v)
{
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mHook = v;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus KlvxNote::scaleBy(double factor)
{
    if (!std::isfinite(factor) || factor <= 0.0)
        return Tsrn::eInvalidInput;
    // Only the text height changes: a height of 2.5 scaled by 2 becomes 5, while leader and hook
    // keep their size.
    return setTextHeight(textHeight() * factor);
}

Tsrn::ErrorStatus KlvxNote::transformBy(const TsGeMatrix3d& xform)
{
    // The base goes first: if it refuses, the leader and hook stay where they are and do not part
    // from the text.
    const Tsrn::ErrorStatus es = TsDbMText::transformBy(xform);
    if (es != Tsrn::eOk)
        return es;
    for (TsGePoint3d& p : mLeader)
        p.transformBy(xform);
    mHook = xform * mHook;
    return Tsrn::eOk;
}

void KlvxNote::list() const
{
    TsDbMText::list();
    std::string out = "             Attach kind: " + std::to_string(mAttachKind) + "\n";
    for (const TsGePoint3d& p : mLeader)
        out += "           Leader vertex: " + formatPoint(p) + "\n";
    tsdbListPrint(out);
}

Tsrn::ErrorStatus KlvxNote::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsDbMText::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeInt32(mAttachKind);
    // The count precedes the points because the reader needs it to know how many follow.
    filer->writeUInt32(static_cast<std::uint32_t>(mLeader.size()));
    for (const TsGePoint3d& p : mLeader)
        filer->writePoint3d(p);
    filer->writeVector3d(mHook);
    return filer->filerStatus();
}

Tsrn::ErrorStatus KlvxNote::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsDbMText::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // The note's own fields are read into locals and assigned only after the last status check, so
    // a failed read leaves kind, leader and hook as they were.
    std::int32_t kind = 1;
    std::uint32_t count = 0;
    filer->readInt32(&kind);
    filer->readUInt32(&count);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // Must come before the vector is sized, or a damaged count could ask for billions of points.
    if (count > kMaxLeaderPoints)
        return Tsrn::eInvalidInput;
    std::vector<TsGePoint3d> leader(count);
    for (TsGePoint3d& p : leader)
        filer->readPoint3d(&p);
    TsGeVector3d hook;
    filer->readVector3d(&hook);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mAttachKind = kind;
    mLeader = std::move(leader);
    mHook = hook;
    return Tsrn::eOk;
}
