/*
 * Records what entities draw as a flat list of primitives in world coordinates. drawEntity sets
 * the traits and calls the entity, the entity calls back into the geometry methods, and each of
 * those transforms its input by the top of the transform stack and hands a primitive to record,
 * which stamps it with the current traits. Block members come back through draw, so traits and
 * entity ids are kept on stacks. Mind the two conventions: drawEntity answers true to go on, while
 * the geometry calls answer true to stop.
 */
#include <tsdb/entities/TsGiRecordingDraw.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbEntity.h>

TsGiRecordingDraw::TsGiRecordingDraw()
{
    // The identity at the bottom lets every method read back() without checking for an empty
    // stack.
    mTransforms.push_back(TsGeMatrix3d::kIdentity);
}

void TsGiRecordingDraw::setView(const TsGePoint3d& camera, const TsGePoint3d& target)
{
    mCamera = camera;
    mTarget = target;
}

bool TsGiRecordingDraw::drawEntity(const TsDbEntity* entity)
{
    if (entity == nullptr)
        return true;
    if (entity->visibility() == TsDb::kInvisible)
        return !mAbort;
    // Nested entities inherit the properties of the reference that draws them when they
    // are "by block".
    const Traits outer = mTraits;
    // Read before this entity is pushed, so an entity drawn at the top level is not nested and
    // keeps its own values.
    const bool nested = !mEntityStack.empty();
    mTraitStack.push_back(mTraits);
    short c = entity->colorIndex();
    // Colour 0 inside a reference takes the reference's colour: a member with 0 under a reference
    // drawn in 3 records 3. At the top level the 0 stays.
    if (nested && c == 0)
        c = outer.color;
    mTraits.color = c;
    mTraits.layer = entity->layerId();
    mTraits.linetype = entity->linetypeId();
    if (nested) {
        // Inside a block, layer "0" and the "ByBlock" linetype stand for the reference's.
        if (TsDbDatabase* db = entity->database()) {
            if (mTraits.layer == db->layerZero())
                mTraits.layer = outer.layer;
            if (mTraits.linetype == db->byBlockLinetype())
                mTraits.linetype = outer.linetype;
        }
    }
    mTraits.lineWeight = entity->lineWeight();
    // A weight of -2 is the inherited value here, handled like colour 0 above.
    if (nested && mTraits.lineWeight == -2)
        mTraits.lineWeight = outer.lineWeight;
    mTraits.ltScale = entity->linetypeScale();
    mTraits.marker = 0;
    mEntityStack.push_back(entity->objectId());
    // The viewport draw runs only when the world draw answered false, and not after an abort.
    if (!entity->worldDraw(this) && !mAbort)
        entity->viewportDraw(this);
    mEntityStack.pop_back();
    // Whatever the entity set through the traits interface ends here, so it cannot leak into the
    // next sibling.
    mTraits = mTraitStack.back();
    mTraitStack.pop_back();
    return !mAbort;
}

bool TsGiRecordingDraw::record(TsGiPrimitive prim)
{
    // After an abort nothing more is stored, and the true answer tells the entity to stop drawing.
    if (mAbort)
        return true;
    prim.color = mTraits.color;
    prim.layer = mTraits.layer;
    prim.linetype = mTraits.linetype;
    prim.lineWeight = mTraits.lineWeight;
    prim.marker = mTraits.marker;
    prim.entity = mEntityStack.empty() ? TsDbObjectId() : mEntityStack.back();
    // The outermost entity has depth 0: with three ids on the stack the depth is 2.
    prim.depth = mEntityStack.empty() ? 0 : static_cast<int>(mEntityStack.size()) - 1;
    mPrims.push_back(std::move(prim));
    return false;
}

bool TsGiRecordingDraw::circle(const TsGePoint3d& center, double radius, const TsGeVector3d& normal)
{
    const TsGeMatrix3d& m = mTransforms.back();
    TsGiPrimitive p;
    p.kind = TsGiPrimitive::kCircle;
    p.center = m * center;
    const TsGeVector3d ref = normal.perpVector();
    p.radius = radius * (m * ref).length();
    // The normal is rebuilt from two transformed directions in the circle's plane instead of being
    // transformed itself. It so stays perpendicular to the plane under uneven scaling and turns
    // over under a mirror.
    p.normal = (m * ref).crossProduct(m * normal.crossProduct(ref)).normal();
    p.startVector = (m * ref).normal();
    p.sweepAngle = 6.283185307179586;
    return record(std::move(p));
}

bool TsGiRecordingDraw::circularArc(const TsGePoint3d& center, double radius, const TsGeVector3d& normal,
                                    const TsGeVector3d& startVector, double sweepAngle, TsGiArcType arcType)
{
    const TsGeMatrix3d& m = mTransforms.back();
    TsGiPrimitive p;
    p.kind = TsGiPrimitive::kCircularArc;
    p.center = m * center;
    const TsGeVector3d sv = startVector.normal();
    // The scale is measured along the start direction: a radius of 2 under a uniform scale of 3
    // becomes 6.
    p.radius = radius * (m * sv).length();
    p.normal = (m * sv).crossProduct(m * normal.normal().crossProduct(sv)).normal();
    p.startVector = (m * sv).normal();
    // The sweep needs no sign change under a mirror, because the normal flips instead. Mirroring x
    // turns a start of (1,0,0) about +z into (-1,0,0) about -z, and the same positive sweep still
    // heads towards +y.
    p.sweepAngle = sweepAngle;
    p.arcType = arcType;
    return record(std::move(p));
}

bool TsGiRecordingDraw::polyline(std::uint32_t nbPoints, const TsGePoint3d* points, const TsGeVector3d* normal,
                                 std::intptr_t baseSubEntMarker)
{
    TsGiPrimitive p;
    p.kind = TsGiPrimitive::kPolyline;
    const TsGeMatrix3d& m = mTransforms.back();
    // A null array records a polyline without points.
    for (std::uint32_t i = 0; points && i < nbPoints; ++i)
        p.points.push_back(m * points[i]);
    if (normal)
        p.normal = (m * *normal).normal();
    const std::intptr_t saved = mTraits.marker;
    // A positive marker applies to this polyline alone; the default of -1, or 0, keeps the current
    // one.
    if (baseSubEntMarker > 0)
        mTraits.marker = baseSubEntMarker;
    const bool stop = record(std::move(p));
    mTraits.marker = saved;
    return stop;
}

bool TsGiRecordingDraw::polygon(std::uint32_t nbPoints, const TsGePoint3d* points)
{
    TsGiPrimitive p;
    p.kind = TsGiPrimitive::kPolygon;
    const TsGeMatrix3d& m = mTransforms.back();
    for (std::uint32_t i = 0; points && i < nbPoints; ++i)
        p.points.push_back(m * points[i]);
    return record(std::move(p));
}

bool TsGiRecordingDraw::text(const TsGePoint3d& position, const TsGeVector3d& normal, const TsGeVector3d& direction,
                             double height, double, double, const char* message)
{
    const TsGeMatrix3d& m = mTransforms.back();
    TsGiPrimitive p;
    p.kind = TsGiPrimitive::kText;
    p.center = m * position;
    p.normal = (m * normal).normal();
    p.startVector = (m * direction).normal();
    // Height is scaled along the text's up direction, not its baseline. For text along x with
    // normal z, a matrix scaling x by 5 and y by 1 leaves the height unchanged.
    p.height = height * (m * direction.normal().crossProduct(normal.normal())).length();
    p.text = message ? message : "";
    return record(std::move(p));
}

bool TsGiRecordingDraw::text(const TsGePoint3d& position, const TsGeVector3d& normal, const TsGeVector3d& direction,
                             const char* message, int length, bool, const TsGiTextStyle& style)
{
    std::string msg = message ? message : "";
    // A negative length, or one beyond the end, keeps the whole message; otherwise it is cut to
    // that many bytes.
    if (length >= 0 && static_cast<std::size_t>(length) < msg.size())
        msg.resize(static_cast<std::size_t>(length));
    return text(position, normal, direction, style.textSize(), style.xScale(), style.obliquingAngle(), msg.c_str());
}

bool TsGiRecordingDraw::xline(const TsGePoint3d& p1, const TsGePoint3d& p2)
{
    TsGiPrimitive p;
    p.kind = TsGiPrimitive::kXline;
    p.points = {mTransforms.back() * p1, mTransforms.back() * p2};
    return record(std::move(p));
}

bool TsGiRecordingDraw::ray(const TsGePoint3d& basePoint, const TsGePoint3d& throughPoint)
{
    TsGiPrimitive p;
    p.kind = TsGiPrimitive::kRay;
    p.points = {mTransforms.back() * basePoint, mTransforms.back() * throughPoint};
    return record(std::move(p));
}

bool TsGiRecordingDraw::draw(const TsDbEntity* entity)
{
    // Turns drawEntity's "go on" into the "stop" answer of the geometry interface.
    return !drawEntity(entity);
}

bool TsGiRecordingDraw::pushModelTransform(const TsGeMatrix3d& xform)
{
    // The new transform acts on points first, then the outer ones. Scaling by 2 inside a shift of
    // 10 along x takes x = 1 to 2 and then to 12.
    mTransforms.push_back(mTransforms.back() * xform);
    return false;
}

bool TsGiRecordingDraw::popModelTransform()
{
    // An extra pop leaves the bottom identity in place.
    if (mTransforms.size() > 1)
        mTransforms.pop_back();
    return false;
}

TsGeMatrix3d TsGiRecordingDraw::modelToWorldTransform() const
{
    return mTransforms.back();
}

TsGeMatrix3d TsGiRecordingDraw::modelToEyeTransform() const
{
    // Eye frame: origin at the target, z towards the camera, x by the arbitrary-axis rule.
    TsGeVector3d z = mCamera - mTarget;
    // A camera placed on its target gives no direction, so the view falls back to looking down the
    // z axis.
    if (z.isZeroLength())
        z = TsGeVector3d::kZAxis;
    // Read from right to left: the target is moved to the origin, then the axes are turned.
    return TsGeMatrix3d::worldToPlane(z) * TsGeMatrix3d::translation(TsGePoint3d::kOrigin - mTarget);
}
