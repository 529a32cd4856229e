#pragma once
// Instances in rows and columns in the plane of a sketch plane. Instance
// (row, column) is moved, without turning, by (row - 1) row steps along the
// column direction plus (column - 1) column steps along the row direction; the
// row direction is the plane's X axis, the column direction comes from a column
// angle, a work axis or a straight model edge. Ids are (row << 16) | column.
#include "feature/pattern/TsFwInstanceSchedule.h"

#include <tsge/TsGeVector3d.h>

class TsFwDatumAxis;
class TsFwDatumOrientedPlane;
class TsFwOrientedStraightRefId;
class TsFwPatternFeat;
class TsFwRectangularInstSchedTraits;
class TsMeAuditContext;

class TsFwRectangularInstSched : public TsFwInstanceSchedule {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwRectangularInstSched);

    static constexpr std::uint32_t kColumnReversed = 0x2;
    static constexpr std::uint32_t kRowReversed = 0x4;
    static constexpr std::uint32_t kRowSpacingTotal = 0x8;
    static constexpr std::uint32_t kColumnSpacingTotal = 0x10;
    static constexpr std::uint32_t kColumnFromAxis = 0x20;
    static constexpr std::uint32_t kColumnFromEdge = 0x40;
    static constexpr std::uint32_t kColumnFromAngle = 0x80;
    static constexpr std::uint32_t kNewColumnEdge = 0x100;
    // Drawings older than 5.0.0.12 keep the column direction as its line gives it.
    static constexpr std::uint32_t kLegacyColumnSide = 0x200;

    TsFwRectangularInstSched() = default;
    TsFwRectangularInstSched(const TsFwRectangularInstSched&) = default;
    TsFwRectangularInstSched& operator=(const TsFwRectangularInstSched&) = default;
    ~TsFwRectangularInstSched() override = default;

    static void constructInstanceId(std::uint32_t& id, std::uint16_t row, std::uint16_t column)
    {
        id = makeInstId(row, column);
    }
    static void extractRowAndColumnIds(std::uint32_t id, std::uint16_t& row, std::uint16_t& column)
    {
        row = highHalf(id);
        column = lowHalf(id);
    }

    // Counts (integer parts) and steps from the four parameters; a spacing that
    // is the total is divided among the gaps. A parameter that cannot give its
    // value fails with its status; a count outside 0..kMaxCount, a spacing that
    // is not finite, or a step of 0 between several instances fails with 5000.
    Fw::Status evaluateParameters(int& rows, int& columns, double& rowStep, double& columnStep) const;
    Fw::Status checkParameters() const override;

    // The references the schedule works from (set up by the pattern's creation;
    // each an input of the pattern feature).
    void setParameters(const DbRef<TsFwParam>& rows, const DbRef<TsFwParam>& columns,
                       const DbRef<TsFwParam>& rowSpacing, const DbRef<TsFwParam>& columnSpacing);
    void setSketchPlane(const DbRef<TsFwDatumOrientedPlane>& plane) { mSketchPlane = plane; }
    // One column-direction source at a time: each clears the others' references and bits.
    void setColumnAngle(const DbRef<TsFwParam>& angle);
    void setColumnAxis(const DbRef<TsFwDatumAxis>& axis);
    void setColumnEdgeId(const DbRef<TsFwOrientedStraightRefId>& edgeId);
    const DbRef<TsFwParam>& rRows() const { return mRows; }
    const DbRef<TsFwParam>& rColumns() const { return mColumns; }
    const DbRef<TsFwParam>& rRowSpacing() const { return mRowSpacing; }
    const DbRef<TsFwParam>& rColumnSpacing() const { return mColumnSpacing; }
    const DbRef<TsFwParam>& rColumnAngle() const { return mColumnAngle; }
    const DbRef<TsFwDatumAxis>& rColumnAxis() const { return mColumnAxis; }
    const DbRef<TsFwOrientedStraightRefId>& rColumnEdgeId() const { return mColumnEdgeId; }
    const DbRef<TsFwDatumOrientedPlane>& rSketchPlane() const { return mSketchPlane; }

    int numberOfInstances(bool includeSuppressed) const override;
    std::uint32_t firstInstId(bool includeSuppressed) const override;
    std::uint32_t lastInstId(bool includeSuppressed) const override;
    std::uint32_t nextInstId(std::uint32_t id, bool includeSuppressed) const override;
    // 5000 as well for an id outside the rows and columns.
    Fw::Status getInstTransform(std::uint32_t id, TsGeMatrix3d& xform) const override;
    void scanRefs(DbRefTsMeValSet<TsDbObject>& set) const override;
    Tsrn::ErrorStatus setScaleFlag() override;
    TsRxClass* instSchedClassDesc() const override { return desc(); }
    TsFwInstanceScheduleTraits* createDefaultTraits(TsFwPatternTraits* patternTraits) const override;
    // 5000 unless the traits are exactly rectangular ones.
    Fw::Status getTraits(TsFwInstanceScheduleTraits& traits, int flag) const override;
    // Counts and spacings through the pattern's parameters, the sketch plane and
    // the column source as inputs of the pattern; the first failing step's
    // status (a column source that fails is answered after the flags are taken).
    Fw::Status applyTraits(TsFwPatternTraits* patternTraits, bool flag) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, TsDbDatabase* db) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer, TsDbDatabase* db) const override;
    int replicateNode(DGrNodeResolveDb* resolver, const TsFwInstanceSchedule* source) override;
    TsMeDBString userName() const override;
    const char* uiName() const override;
    unsigned long customFilter() const override;
    void list() const override;

    // Drops suppressed ids outside the rows and columns of the parameters; their
    // number, when any, is reported found and fixed. 1 (a parameter that cannot
    // be read changes nothing).
    int audit(TsMeAuditContext& context) override;

protected:
    // Compares rows and columns separately.
    Fw::Status removeInvalidInstIds(std::uint32_t first, std::uint32_t last) override;
    // The plane's X axis, reversed by bit 0x4; 5000 without a sketch plane.
    Fw::Status getRowDirection(TsGeVector3d& dir) const;
    // From the column source; 5000 for a line normal to the plane or one parallel
    // to the rows, and without a source.
    Fw::Status getColumnDirection(TsGeVector3d& dir) const;

private:
    // Disconnects the current column source from the pattern (erasing an angle
    // parameter or an edge id, not a work axis) and clears it.
    Fw::Status clearColumnDirection(TsFwPatternFeat& feature);
    Fw::Status setColumnDirection(const TsFwRectangularInstSchedTraits& traits, TsFwPatternFeat& feature);
    // Counts only, for the walk; false when they cannot be had.
    bool counts(int& rows, int& columns) const;
    Fw::Status planeFrame(TsGeVector3d& xAxis, TsGeVector3d& normal, TsGeMatrix3d* toModel = nullptr) const;

    DbRef<TsFwParam> mColumns;
    DbRef<TsFwParam> mRows;
    DbRef<TsFwParam> mColumnSpacing;
    DbRef<TsFwParam> mRowSpacing;
    DbRef<TsFwDatumAxis> mColumnAxis;
    DbRef<TsFwOrientedStraightRefId> mColumnEdgeId;
    DbRef<TsFwParam> mColumnAngle;
    DbRef<TsFwDatumOrientedPlane> mSketchPlane;
};
