// The rectangular feature array: its grid, numbering, placement and record.
#include "feature/pattern/TsFwRectangularFeatArray.h"

#include "app/msgfile/MessageFile.h"
#include "feature/pattern/TsFwInstanceSchedule.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "params/TsFwParam.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGeVector3d.h>
#include <tsme/TsMeStatus.h>

#include <algorithm>

FW_DEFINE_DATABASE(TsFwRectangularFeatArray, TsFwFeatureArray, "FWFEATRECTARRAY")

TsFwRectangularFeatArray::TsFwRectangularFeatArray() = default;

TsFwRectangularFeatArray::TsFwRectangularFeatArray(const DbRef__TsFwPart& part) : TsFwFeatureArray(part) {}

TsFwRectangularFeatArray::~TsFwRectangularFeatArray() = default;

// Forgets the names without touching the entities; undisplayDimensions is the call that removes
// them.
void TsFwRectangularFeatArray::clearShownNames()
{
    tdsNameClear(mRowSpacingDim);
    tdsNameClear(mColumnSpacingDim);
    tdsNameClear(mRowCountText);
    tdsNameClear(mColumnCountText);
}

// The shown names are copied too, so afterwards both objects name the same entities. replicateFrom
// differs here: it clears them.
void TsFwRectangularFeatArray::copyFrom(const TsFwRectangularFeatArray& from)
{
    copyArrayFields(from);
    tdsNameSet(from.mRowSpacingDim, mRowSpacingDim);
    tdsNameSet(from.mColumnSpacingDim, mColumnSpacingDim);
    tdsNameSet(from.mRowCountText, mRowCountText);
    tdsNameSet(from.mColumnCountText, mColumnCountText);
    mPlane = from.mPlane;
    mRowCount = from.mRowCount;
    mRowSpacing = from.mRowSpacing;
    mColumnCount = from.mColumnCount;
    mColumnSpacing = from.mColumnSpacing;
}

// Stores the references only. The dependencies on these five inputs are made by
// connectFeatureArray.
void TsFwRectangularFeatArray::setRectangularArrayParam(const DbRef<TsFwDatumOrientedPlane>& plane,
                                                        const DbRef<TsFwParam>& rowCount,
                                                        const DbRef<TsFwParam>& rowSpacing,
                                                        const DbRef<TsFwParam>& columnCount,
                                                        const DbRef<TsFwParam>& columnSpacing)
{
    mPlane = plane;
    mRowCount = rowCount;
    mRowSpacing = rowSpacing;
    mColumnCount = columnCount;
    mColumnSpacing = columnSpacing;
}

void TsFwRectangularFeatArray::getRectangularArrayParam(DbRef<TsFwDatumOrientedPlane>& plane,
                                                        DbRef<TsFwParam>& rowCount, DbRef<TsFwParam>& rowSpacing,
                                                        DbRef<TsFwParam>& columnCount,
                                                        DbRef<TsFwParam>& columnSpacing) const
{
    plane = mPlane;
    rowCount = mRowCount;
    rowSpacing = mRowSpacing;
    columnCount = mColumnCount;
    columnSpacing = mColumnSpacing;
}

// On failure rows may already hold its new value, so callers must look at the status before using
// either number.
Fw::Status TsFwRectangularFeatArray::counts(int& rows, int& columns) const
{
    double value = 0.0;
    if (const Fw::Status st = TsFwInstanceSchedule::valueOf(mRowCount, value); st != Fw::eOk)
        return st;
    if (const Fw::Status st = TsFwInstanceSchedule::countOf(value, rows); st != Fw::eOk)
        return st;
    if (const Fw::Status st = TsFwInstanceSchedule::valueOf(mColumnCount, value); st != Fw::eOk)
        return st;
    return TsFwInstanceSchedule::countOf(value, columns);
}

// Both spacings and the plane are read whatever the position, so even (0, 0) fails when one of
// them is unreadable. out is written only on success.
Fw::Status TsFwRectangularFeatArray::calcPatternTransform(int row, int column, TsGeMatrix3d& out) const
{
    double rowStep = 0.0, columnStep = 0.0;
    if (const Fw::Status st = TsFwInstanceSchedule::valueOf(mRowSpacing, rowStep); st != Fw::eOk)
        return st;
    if (const Fw::Status st = TsFwInstanceSchedule::valueOf(mColumnSpacing, columnStep); st != Fw::eOk)
        return st;
    DbRef<TsFwDatumOrientedPlane> plane(mPlane.id(), TsDb::kForRead);
    if (!plane.isOpen())
        return Fw::eGenericError;
    // With a row spacing of 10 and a column spacing of 5, row 2 and column 3 give (15, 20, 0) in
    // the plane. As a vector it takes the plane's rotation but not its origin, so (0, 0) stays a
    // zero shift.
    TsGeVector3d shift(column * columnStep, row * rowStep, 0.0);
    shift.transformBy(plane->getTransform());
    out.setToTranslation(shift);
    return Fw::eOk;
}

// The number is only split, not compared with the counts: a position beyond the grid still gets a
// transform.
Fw::Status TsFwRectangularFeatArray::arrayInstanceTransform(std::uint32_t instance, TsGeMatrix3d& out) const
{
    int row = 0, column = 0;
    rowCol(instance, row, column);
    return calcPatternTransform(row, column, out);
}

// Lists the instances to be computed, in order. Two rows and three columns give (1,0), (0,1),
// (1,1), (0,2), (1,2): five entries, because the base at (0,0) is not one of them.
Fw::Status TsFwRectangularFeatArray::instanceOrder(std::vector<std::uint32_t>& out) const
{
    // Cleared before anything can fail, so an error leaves an empty list and not an old one.
    out.clear();
    int rows = 0, columns = 0;
    if (const Fw::Status st = counts(rows, columns); st != Fw::eOk)
        return st;
    Int32TsMeValSet independent;
    getIndependentInstances(independent);
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < rows; ++row) {
            const std::uint32_t n = nInstanceCount(row, column);
            // Number 0 is the base feature, which exists already. Independent instances are left
            // out as well, so the array does not produce them.
            if (n != 0 && !independent.contains(static_cast<std::int32_t>(n)))
                out.push_back(n);
        }
    return Fw::eOk;
}

// Counted from the same list the order comes from, so the base and the independent instances are
// excluded; unreadable counts give 0.
int TsFwRectangularFeatArray::nNumInstances() const
{
    std::vector<std::uint32_t> order;
    return instanceOrder(order) == Fw::eOk ? static_cast<int>(order.size()) : 0;
}

// Gives the largest indices in use, despite the name: the grid must reach at least this far to
// hold each modified instance. Row and column are taken separately, so (3,1) and (1,4) together
// give (3,4), a position that need not be modified itself.
void TsFwRectangularFeatArray::getMinRowCol(int& row, int& column) const
{
    row = 0;
    column = 0;
    Int32TsMeValSet used;
    getModifiedInstances(used);
    for (int i = 0; i < used.length(); ++i) {
        int r = 0, c = 0;
        rowCol(static_cast<std::uint32_t>(used.at(i)), r, c);
        row = std::max(row, r);
        column = std::max(column, c);
    }
}

// Stops at the first input that cannot be connected; those connected before it stay so.
Fw::Status TsFwRectangularFeatArray::connectFeatureArray()
{
    for (const TsDbObjectId& input :
         {mPlane.id(), mRowCount.id(), mRowSpacing.id(), mColumnCount.id(), mColumnSpacing.id()})
        if (const Fw::Status st = connectDepNode(DbRef__TsFwDepNode(input)); st != Fw::eOk)
            return st;
    return Fw::eOk;
}

// The base class has to succeed first; the instances are computed only after it.
Fw::Status TsFwRectangularFeatArray::compute(const TsFwComputeContext& context)
{
    if (const Fw::Status st = TsFwFeatureArray::compute(context); st != Fw::eOk)
        return st;
    return computeInstances();
}

// Only the spacings are lengths; the counts must keep their values when the part is scaled. A
// spacing that cannot be opened is skipped and the result is still eOk.
Tsrn::ErrorStatus TsFwRectangularFeatArray::setScaleFlag()
{
    for (const DbRef<TsFwParam>* spacing : {&mRowSpacing, &mColumnSpacing}) {
        DbRef<TsFwParam> p(spacing->id(), TsDb::kForWrite);
        if (p.isOpen())
            p->setScaleFlag(1);
    }
    return Tsrn::eOk;
}

// The base class copies its share first. Then each of the five inputs is replaced by the node the
// resolver gives for it, so the copy depends on its own inputs and not directly on those of the
// source.
int TsFwRectangularFeatArray::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    if (const int st = TsFwFeatureArray::replicateFrom(source, resolver); st != 0)
        return st;
    const auto* from = TsFwRectangularFeatArray::cast(&source);
    if (from == nullptr || resolver == nullptr)
        return TsMe::eFail;
    const auto map = [&](const TsDbObjectId& id) {
        return resolver->refNewInput(DbRef<TsMeDGrNode>(id)).id();
    };
    mPlane = DbRef<TsFwDatumOrientedPlane>(map(from->mPlane.id()));
    mRowCount = DbRef<TsFwParam>(map(from->mRowCount.id()));
    mRowSpacing = DbRef<TsFwParam>(map(from->mRowSpacing.id()));
    mColumnCount = DbRef<TsFwParam>(map(from->mColumnCount.id()));
    mColumnSpacing = DbRef<TsFwParam>(map(from->mColumnSpacing.id()));
    // The dimensions on display were made for the source, so the copy must not hold their names
    // and remove them later.
    clearShownNames();
    return 0;
}

// The order of the five ids is the record format: plane, row count, row spacing, column count,
// column spacing. dwgInFields assigns them by position, so a change here needs the same change
// there. Filers other than file and undo get the base class fields only.
Tsrn::ErrorStatus TsFwRectangularFeatArray::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (const Tsrn::ErrorStatus es = TsFwFeatureArray::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    for (const TsDbObjectId& id :
         {mPlane.id(), mRowCount.id(), mRowSpacing.id(), mColumnCount.id(), mColumnSpacing.id()})
        filer->writeSoftPointerId(id);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwRectangularFeatArray::dwgInFields(TsDbDwgFiler* filer)
{
    if (const Tsrn::ErrorStatus es = TsFwFeatureArray::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    // All ids go into a local array and the filer status is checked before any member changes, so
    // a broken record leaves the five references as they were.
    TsDbSoftPointerId ids[5];
    for (TsDbSoftPointerId& id : ids)
        filer->readSoftPointerId(&id);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mPlane = DbRef<TsFwDatumOrientedPlane>(ids[0]);
    mRowCount = DbRef<TsFwParam>(ids[1]);
    mRowSpacing = DbRef<TsFwParam>(ids[2]);
    mColumnCount = DbRef<TsFwParam>(ids[3]);
    mColumnSpacing = DbRef<TsFwParam>(ids[4]);
    // The dimensions shown before are gone.
    if (kind == TsDb::kUndoFiler)
        clearShownNames();
    return filer->filerStatus();
}

// Reports the same five inputs that connectFeatureArray connects and dwgOutFields writes; a new
// reference member belongs in all three. The names of shown entities are not references and stay
// out.
void TsFwRectangularFeatArray::scanRefs(DbRefTsMeValSet<TsDbObject>& set) const
{
    TsFwFeatureArray::scanRefs(set);
    for (const TsDbObjectId& id :
         {mPlane.id(), mRowCount.id(), mRowSpacing.id(), mColumnCount.id(), mColumnSpacing.id()})
        set.add(id);
}

// Row and column appear as they are packed, counted from 0, so the first copy in a row is named
// column 1.
std::string TsFwRectangularFeatArray::instanceName(std::uint32_t instance) const
{
    int row = 0, column = 0;
    rowCol(instance, row, column);
    return "The instance at row " + std::to_string(row) + ", column " + std::to_string(column);
}

const char* TsFwRectangularFeatArray::uiName() const { return messageOrDefault("RectArray", 51, 5); }

TsMeDBString TsFwRectangularFeatArray::userName() const
{
    return TsMeDBString(messageOrDefault("Rectangular array", 51, 1));
}
