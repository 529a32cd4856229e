#pragma once
// The instance schedule a pattern feature owns: names every instance by a
// 32-bit id, walks the ids in a fixed order with the suppressed ones skipped,
// and gives each id a rigid transform of the model. It is a value inside the
// pattern's record, not a database object; the kinds (rectangular, polar,
// axial) keep their numbers in parameters of the part connected to the pattern.
#include "app/FwRxClass.h"
#include "depmgr/FwStatus.h"

#include <tsdb/TsDbObject.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsme/DbRef.h>
#include <tsme/Int32TsMeValSet.h>
#include <tsme/TsMeDBString.h>
#include <tsme/TsMeInstanceSchedule.h>

#include <cstdint>
#include <memory>
#include <string>

class DGrNodeResolveDb;
class TsDbDatabase;
class TsDbDwgFiler;
class TsFwFeature;
class TsFwInstanceScheduleTraits;
class TsFwParam;
class TsFwPatternFeat;
class TsFwPatternTraits;
class TsMeAuditContext;
class TsMeWriteAccess;

class TsFwInstanceSchedule : public TsMeInstanceSchedule {
    FW_DECLARE_MEMBERS(TsFwInstanceSchedule);

    // Ids pack a row and a column in 16 bits each; no count may exceed it.
    static constexpr int kMaxCount = 65535;
    // The engine library's failure of a replication (a null source, a required
    // object that cannot be opened).
    static constexpr int kReplicateFailed = 15;

    TsFwInstanceSchedule() = default;
    TsFwInstanceSchedule(const TsFwInstanceSchedule&) = default;
    TsFwInstanceSchedule& operator=(const TsFwInstanceSchedule&) = default;
    ~TsFwInstanceSchedule() override = default;

    // The host's copy is a fresh object of the kind: its contents come from
    // replicateNode.
    Tsrn::ErrorStatus copyFrom(const TsRxObject*) override { return Tsrn::eOk; }

    // The walk of TsMeInstanceSchedule, per kind.
    int numberOfInstances(bool includeSuppressed) const override = 0;
    std::uint32_t firstInstId(bool includeSuppressed) const override = 0;
    std::uint32_t lastInstId(bool includeSuppressed) const override = 0;
    std::uint32_t nextInstId(std::uint32_t id, bool includeSuppressed) const override = 0;
    // The transform that places instance id. A parameter, direction or axis that
    // cannot be had fails with its status and leaves xform as it was.
    virtual Fw::Status getInstTransform(std::uint32_t id, TsGeMatrix3d& xform) const = 0;
    bool isInstSuppressed(std::uint32_t id) const override { return mSuppressed.contains(std::int32_t(id)); }
    // The objects the schedule refers to; the base refers to none.
    virtual void scanRefs(DbRefTsMeValSet<TsDbObject>& set) const;
    virtual Tsrn::ErrorStatus setScaleFlag() = 0;
    virtual TsRxClass* instSchedClassDesc() const = 0;
    // New default traits of the schedule's kind bound to the pattern traits
    // (null allowed); null while the kind's traits are not built.
    virtual TsFwInstanceScheduleTraits* createDefaultTraits(TsFwPatternTraits* patternTraits) const = 0;
    // Copies flags and suppressed ids into the traits; 0.
    virtual Fw::Status getTraits(TsFwInstanceScheduleTraits& traits, int flag) const;
    // Takes over the pattern traits' schedule traits (suppressed ids; kinds their
    // settings, connecting them to the pattern feature).
    virtual Fw::Status applyTraits(TsFwPatternTraits* patternTraits, bool flag);
    bool hasSuppressedInstances() const { return !mSuppressed.isEmpty(); }
    // Sketches the schedule consumes; the base consumes none; 0.
    virtual Fw::Status getConsumedSketch(DbRefTsMeValArray<TsFwFeature>& sketches) const;
    // The kind of an existing pattern never changes: always 5000.
    virtual Fw::Status unInstall(const DbRef<TsFwPatternFeat>& feature);
    // The base record (flags, suppressed ids) for file and undo filers; kinds
    // append theirs.
    virtual Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, TsDbDatabase* db);
    virtual Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer, TsDbDatabase* db) const;
    // Fills a clone from the schedule it was cloned from: flags and suppressed ids
    // (kinds their references, mapped into the copied graph). 15 for a null source.
    virtual int replicateNode(DGrNodeResolveDb* resolver, const TsFwInstanceSchedule* source);
    virtual TsMeDBString userName() const = 0;
    virtual const char* uiName() const = 0;
    virtual unsigned long customFilter() const = 0;
    // Prints the counts on the command line; nothing when they cannot be had.
    virtual void list() const = 0;
    // The audit of the schedule inside its pattern's (counts found and fixed on
    // the context); 1. The base finds nothing.
    virtual int audit(TsMeAuditContext& context) { return 1; }
    // Whether every parameter gives its value: the status of the first that
    // cannot (5000 for a missing one). The base has none.
    virtual Fw::Status checkParameters() const { return Fw::eOk; }

    void setFlagBitOn(std::uint32_t bits)
    {
        if (!isFlagBitOn(bits))
            mFlags |= bits;
    }
    void setFlagBitOff(std::uint32_t bits)
    {
        if (isFlagBitOn(bits))
            mFlags &= ~bits;
    }
    bool isFlagBitOn(std::uint32_t bits) const { return (mFlags & bits) != 0; }
    std::uint32_t bitFlags() const { return mFlags; }
    const Int32TsMeValSet& suppressedIds() const { return mSuppressed; }
    // Takes over the suppressed ids of schedule traits (the base part of applyTraits).
    void takeSuppressedIds(const TsFwInstanceScheduleTraits& traits);
    // What every kind's applyTraits starts with: the kind's schedule traits (null
    // when the pattern traits hold none of the kind) give their suppressed ids, and
    // the pattern feature is opened for write through `access`. The pattern; null
    // when the traits or the pattern are missing.
    TsFwPatternFeat* beginApplyTraits(TsFwPatternTraits* patternTraits, const TsFwInstanceScheduleTraits* traits,
                                      std::unique_ptr<TsMeWriteAccess>& access);

    // The count a parameter's value gives: its integer part. A value that is not
    // a number, negative or above kMaxCount gives 5000, and refusal (when given)
    // names the value and the limit.
    static Fw::Status countOf(double value, int& count, std::string* refusal = nullptr);
    // The value of a parameter: its status when it cannot give one, 5000 for a
    // missing parameter or a value that is not finite.
    static Fw::Status valueOf(const DbRef<TsFwParam>& param, double& value);
    // The value of an expression of the active part's parameters (the texts of
    // schedule traits and of the commands' answers); 5000 when it does not
    // evaluate or is not finite.
    static Fw::Status evaluateText(const std::string& text, double& value);

protected:
    // Removes every suppressed id below first or above last (unsigned); 0.
    virtual Fw::Status removeInvalidInstIds(std::uint32_t first, std::uint32_t last);
    // Walk helpers over the ids 1..count for the one-dimensional kinds.
    std::uint32_t firstInRange(std::uint32_t from, std::uint32_t to, bool includeSuppressed) const;
    std::uint32_t lastInRange(std::uint32_t from, std::uint32_t to, bool includeSuppressed) const;
    Int32TsMeValSet& rSuppressedIds() { return mSuppressed; }
    // The counterpart of a source's reference in the copied graph: true, and a
    // null reference, for a null optional source; false when a counterpart is
    // wanted and cannot be had.
    template <class T>
    static bool mapRef(DGrNodeResolveDb* resolver, const DbRef<T>& source, DbRef<T>& out, bool required)
    {
        if (source.isNull()) {
            out = DbRef<T>();
            return !required;
        }
        out.setId(mappedId(resolver, source.id()));
        return !out.isNull();
    }
    static TsDbObjectId mappedId(DGrNodeResolveDb* resolver, const TsDbObjectId& id);

private:
    std::uint32_t mFlags = 0;
    Int32TsMeValSet mSuppressed{16};
};
