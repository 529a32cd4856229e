// The rectangular array's values shown on the model for an edit: an aligned
// dimension for each spacing between the picked instance and its neighbour,
// and a text for each count, all tied to their parameters so that KVMODDIM
// changes them.
#include "feature/pattern/TsFwRectangularFeatArray.h"

#include "feature/FwFeatureIdQueries.h"
#include "feature/pattern/FwArrayAnchor.h"
#include "feature/pattern/FwArrayShownValues.h"
#include "feature/volume/FwModelDimension.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "sketch/FwDimDisplayText.h"
#include "sketch/FwSketchDimXdata.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/entities/TsDbAlignedDimension.h>
#include <tsdb/entities/TsDbText.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsme/DbUtil.h>
#include <tsrn/TsApDocManager.h>

#include <cmath>
#include <string>

// Everything shown is measured from one point: the anchor of the base feature, moved to the picked
// instance and then through the mirrored transform. Counts, plane and that point are resolved
// first, and a failure in any of them returns before anything new is shown. After that, a
// dimension that fails is dropped, while a count text that fails turns the result into
// eGenericError but leaves the other entities on display.
Fw::Status TsFwRectangularFeatArray::displayDimensions(FACE* face, const TsGePoint3d& point,
                                                       const TsGeMatrix3d& given)
{
    // Each of the four members names one entity, so the previous display has to go before new
    // names are stored. The null test on mRowSpacingDim further down also counts on no name being
    // left from an earlier call.
    undisplayDimensions();
    TsGeMatrix3d xform = given;
    {
        DbRef<TsFwPart> part(partId(), TsDb::kForRead);
        if (part.isOpen())
            part->preMultByMirrorXform(xform);
    }
    int rows = 0, columns = 0;
    if (const Fw::Status st = counts(rows, columns); st != Fw::eOk)
        return st;
    // The picked instance; a face of the base feature names none and stands for (0, 0).
    int row = 0, column = 0;
    {
        DbRef__TsFwFeature inside;
        long instance = 0;
        // The number splits into 16-bit halves: instance 65538 is 0x00010002, which is row 1,
        // column 2.
        if (face != nullptr && getArrayInstance(DbRef__TsFwFeature(objectId()), face, inside, instance) != 0)
            rowCol(static_cast<std::uint32_t>(instance), row, column);
    }
    TsGeMatrix3d planeXform;
    {
        DbRef<TsFwDatumOrientedPlane> plane(mPlane.id(), TsDb::kForRead);
        if (!plane.isOpen())
            return Fw::eGenericError;
        planeXform = plane->getTransform();
    }
    // The base's anchor in the part's model space.
    TsGePoint3d inPart = point;
    // The point arrives in the space xform leads to, so the inverse of the transform, mirror
    // included, brings it back into the part, where the anchor is looked for.
    inPart.transformBy(xform.inverse());
    DbRef__TsFwFeature base;
    getArrayInfo(base);
    const position anchor = FwArrayAnchor::arrayAnchorPosition(this, DbRef<TsFwFeature>(base.id()),
                                                                position(inPart.x, inPart.y, inPart.z));
    // Reference point of any grid position: the pattern translation acts first, in part space, and
    // xform carries the result to where it is shown.
    const auto referenceOf = [&](int r, int c, TsGePoint3d& out) {
        TsGeMatrix3d m;
        if (const Fw::Status st = calcPatternTransform(r, c, m); st != Fw::eOk)
            return st;
        out = TsGePoint3d(anchor.x(), anchor.y(), anchor.z()).transformBy(xform * m);
        return Fw::eOk;
    };
    TsGePoint3d p;
    if (const Fw::Status st = referenceOf(row, column, p); st != Fw::eOk)
        return st;
    TsGeVector3d normal = TsGeVector3d::kZAxis;
    normal.transformBy(xform * planeXform);
    normal.normalize();
    const TsGeMatrix3d toScreen = xform * planeXform;
    // The picked point in the sketch plane's own coordinates, so that the text offsets below run
    // along the plane's axes.
    TsGePoint3d w = p;
    w.transformBy(toScreen.inverse());

    TsGePoint3d rowNeighbour = p;
    const auto spacingDimension = [&](int r, int c, const DbRef<TsFwParam>& param, TdsName& name,
                                      TsGePoint3d* neighbourOut) {
        TsGePoint3d q;
        if (referenceOf(r, c, q) != Fw::eOk)
            return;
        if (neighbourOut != nullptr)
            *neighbourOut = q;
        // Putting the dimension line through the midpoint gives it no offset: it lies on the
        // segment between the two instances.
        const TsGePoint3d mid = p + (q - p) * 0.5;
        auto* dim = new TsDbAlignedDimension(p, q, mid);
        std::string text;
        if (computeDimDisplayText(4, param, text, true) == Fw::eOk)
            dim->setDimensionText(text.c_str());
        dim->setNormal(normal);
        dim->setTextPosition(mid);
        // The elevation is the distance from the origin along the normal, which puts the dimension
        // in the parallel plane that holds mid.
        dim->setElevation(normal.dotProduct(mid - TsGePoint3d::kOrigin));
        // A dimension that cannot be added is left out; the others still show.
        FwVolume::showModelDimension(dim, partId(), param, name);
    };
    // The neighbour is the one nearer the base, except from row 0, which measures to row 1. Picked
    // row 3 measures to row 2. With a single row there is no gap to show, and rowNeighbour stays
    // equal to p.
    if (rows >= 2)
        spacingDimension(row == 0 ? 1 : row - 1, column, mRowSpacing, mRowSpacingDim, &rowNeighbour);
    if (columns >= 2)
        spacingDimension(row, column == 0 ? 1 : column - 1, mColumnSpacing, mColumnSpacingDim, nullptr);

    TsDbDatabase* db = partId().database() != nullptr ? partId().database() : tsrnCurrentDatabase();
    const double height = FwArrayShown::textHeight(db);
    TsGeVector3d xDir = TsGeVector3d::kXAxis;
    xDir.transformBy(toScreen);
    // The text angle is counted from ocsX to the part of the plane's x axis that is square to the
    // normal. If nothing of that axis is left, there is no angle to take and 0 is used.
    const TsGeVector3d inPlaneX = xDir - normal * normal.dotProduct(xDir);
    const TsGeVector3d ocsX = normal.perpVector();
    const double rotation = inPlaneX.length() > 0 ? ocsX.angleTo(inPlaneX, normal) : 0.0;
    // The texts go to the side away from the row neighbour, clear of the row dimension. With w.y =
    // 3 and height = 0.2 the row text sits at 3.7 and the column text at 3.4 above, or at 2.6 and
    // 2.3 below, so the row count is the upper line in both cases.
    const bool above = tdsNameNull(mRowSpacingDim) || p.y > rowNeighbour.y;
    const double rowY = above ? w.y + 0.4 + 1.5 * height : w.y - 0.4;
    const double columnY = above ? w.y + 0.4 : w.y - (0.4 + 1.5 * height);
    const auto placed = [&](double y) { return TsGePoint3d(w.x + 0.2, y, 0).transformBy(toScreen); };
    // Both results are stored before they are combined, so a row text that fails does not keep the
    // column text from being made.
    const bool rowText = FwArrayShown::showCountText(db, partId(), mRowCount, placed(rowY), normal, rotation, height, mRowCountText);
    const bool columnText =
        FwArrayShown::showCountText(db, partId(), mColumnCount, placed(columnY), normal, rotation, height, mColumnCountText);
    return rowText && columnText ? Fw::eOk : Fw::eGenericError;
}

void TsFwRectangularFeatArray::undisplayDimensions()
{
    for (TdsName* name : {&mRowSpacingDim, &mColumnSpacingDim, &mRowCountText, &mColumnCountText})
        FwVolume::removeModelDimension(*name);
}
