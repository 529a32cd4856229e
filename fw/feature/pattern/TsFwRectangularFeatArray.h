#pragma once
// The rectangular feature array: rows and columns in the plane of a sketch
// plane, counts and spacings as parameters of the part. Instance numbers pack
// the row in the high and the column in the low 16 bits; (0, 0) is the base
// feature itself, the others are computed column by column, row by row.
#include "feature/pattern/TsFwFeatureArray.h"

#include <tsdb/TdsName.h>

class FwRectArrayInput;
class TsFwDatumOrientedPlane;
class TsFwParam;

class TsFwRectangularFeatArray : public TsFwFeatureArray {
    FW_DECLARE_DATABASE_MEMBERS(TsFwRectangularFeatArray);

    TsFwRectangularFeatArray();
    explicit TsFwRectangularFeatArray(const DbRef__TsFwPart& part);
    ~TsFwRectangularFeatArray() override;
    // Copies the array's members, the four entity names and the five references.
    void copyFrom(const TsFwRectangularFeatArray& from);

    // A rectangular array of `group` (base feature first) at the end of its
    // part, in the plane, from the record's four expressions (each a new
    // parameter of the part). See TsFwFeatureArray::make.
    static Fw::Status make(const DbRef__TsFwPart& part, const TsFwFeatureTsMeDbRefArray& group,
                           const DbRef<TsFwDatumOrientedPlane>& plane, const FwRectArrayInput& values,
                           TsDbObjectId& out);

    void setRectangularArrayParam(const DbRef<TsFwDatumOrientedPlane>& plane, const DbRef<TsFwParam>& rowCount,
                                  const DbRef<TsFwParam>& rowSpacing, const DbRef<TsFwParam>& columnCount,
                                  const DbRef<TsFwParam>& columnSpacing);
    void getRectangularArrayParam(DbRef<TsFwDatumOrientedPlane>& plane, DbRef<TsFwParam>& rowCount,
                                  DbRef<TsFwParam>& rowSpacing, DbRef<TsFwParam>& columnCount,
                                  DbRef<TsFwParam>& columnSpacing) const;

    static void rowCol(std::uint32_t instance, int& row, int& column)
    {
        row = static_cast<int>(instance >> 16);
        column = static_cast<int>(instance & 0xFFFFu);
    }
    static std::uint32_t nInstanceCount(int row, int column)
    {
        return (static_cast<std::uint32_t>(row) << 16) | (static_cast<std::uint32_t>(column) & 0xFFFFu);
    }
    // The translation of (row, column): column spacings along the plane's x
    // axis and row spacings along its y axis. A spacing's status when it
    // cannot be read, 5000 without the plane.
    Fw::Status calcPatternTransform(int row, int column, TsGeMatrix3d& out) const;
    // Rows and columns from the count parameters (integer parts): the
    // parameter's status, or 5000 for a count that is not a number or out of range.
    Fw::Status counts(int& rows, int& columns) const;
    // The largest row and column named by an id outside the array (0, 0 without any).
    void getMinRowCol(int& row, int& column) const;

    Fw::Status connectFeatureArray() override;
    Fw::Status arrayInstanceTransform(std::uint32_t instance, TsGeMatrix3d& out) const override;
    int nNumInstances() const override;
    Fw::Status instanceOrder(std::vector<std::uint32_t>& out) const override;
    int messageModule() const override { return 51; }
    std::string instanceName(std::uint32_t instance) const override;

    Fw::Status compute(const TsFwComputeContext& context) override;
    // The values asked through the module's interface object and set on the
    // parameters, all or none (see setParameterTexts); 5000 without the
    // interface object or when it refuses.
    Fw::Status editDimensions() override;
    // The spacings as aligned dimensions from the picked instance to its
    // neighbour (rows and columns of at least two) and both counts as texts,
    // in the grip colour, tied to their parameters; 5000 when a count text
    // cannot be made.
    Fw::Status displayDimensions(FACE* face, const TsGePoint3d& point, const TsGeMatrix3d& xform) override;
    void undisplayDimensions() override;
    Tsrn::ErrorStatus setScaleFlag() override;
    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    void scanRefs(DbRefTsMeValSet<TsDbObject>& set) const;
    const char* uiName() const override;
    TsMeDBString userName() const override;

private:
    // The dimensions and texts shown for an edit; never filed.
    TdsName mRowSpacingDim = {0, 0};
    TdsName mColumnSpacingDim = {0, 0};
    TdsName mRowCountText = {0, 0};
    TdsName mColumnCountText = {0, 0};
    void clearShownNames();
    DbRef<TsFwDatumOrientedPlane> mPlane;
    DbRef<TsFwParam> mRowCount;
    DbRef<TsFwParam> mRowSpacing;
    DbRef<TsFwParam> mColumnCount;
    DbRef<TsFwParam> mColumnSpacing;
};
