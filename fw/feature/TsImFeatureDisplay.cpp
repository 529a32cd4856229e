/*
 * Keeps a feature's wire image as a list of polylines on the heap and draws it for a viewport. The
 * first append makes the list and clearing drops it, so a null list is the normal state of a
 * display without an image. Copies are deep and are added through the same append step, which is
 * why assignment and copying clear this display first. Filing writes the base data and a zero
 * count, while reading accepts a count with points and checks it against the filer's size.
 */
#include "feature/TsImFeatureDisplay.h"

#include <tsdb/TsDbDwgFiler.h>

#include <cstdint>

FW_DEFINE_DATABASE_APP(TsImFeatureDisplay, TsImSymbolDisplay, "FWFEATUREDISPLAY", "TSME_MODULE_NAME");

namespace {
constexpr std::size_t kInitialRoom = 8;
// Three coordinates, so 24 bytes with 8-byte doubles; reading uses it to test whether a point
// count can fit.
constexpr std::uint32_t kPointBytes = 3 * sizeof(double);
} // namespace

// The base is default-constructed, so of the other display just the parent pointer and the
// polylines come over.
TsImFeatureDisplay::TsImFeatureDisplay(const TsImFeatureDisplay& other)
    : TsImSymbolDisplay(), mpParentSymbol(other.mpParentSymbol)
{
    copyPolylines(other);
}

TsImFeatureDisplay& TsImFeatureDisplay::operator=(const TsImFeatureDisplay& other)
{
    // Without this test clear would destroy the very list that is about to be copied.
    if (this != &other) {
        mpParentSymbol = other.mpParentSymbol;
        clear();
        copyPolylines(other);
    }
    return *this;
}

TsImFeatureDisplay::~TsImFeatureDisplay() { clear(); }

void TsImFeatureDisplay::copyPolylines(const TsImFeatureDisplay& other)
{
    if (!other.mpPolylines)
        return;
    for (const auto& p : *other.mpPolylines)
        if (p)
            appendPolyline(std::make_unique<Polyline>(*p));
}

void TsImFeatureDisplay::copy(const TsImFeatureDisplay& other)
{
    // Unlike assignment, a source without a list leaves this display's polylines as they are, and
    // the parent pointer is not touched.
    if (!other.mpPolylines || &other == this)
        return;
    clear();
    copyPolylines(other);
}

void TsImFeatureDisplay::clear() { mpPolylines.reset(); }

void TsImFeatureDisplay::appendPolyline(std::unique_ptr<Polyline> polyline)
{
    if (!mpPolylines) {
        mpPolylines = std::make_unique<PolylineList>();
        mpPolylines->reserve(kInitialRoom);
    }
    mpPolylines->push_back(std::move(polyline));
}

TsDbObjectId TsImFeatureDisplay::obtainSymbolId(TsDbDatabase* db, const TsDbObjectId& space,
                                                const TsImSymbolDisplay* other)
{
    return TsImSymbolDisplay::getSymbolId(db, space, TsImFeatureDisplay::desc(), other);
}

bool TsImFeatureDisplay::worldDraw(TsGiWorldDraw*) const
{
    assertReadEnabled();
    return false; // drawn per viewport
}

void TsImFeatureDisplay::viewportDraw(TsGiViewportDraw* vd) const
{
    assertReadEnabled();
    if (!vd || !mpPolylines || mpPolylines->empty())
        return;
    setColorAndLtype(vd);
    for (const auto& p : *mpPolylines) {
        // A single point has no segment to draw.
        if (!p || p->size() < 2)
            continue;
        for (std::size_t i = 0; i + 1 < p->size(); ++i) {
            const TsGePoint3d segment[2] = {(*p)[i], (*p)[i + 1]};
            vd->geometry().polyline(2, segment, nullptr, -1);
        }
    }
    restoreColorAndLtype(vd);
}

Tsrn::ErrorStatus TsImFeatureDisplay::transformBy(const TsGeMatrix3d& xform)
{
    if (!mpPolylines)
        return Tsrn::eOk;
    // Reached just when there is a list to change; without one the call succeeds even on a display
    // not open for write.
    assertWriteEnabled();
    for (auto& p : *mpPolylines)
        if (p)
            for (TsGePoint3d& pt : *p)
                pt.transformBy(xform);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsImFeatureDisplay::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsImSymbolDisplay::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Stands where dwgInFields expects the polyline count, so the two must change together.
    return filer->writeInt32(0);
}

Tsrn::ErrorStatus TsImFeatureDisplay::dwgInFields(TsDbDwgFiler* filer)
{
    clear();
    Tsrn::ErrorStatus es = TsImSymbolDisplay::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    std::int32_t n = 0;
    es = filer->readInt32(&n);
    // Counts come from outside: none may promise more than the record holds.
    if (es == Tsrn::eOk && n > 0 && static_cast<std::uint64_t>(n) * sizeof(std::int32_t) > filer->size())
        return Tsrn::eEndOfFile;
    if (es == Tsrn::eOk && n > 0) {
        // Room is reserved for a fixed 8 entries rather than for n, so a large count read from the
        // record does not set the size of the allocation.
        mpPolylines = std::make_unique<PolylineList>();
        mpPolylines->reserve(kInitialRoom);
    }
    for (std::int32_t i = 0; es == Tsrn::eOk && i < n; ++i) {
        std::int32_t m = 0;
        es = filer->readInt32(&m);
        if (es != Tsrn::eOk)
            break;
        // The product is formed in 64 bits so that it cannot wrap: m = 10 needs 240 bytes, and a
        // smaller filer size ends the read.
        if (m > 0 && static_cast<std::uint64_t>(m) * kPointBytes > filer->size()) {
            es = Tsrn::eEndOfFile;
            break;
        }
        auto polyline = std::make_unique<Polyline>();
        for (std::int32_t k = 0; es == Tsrn::eOk && k < m; ++k) {
            TsGePoint3d pt;
            es = filer->readPoint3d(&pt);
            polyline->push_back(pt);
        }
        // A point count of zero or less reads no points and adds no polyline, but the loop goes on
        // to the next one.
        if (es == Tsrn::eOk && m > 0)
            appendPolyline(std::move(polyline));
    }
    if (es != Tsrn::eOk)
        clear(); // a damaged record leaves no half-read image
    return es;
}
