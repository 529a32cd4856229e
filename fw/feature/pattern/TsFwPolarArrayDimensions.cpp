// The polar array's values shown on the model for an edit: a three-point
// angular dimension about the centre for the angle (unless the array is a
// full circle or has one instance) and a text for the count, tied to their
// parameters so that KVMODDIM changes them.
#include "feature/pattern/TsFwPolarFeatArray.h"

#include "feature/FwFeatureIdQueries.h"
#include "feature/pattern/FwArrayAnchor.h"
#include "feature/pattern/FwArrayShownValues.h"
#include "feature/volume/FwModelDimension.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "sketch/FwDimDisplayText.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDb3PointAngularDimension.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsrn/TsApDocManager.h>

#include <string>

Fw::Status TsFwPolarFeatArray::displayDimensions(FACE* face, const TsGePoint3d& point, const TsGeMatrix3d& given)
{
    undisplayDimensions();
    TsGeMatrix3d xform = given;
    {
        DbRef<TsFwPart> part(partId(), TsDb::kForRead);
        if (part.isOpen())
            part->preMultByMirrorXform(xform);
    }
    // The picked instance; a face of the base (or of a copy that names none) stands for 0.
    long k = 0;
    {
        DbRef__TsFwFeature inside;
        long instance = 0;
        if (face != nullptr && getArrayInstance(DbRef__TsFwFeature(objectId()), face, inside, instance) != 0)
            k = instance;
    }
    int n = 0;
    if (const Fw::Status st = count(n); st != Fw::eOk)
        return st;
    TsGeMatrix3d picked;
    if (const Fw::Status st = calcPatternTransform(static_cast<double>(k), picked); st != Fw::eOk)
        return st;
    TsGePoint3d centre;
    TsGeVector3d axis;
    if (const Fw::Status st = centreAndDirection(centre, axis); st != Fw::eOk)
        return st;
    TsGeMatrix3d planeXform;
    {
        DbRef<TsFwDatumOrientedPlane> plane(mPlane.id(), TsDb::kForRead);
        if (!plane.isOpen())
            return Fw::eGenericError;
        planeXform = plane->getTransform();
    }
    // The pick in the part, on the sketch plane through the picked instance,
    // taken back to the base: the anchor's fallback.
    TsGePoint3d inPart = point;
    inPart.transformBy(xform.inverse());
    TsGePoint3d origin = TsGePoint3d::kOrigin;
    origin.transformBy(picked * planeXform);
    inPart -= axis * axis.dotProduct(inPart - origin);
    inPart.transformBy(picked.inverse());
    DbRef__TsFwFeature base;
    getArrayInfo(base);
    const position anchor = FwArrayAnchor::arrayAnchorPosition(this, DbRef<TsFwFeature>(base.id()),
                                                                position(inPart.x, inPart.y, inPart.z));
    const TsGePoint3d reference(anchor.x(), anchor.y(), anchor.z());
    const auto placedAt = [&](double instance, TsGePoint3d& out) {
        TsGeMatrix3d m;
        if (const Fw::Status st = calcPatternTransform(instance, m); st != Fw::eOk)
            return st;
        out = reference;
        out.transformBy(xform * m);
        return Fw::eOk;
    };
    TsGeVector3d normal = axis;
    normal.transformBy(xform);
    normal.normalize();
    TsGePoint3d vertex = centre;
    vertex.transformBy(xform);

    // The two instances the angle spans: the whole angle from the first to the
    // last; otherwise the picked instance and its neighbour.
    long first = k, second = k > 0 ? k - 1 : 1;
    if (mAngleType == kWholeAngle) {
        first = n - 1;
        second = 0;
    }
    const bool angleShown = n >= 2 && mAngleType != kFullCircle;
    if (angleShown) {
        TsGePoint3d p1, p2, arc;
        if (const Fw::Status st = placedAt(static_cast<double>(first), p1); st != Fw::eOk)
            return st;
        if (const Fw::Status st = placedAt(static_cast<double>(second), p2); st != Fw::eOk)
            return st;
        if (const Fw::Status st = placedAt((first + second) / 2.0, arc); st != Fw::eOk)
            return st;
        auto* dim = new TsDb3PointAngularDimension(vertex, p1, p2, arc);
        std::string text;
        if (computeDimDisplayText(7, mAngle, text, false) == Fw::eOk)
            dim->setDimensionText(text.c_str());
        dim->setNormal(normal);
        dim->setTextPosition(arc);
        dim->setElevation(normal.dotProduct(arc - TsGePoint3d::kOrigin));
        if (FwVolume::showModelDimension(dim, partId(), mAngle, mAngleDim) != Fw::eOk)
            return Fw::eGenericError;
    }
    // The count at the picked instance, 0.2 beyond it along the plane's x and y.
    TsGePoint3d at;
    if (const Fw::Status st = placedAt(static_cast<double>(k), at); st != Fw::eOk)
        return st;
    const TsGeMatrix3d toScreen = xform * picked * planeXform;
    TsGeVector3d x = TsGeVector3d::kXAxis, y = TsGeVector3d::kYAxis;
    x.transformBy(toScreen);
    y.transformBy(toScreen);
    if (x.length() > 0)
        x.normalize();
    if (y.length() > 0)
        y.normalize();
    const TsGeVector3d inPlaneX = x - normal * normal.dotProduct(x);
    const double rotation = inPlaneX.length() > 0 ? normal.perpVector().angleTo(inPlaneX, normal) : 0.0;
    TsDbDatabase* db = partId().database() != nullptr ? partId().database() : tsrnCurrentDatabase();
    const double height = FwArrayShown::textHeight(db);
    if (!FwArrayShown::showCountText(db, partId(), mCount, at + x * 0.2 + y * 0.2, normal, rotation, height,
                                     mCountText))
        return Fw::eGenericError;
    return Fw::eOk;
}

void TsFwPolarFeatArray::undisplayDimensions()
{
    FwVolume::removeModelDimension(mAngleDim);
    FwVolume::removeModelDimension(mCountText);
}
