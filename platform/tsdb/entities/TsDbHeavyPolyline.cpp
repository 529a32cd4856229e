/*
 * Keeps the vertex objects of a polyline through a TsDbVertexList and carries them along when the
 * polyline is closed, erased, copied or filed. Vertices appended before there is a database wait
 * in the list and are flushed when the polyline is closed in one. Grips, listing and exploding
 * work from geometry supplied by the derived class. For filing, a derived class calls the head
 * function first and the vertex function last, with its own fields in between.
 */
#include <tsdb/entities/TsDbHeavyPolyline.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbListOutput.h>
#include "src/TsDbEntityGeometry.h"
#include "src/TsDbVertexList.h"

TsDbHeavyPolyline::TsDbHeavyPolyline(bool closed) : mClosed(closed), mVertices(std::make_unique<TsDbVertexList>()) {}
TsDbHeavyPolyline::~TsDbHeavyPolyline() = default;

bool TsDbHeavyPolyline::isClosed() const { assertReadEnabled(); return mClosed; }

Tsrn::ErrorStatus TsDbHeavyPolyline::makeClosed()
{
    assertWriteEnabled();
    mClosed = true;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbHeavyPolyline::makeOpen()
{
    assertWriteEnabled();
    mClosed = false;
    return Tsrn::eOk;
}

// A polyline outside a database needs no write-open state, so the check applies only to one that
// has joined.
Tsrn::ErrorStatus TsDbHeavyPolyline::appendVertexObject(TsDbObjectId& newId, TsDbVertex* vertex)
{
    if (!isNotInDatabase())
        assertWriteEnabled();
    return mVertices->append(this, newId, vertex);
}

// The iterator is already started and belongs to the caller.
TsDbObjectIterator* TsDbHeavyPolyline::vertexIterator() const
{
    assertReadEnabled();
    auto* it = new TsDbObjectIterator(mVertices->ids());
    it->start();
    return it;
}

int TsDbHeavyPolyline::numVertices() const
{
    assertReadEnabled();
    return static_cast<int>(mVertices->size());
}

Tsrn::ErrorStatus TsDbHeavyPolyline::copyFrom(const TsRxObject* other)
{
    Tsrn::ErrorStatus es = TsDbCurve::copyFrom(other);
    const auto* src = dynamic_cast<const TsDbHeavyPolyline*>(other);
    if (es == Tsrn::eOk && src && isNotInDatabase()) {
        // A free-standing copy gets its own vertices instead of the source's ids.
        mVertices = std::make_unique<TsDbVertexList>();
        mVertices->copyPendingFrom(*src->mVertices);
    }
    return es;
}

Tsrn::ErrorStatus TsDbHeavyPolyline::subClose()
{
    Tsrn::ErrorStatus es = TsDbCurve::subClose();
    // Pending vertices can join only once the polyline has a database; without one they stay
    // pending for a later close.
    if (mVertices->hasPending() && database())
        mVertices->flush(this);
    return es;
}

Tsrn::ErrorStatus TsDbHeavyPolyline::subErase(bool erasing)
{
    Tsrn::ErrorStatus es = TsDbCurve::subErase(erasing);
    // When the base refuses, the vertices are left alone, so polyline and vertices do not end up
    // in different states. The flag is passed on, so bringing the polyline back also reaches its
    // vertices.
    if (es != Tsrn::eOk)
        return es;
    mVertices->eraseAll(erasing);
    return Tsrn::eOk;
}

// Adds one point and one snap mode per vertex, which keeps the two lists parallel.
Tsrn::ErrorStatus TsDbHeavyPolyline::getGripPoints(std::vector<TsGePoint3d>& gripPoints, std::vector<int>& osnapModes,
                                                   std::vector<int>&) const
{
    assertReadEnabled();
    for (const TsGePoint3d& p : worldVertices()) {
        gripPoints.push_back(p);
        osnapModes.push_back(TsDb::kOsModeEnd);
    }
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbHeavyPolyline::explode(std::vector<TsDbEntity*>& entitySet) const
{
    assertReadEnabled();
    TsDbEntityGeometry::explodeSegments(*this, entitySet);
    return Tsrn::eOk;
}

void TsDbHeavyPolyline::listVertices(const char* kind) const
{
    assertReadEnabled();
    std::string out;
    listCommon(out, "POLYLINE");
    out += std::string("                  ") + kind + (mClosed ? "Closed" : "Open") + "\n";
    for (const TsGePoint3d& p : worldVertices())
        out += "          at point  " + formatPoint(p) + "\n";
    tsdbListPrint(out);
}

// The order of type and closed flag must match dwgInHead, since the binary record carries no field
// names.
Tsrn::ErrorStatus TsDbHeavyPolyline::dwgOutHead(TsDbDwgFiler* filer, std::int16_t type) const
{
    Tsrn::ErrorStatus es = TsDbCurve::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeInt16(type);
    filer->writeBool(mClosed);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbHeavyPolyline::dwgInHead(TsDbDwgFiler* filer, std::int16_t& type)
{
    Tsrn::ErrorStatus es = TsDbCurve::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->readInt16(&type);
    filer->readBool(&mClosed);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbHeavyPolyline::dwgOutVertices(TsDbDwgFiler* filer) const
{
    mVertices->dwgOut(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbHeavyPolyline::dwgInVertices(TsDbDwgFiler* filer)
{
    // Checks for an earlier read failure first, because the head and the derived class's fields
    // may have been read without a check, and a vertex list read from there would be meaningless.
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    return mVertices->dwgIn(filer);
}
