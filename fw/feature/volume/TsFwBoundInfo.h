#pragma once
// Where a trimmed volume ends: on a work plane (TsFwToPlaneAsBdInfo) or on a
// face of the part, possibly extended (TsFwToFaceAsBdInfo). Traits carry bound
// infos while the user picks a termination; the computation object of a
// feature owns them, installs them into the feature's dependencies, files and
// replicates them. Never created by itself.
#include "depmgr/FwStatus.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DbRef.h>

#include <cstdint>

class DGrNodeResolveDb;
class FACE;
class TsFwDatumPlane;
class TsFwPart;
class TsFwVersion;
class TsFwVolFeatWithTrim;
class TsFwXsectId;

using TsDbObjectTsMeDbRefSet = DbRefTsMeValSet<TsDbObject>;

class TsFwBoundInfo {
public:
    static constexpr std::uint8_t kOnLogical = 0x02;
    static constexpr std::uint8_t kReUsed = 0x04;

    virtual ~TsFwBoundInfo();
    virtual Fw::Status installInFeat(DbRef<TsFwVolFeatWithTrim>& feature) = 0;
    virtual Fw::Status unInstallInFeat(DbRef<TsFwVolFeatWithTrim>& feature) = 0;
    // Files nothing of its own; the filer's status.
    virtual Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version);
    virtual Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const;
    virtual void scanRefs(TsDbObjectTsMeDbRefSet& set) const;
    // Copies the source's flags; 0.
    virtual Fw::Status replicateNode(DGrNodeResolveDb* resolveDb, const TsFwBoundInfo* source, int flag);
    virtual Fw::Status convertBREPEntities(const DbRef<TsFwPart>& part, int toLogical) = 0;
    virtual Fw::Status getAsDPlane(DbRef<TsFwDatumPlane>& plane) const;
    virtual Fw::Status getAsFace(FACE*& face) const;
    virtual int isAdp() const { return 0; }
    virtual int isAface() const { return 0; }
    virtual int isEqualTo(const TsFwBoundInfo& other) const = 0;
    virtual int isEmpty() const = 0;

    // Copies nothing; 0.
    Fw::Status copyFields(TsFwBoundInfo*) { return Fw::Status(0); }

    // Factories; 6 and null when no object can be made.
    static Fw::Status make(const DbRef<TsFwDatumPlane>& plane, TsFwBoundInfo*& out);
    static Fw::Status make(const FACE& face, int logical, TsFwBoundInfo*& out);
    static Fw::Status make(const DbRef<TsFwXsectId>& xsect, TsFwBoundInfo*& out);
    // A copy of the source's own class; for a bound of neither kind nothing is
    // made: 6 when `out` is null, else 0 with `out` untouched.
    static Fw::Status make(const TsFwBoundInfo& source, TsFwBoundInfo*& out);

    int isOnLogical() const { return (mFlags & kOnLogical) != 0; }
    void setToLogical() { mFlags |= kOnLogical; }
    void setToPhysical() { mFlags &= static_cast<std::uint8_t>(~kOnLogical); }
    int isReUsed() const { return (mFlags & kReUsed) != 0; }
    void setToReUsed() { mFlags |= kReUsed; }
    void unsetToReUsed() { mFlags &= static_cast<std::uint8_t>(~kReUsed); }
    std::uint8_t flags() const { return mFlags; }

protected:
    TsFwBoundInfo() = default;
    TsFwBoundInfo(const TsFwBoundInfo&) = default;
    TsFwBoundInfo& operator=(const TsFwBoundInfo&) = default;
    // File and undo filers carry the fields; others nothing.
    static bool files(const TsDbDwgFiler* filer);

    std::uint8_t mFlags = 0;
};
