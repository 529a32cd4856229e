#pragma once
// The editable description of a rectangular schedule that the creation and edit
// commands fill in: counts, spacings and the column angle as expression texts,
// the sketch plane and a column work axis or edge id as references, a column edge
// just picked by its persistent id. The traits work out the directions, steps and
// every instance's id and transform on their own, for the commands' checks and
// previews before any schedule exists. Expressions are evaluated in the active
// part's parameter scope; counts above TsFwInstanceSchedule::kMaxCount are refused.
#include "feature/TsFwInstanceScheduleTraits.h"

#include <tsme/DbRef.h>

#include <memory>
#include <string>

class EDGE;
class TsFwDatumAxis;
class TsFwDatumOrientedPlane;
class TsFwEdgeId;
class TsFwOrientedStraightRefId;
class TsFwParam;
class TsGeVector3d;

class TsFwRectangularInstSchedTraits : public TsFwInstanceScheduleTraits {
    FW_DECLARE_MEMBERS(TsFwRectangularInstSchedTraits);

    static constexpr std::uint32_t kColumnReversed = 0x2;
    static constexpr std::uint32_t kRowReversed = 0x4;
    static constexpr std::uint32_t kRowSpacingTotal = 0x8;
    static constexpr std::uint32_t kColumnSpacingTotal = 0x10;
    static constexpr std::uint32_t kColumnFromAxis = 0x20;
    static constexpr std::uint32_t kColumnFromEdgeId = 0x40;
    static constexpr std::uint32_t kColumnFromAngle = 0x80;
    static constexpr std::uint32_t kColumnFromPickedEdge = 0x100;

    // Two rows and columns 1 apart, columns at 90 degrees.
    explicit TsFwRectangularInstSchedTraits(TsFwFeatureTraits* patternTraits = nullptr);
    explicit TsFwRectangularInstSchedTraits(TsFwInstanceScheduleTraits* previous);
    TsFwRectangularInstSchedTraits(const TsFwRectangularInstSchedTraits& other);
    TsFwRectangularInstSchedTraits& operator=(const TsFwRectangularInstSchedTraits& other);
    ~TsFwRectangularInstSchedTraits() override;

    const std::string& numRows() const { return mRows; }
    const std::string& numColumns() const { return mColumns; }
    const std::string& rowSpacing() const { return mRowSpacing; }
    const std::string& columnSpacing() const { return mColumnSpacing; }
    // With bit 0x80 the text; otherwise the angle the column source gives, in
    // degrees ("%f"), or "ERROR" when it gives none.
    std::string columnAngle() const;
    const DbRef<TsFwParam>& rNumRows() const { return mRowsParam; }
    const DbRef<TsFwParam>& rNumColumns() const { return mColumnsParam; }
    const DbRef<TsFwParam>& rRowSpacing() const { return mRowSpacingParam; }
    const DbRef<TsFwParam>& rColumnSpacing() const { return mColumnSpacingParam; }
    const DbRef<TsFwParam>& rColumnAngle() const { return mColumnAngleParam; }
    const DbRef<TsFwDatumAxis>& datumAxis() const { return mColumnAxis; }
    const DbRef<TsFwOrientedStraightRefId>& straightRef() const { return mColumnEdgeId; }
    const DbRef<TsFwDatumOrientedPlane>& sketchPlane() const { return mSketchPlane; }
    // The picked column edge found again in the part's current body; null when
    // none was picked or the body no longer has it.
    EDGE* columnEdge() const;

    Fw::Status setNumRows(const std::string& text);
    Fw::Status setNumColumns(const std::string& text);
    Fw::Status setRowSpacing(const std::string& text);
    Fw::Status setColumnSpacing(const std::string& text);
    // Each column source clears the other three (and their bits).
    Fw::Status setColumnAngle(const std::string& text);
    Fw::Status setDatumAxis(const DbRef<TsFwDatumAxis>& axis);
    // Kept by its persistent id in the body of the pattern traits' part, so a
    // recompute between pick and use finds it again or finds none.
    Fw::Status setColumnEdge(EDGE* edge);
    void setSketchPlane(const DbRef<TsFwDatumOrientedPlane>& plane) { mSketchPlane = plane; }
    void clearColumnFlags();
    // Filled by a schedule (nothing marked dirty).
    void setFromSchedule(const DbRef<TsFwParam>& rows, const DbRef<TsFwParam>& columns,
                         const DbRef<TsFwParam>& rowSpacing, const DbRef<TsFwParam>& columnSpacing,
                         const DbRef<TsFwParam>& columnAngle, const DbRef<TsFwDatumAxis>& axis,
                         const DbRef<TsFwOrientedStraightRefId>& edgeId, const DbRef<TsFwDatumOrientedPlane>& plane);

    // 0 when the candidate gives a column direction in the sketch plane that is
    // not parallel to the rows, else 5000.
    Fw::Status isValidDatumAxis(const DbRef<TsFwDatumAxis>& axis) const;
    Fw::Status isValidColumnEdge(const EDGE* edge) const;
    Fw::Status getRowDirection(TsGeVector3d& dir, bool applyReversal) const;
    Fw::Status getColumnDirection(TsGeVector3d& dir, bool applyReversal) const;
    // The vector's projection into the sketch plane, normalised; unchanged without
    // a plane or when the projection vanishes.
    TsGeVector3d projectVectorToSketchPlaneAndNormalize(const TsGeVector3d& v) const;
    // Whether w must be reversed to lie on the positive side of the rows.
    bool columnDirectionRequiresNegation(const TsGeVector3d& w, Fw::Status& status) const;
    // The rows and columns the texts give (refusal names the value and the limit).
    Fw::Status counts(int& rows, int& columns, std::string* refusal = nullptr) const;

    Fw::Status makeCopy(TsFwInstanceScheduleTraits* target) const override;
    Fw::Status convertBREPEntities(int toLogical) override;
    TsRxClass* featureDesc() const override;
    Fw::Status getInstIdsAndTransf(std::vector<std::uint32_t>& ids, std::vector<TsGeMatrix3d>& transforms,
                                   bool includeSuppressed) const override;

protected:
    Fw::Status getRowStep(double& step) const;
    Fw::Status getColumnStep(double& step) const;

private:
    void setDefaults();
    Fw::Status sourceDirection(TsGeVector3d& dir) const;

    std::string mColumns;
    std::string mRows;
    std::string mColumnSpacing;
    std::string mRowSpacing;
    std::string mColumnAngle;
    DbRef<TsFwDatumAxis> mColumnAxis;
    DbRef<TsFwOrientedStraightRefId> mColumnEdgeId;
    std::unique_ptr<TsFwEdgeId> mColumnEdge;
    DbRef<TsFwDatumOrientedPlane> mSketchPlane;
    DbRef<TsFwParam> mColumnsParam;
    DbRef<TsFwParam> mRowsParam;
    DbRef<TsFwParam> mColumnSpacingParam;
    DbRef<TsFwParam> mRowSpacingParam;
    DbRef<TsFwParam> mColumnAngleParam;
};
