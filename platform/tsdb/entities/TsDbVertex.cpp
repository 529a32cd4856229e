/*
 * Implements the polyline vertex entities: a common base and its 2D and 3D forms. For DWG, the
 * derived classes call the base helpers dwgOutHead and dwgInHead, which handle the entity data,
 * vertex type and position, then add their own fields and check the filer status. For DXF, each
 * derived class calls the base writer first and then adds its own marker and group codes. The
 * vertex type is a number in DWG but a set of flag bits in DXF, so each form has its own
 * conversion.
 */
#include <tsdb/entities/TsDbVertex.h>
#include <tsdb/entities/TsDb2dVertex.h>
#include <tsdb/entities/TsDb3dPolylineVertex.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include "src/TsDbStoredEnum.h"

// The base is registered without a constructor, so only the two derived kinds can be created
// through the class registry.
TSRX_NO_CONS_DEFINE_MEMBERS(TsDbVertex, TsDbEntity);
// Both derived classes use the DXF name VERTEX, so the name alone does not tell them apart; the
// subclass markers they write differ.
TSRX_DXF_DEFINE_MEMBERS(TsDb2dVertex, TsDbVertex, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "VERTEX", nullptr);
TSRX_DXF_DEFINE_MEMBERS(TsDb3dPolylineVertex, TsDbVertex, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "VERTEX",
                        nullptr);

TsDbVertex::TsDbVertex() = default;
TsDbVertex::~TsDbVertex() = default;

// Derived writers call this first, which puts the markers in order from general to specific:
// entity, TsDbVertex, then the derived class.
Tsrn::ErrorStatus TsDbVertex::dxfOutFields(TsDbDxfFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbEntity::dxfOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeSubclassMarker("TsDbVertex");
    return filer->filerStatus();
}

// Type and position come in as arguments because they are members of the derived classes, whose
// type enums differ. The filer status is not examined here; the callers return it after their last
// field.
Tsrn::ErrorStatus TsDbVertex::dwgOutHead(TsDbDwgFiler* filer, std::int16_t type, const TsGePoint3d& position) const
{
    Tsrn::ErrorStatus es = TsDbEntity::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeInt16(type);
    filer->writePoint3d(position);
    return Tsrn::eOk;
}

// Reads in the order dwgOutHead writes. The type is handed back as a raw number, since only the
// derived class knows which enum it belongs to.
Tsrn::ErrorStatus TsDbVertex::dwgInHead(TsDbDwgFiler* filer, std::int16_t& type, TsGePoint3d& position)
{
    Tsrn::ErrorStatus es = TsDbEntity::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->readInt16(&type);
    filer->readPoint3d(&position);
    return Tsrn::eOk;
}

// 2D vertex

TsDb2dVertex::TsDb2dVertex() = default;
TsDb2dVertex::TsDb2dVertex(const TsGePoint3d& position, double bulge, double startWidth, double endWidth)
    : mPosition(position), mBulge(bulge), mStartWidth(startWidth), mEndWidth(endWidth)
{
}

TsDb::Vertex2dType TsDb2dVertex::vertexType() const { assertReadEnabled(); return mType; }
TsGePoint3d TsDb2dVertex::position() const { assertReadEnabled(); return mPosition; }
double TsDb2dVertex::bulge() const { assertReadEnabled(); return mBulge; }
double TsDb2dVertex::startWidth() const { assertReadEnabled(); return mStartWidth; }
double TsDb2dVertex::endWidth() const { assertReadEnabled(); return mEndWidth; }

Tsrn::ErrorStatus TsDb2dVertex::setVertexType(TsDb::Vertex2dType type)
{
    assertWriteEnabled();
    mType = type;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDb2dVertex::setPosition(const TsGePoint3d& p)
{
    assertWriteEnabled();
    mPosition = p;
    return Tsrn::eOk;
}

// Accepts any value, negative ones included, unlike the width setters.
Tsrn::ErrorStatus TsDb2dVertex::setBulge(double b)
{
    assertWriteEnabled();
    mBulge = b;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDb2dVertex::setStartWidth(double w)
{
    // Zero is a valid width. The check precedes assertWriteEnabled, so a refused value leaves the
    // vertex unchanged.
    if (w < 0.0)
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mStartWidth = w;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDb2dVertex::setEndWidth(double w)
{
    if (w < 0.0)
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mEndWidth = w;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDb2dVertex::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = dwgOutHead(filer, static_cast<std::int16_t>(mType), mPosition);
    if (es != Tsrn::eOk)
        return es;
    // Bulge, start width and end width follow the common head, and dwgInFields must read them in
    // this order. DXF output puts the widths before the bulge, which does no harm there because
    // each value has its own code.
    filer->writeDouble(mBulge);
    filer->writeDouble(mStartWidth);
    filer->writeDouble(mEndWidth);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDb2dVertex::dwgInFields(TsDbDwgFiler* filer)
{
    std::int16_t type = 0;
    // Fills mPosition directly, while the type waits in a local until it has been converted.
    Tsrn::ErrorStatus es = dwgInHead(filer, type, mPosition);
    if (es != Tsrn::eOk)
        return es;
    filer->readDouble(&mBulge);
    filer->readDouble(&mStartWidth);
    filer->readDouble(&mEndWidth);
    // The stored number goes through storedEnum instead of a plain cast, with k2dVertex passed as
    // the plain vertex type.
    mType = storedEnum(type, TsDb::k2dCurveFitVertex, TsDb::k2dVertex);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDb2dVertex::dxfOutFields(TsDbDxfFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbVertex::dxfOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeSubclassMarker("TsDb2dVertex");
    filer->writePoint3d(10, mPosition);
    filer->writeDouble(40, mStartWidth);
    filer->writeDouble(41, mEndWidth);
    filer->writeDouble(42, mBulge);
    // Turns the type into a single flag: 16 for a spline control vertex, 8 for a spline fit
    // vertex, 1 for a curve fit vertex and 0 for a plain one. dxfInItem decodes the same bits, so
    // the two must change together.
    const int flags = mType == TsDb::k2dSplineCtlVertex ? 16 : (mType == TsDb::k2dSplineFitVertex ? 8 : (mType == TsDb::k2dCurveFitVertex ? 1 : 0));
    filer->writeInt16(70, static_cast<std::int16_t>(flags));
    return filer->filerStatus();
}

bool TsDb2dVertex::dxfInItem(const TsResBufItem& item)
{
    switch (item.code) {
    case 10: mPosition = item.asPoint(); return true;
    // A negative width is ignored but still reported as consumed, so the previous width stays.
    case 40: if (item.asReal() >= 0.0) mStartWidth = item.asReal(); return true;
    case 41: if (item.asReal() >= 0.0) mEndWidth = item.asReal(); return true;
    case 42: mBulge = item.asReal(); return true;
    case 70: {
        const int f = static_cast<int>(item.asInt());
        // The order of the tests settles combined flags: 24 has both 16 and 8 set and becomes a
        // spline control vertex. Bits other than 16, 8 and 1 have no effect.
        mType = (f & 16) ? TsDb::k2dSplineCtlVertex : (f & 8) ? TsDb::k2dSplineFitVertex : (f & 1) ? TsDb::k2dCurveFitVertex : TsDb::k2dVertex;
        return true;
    }
    default: return TsDbVertex::dxfInItem(item);
    }
}

// 3D vertex

TsDb3dPolylineVertex::TsDb3dPolylineVertex() = default;
TsDb3dPolylineVertex::TsDb3dPolylineVertex(const TsGePoint3d& position) : mPosition(position) {}

TsDb::Vertex3dType TsDb3dPolylineVertex::vertexType() const { assertReadEnabled(); return mType; }
TsGePoint3d TsDb3dPolylineVertex::position() const { assertReadEnabled(); return mPosition; }

Tsrn::ErrorStatus TsDb3dPolylineVertex::setVertexType(TsDb::Vertex3dType type)
{
    assertWriteEnabled();
    mType = type;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDb3dPolylineVertex::setPosition(const TsGePoint3d& p)
{
    assertWriteEnabled();
    mPosition = p;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDb3dPolylineVertex::transformBy(const TsGeMatrix3d& xform)
{
    assertWriteEnabled();
    // The position is the only geometry here, so any matrix can be applied, with no need for the
    // uniform scale that text requires.
    mPosition.transformBy(xform);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDb3dPolylineVertex::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = dwgOutHead(filer, static_cast<std::int16_t>(mType), mPosition);
    if (es != Tsrn::eOk)
        return es;
    // Nothing follows the common head for this kind, so this status covers the head's own writes.
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDb3dPolylineVertex::dwgInFields(TsDbDwgFiler* filer)
{
    std::int16_t type = 0;
    Tsrn::ErrorStatus es = dwgInHead(filer, type, mPosition);
    if (es != Tsrn::eOk)
        return es;
    // Same conversion as in the 2D vertex, with the 3D enum's values.
    mType = storedEnum(type, TsDb::k3dFitVertex, TsDb::k3dSimpleVertex);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDb3dPolylineVertex::dxfOutFields(TsDbDxfFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbVertex::dxfOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeSubclassMarker("TsDb3dPolylineVertex");
    filer->writePoint3d(10, mPosition);
    // Bit 32 is set on every 3D vertex and the type is added to it: a simple vertex writes 32, a
    // fit vertex 40 and a control vertex 48.
    filer->writeInt16(70, static_cast<std::int16_t>(32 | (mType == TsDb::k3dControlVertex ? 16 : 0) |
                                                    (mType == TsDb::k3dFitVertex ? 8 : 0)));
    return filer->filerStatus();
}

bool TsDb3dPolylineVertex::dxfInItem(const TsResBufItem& item)
{
    switch (item.code) {
    case 10: mPosition = item.asPoint(); return true;
    case 70: {
        const int f = static_cast<int>(item.asInt());
        // Bit 32 is not looked at. A value of 48 has bit 16 set and gives a control vertex, 40
        // gives a fit vertex and 32 a simple one, which matches what dxfOutFields writes.
        mType = (f & 16) ? TsDb::k3dControlVertex : (f & 8) ? TsDb::k3dFitVertex : TsDb::k3dSimpleVertex;
        return true;
    }
    default: return TsDbVertex::dxfInItem(item);
    }
}
