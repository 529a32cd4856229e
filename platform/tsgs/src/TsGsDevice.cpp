// Rendering: triangles flat shaded by the angle between their normal and the line of
// sight, with a depth buffer; lines drawn over the faces they lie on (a small depth
// allowance keeps a body's edges from sinking into its own faces).
#include <tsgs/TsGsDevice.h>
#include <tsgs/TsGsView.h>

#include <fileio/FileIoReplace.h>
#include <gkr/api.h>
#include <gkr/facets.h>
#include <tsdb/TsDbObject.h>
#include <tsdb/entities/TsDbModelerEntity.h>
#include <tsdb/entities/TsGiRecordingDraw.h>

#include <png.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr std::uint32_t kBackground = 0xffffff;
constexpr std::uint32_t kEdgeColor = 0x000000;
constexpr double kFacetTolerance = 1e-3; // chordal tolerance relative to the body's box

// The picture and its depth buffer, indexed alike and held by reference, so successive views draw
// into the same two. A larger z is nearer to the viewer.
struct Target {
    int w, h;
    std::vector<std::uint32_t>& px;
    std::vector<double>& depth;
    double edgeAllowance;

    void plot(int x, int y, double z, std::uint32_t c, double allowance)
    {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        // Rows are stored top to bottom while y counts upward: with h = 100, y = 0 lands in row
        // 99.
        const std::size_t i = static_cast<std::size_t>(h - 1 - y) * w + x;
        // Equal depth passes, so of two things at the same depth the one drawn later shows.
        if (z + allowance < depth[i])
            return;
        // A line let through by its allowance may lie slightly behind the face. Keeping the larger
        // depth stops it from lowering the buffer, which would let something farther away paint
        // over the pixel later.
        depth[i] = std::max(depth[i], z);
        px[i] = c;
    }
};

TsGePoint3d toDevice(const TsGeMatrix3d& m, double x, double y, double z) { return m * TsGePoint3d(x, y, z); }

// The limit on x and y also keeps the later conversions to int within range; z only has to be
// finite.
bool usable(const TsGePoint3d& p)
{
    // Far outside the picture counts as not drawable: the loops below walk pixels.
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::fabs(p.x) < 1e7 && std::fabs(p.y) < 1e7;
}

void fillTriangle(Target& t, const TsGePoint3d (&p)[3], std::uint32_t c)
{
    for (const auto& q : p)
        if (!usable(q))
            return;
    // Twice the signed area. The weights below are divided by it, so its sign cancels and
    // triangles of either winding are filled.
    const double area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
    // A triangle seen edge-on covers no area, and dividing by it would make the weights
    // meaningless.
    if (std::fabs(area) < 1e-12)
        return;
    // The triangle's bounding box is cut to the picture, so parts outside cost no loop steps.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({p[0].x, p[1].x, p[2].x}))));
    const int x1 = std::min(t.w - 1, static_cast<int>(std::ceil(std::max({p[0].x, p[1].x, p[2].x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({p[0].y, p[1].y, p[2].y}))));
    const int y1 = std::min(t.h - 1, static_cast<int>(std::ceil(std::max({p[0].y, p[1].y, p[2].y}))));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            // Each pixel is tested at its centre. a, b and g are the weights of the three corners
            // and sum to 1. For corners (0,0), (4,0), (0,4) the area value is 16, and pixel (0,0)
            // gets a = 0.75, b = 0.125, g = 0.125.
            const double sx = x + 0.5, sy = y + 0.5;
            const double a = ((p[1].x - sx) * (p[2].y - sy) - (p[2].x - sx) * (p[1].y - sy)) / area;
            const double b = ((p[2].x - sx) * (p[0].y - sy) - (p[0].x - sx) * (p[2].y - sy)) / area;
            const double g = 1.0 - a - b;
            // A weight of exactly 0 is accepted, so a centre on an edge shared by two triangles
            // counts as inside both.
            if (a < 0 || b < 0 || g < 0)
                continue;
            t.plot(x, y, a * p[0].z + b * p[1].z + g * p[2].z, c, 0.0);
        }
    }
}

void drawLine(Target& t, const TsGePoint3d& a, const TsGePoint3d& b, std::uint32_t c)
{
    if (!usable(a) || !usable(b))
        return;
    // One step per pixel along the longer axis: from (0,0) to (3.5,1) takes 4 steps. The minimum
    // of 1 keeps a line seen end-on from dividing by zero and still plots its pixel.
    const int steps = std::max(1, static_cast<int>(std::ceil(std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y)))));
    for (int i = 0; i <= steps; ++i) {
        const double s = static_cast<double>(i) / steps;
        t.plot(static_cast<int>(std::floor(a.x + (b.x - a.x) * s)), static_cast<int>(std::floor(a.y + (b.y - a.y) * s)),
               a.z + (b.z - a.z) * s, c, t.edgeAllowance);
    }
}

// The 0.35 floor keeps a face seen edge-on from going as black as the edges: red runs from 42 at
// lightness 0 to 120 at lightness 1.
std::uint32_t shade(double lightness)
{
    // A steel blue, darker as the face turns away from the viewer.
    const double l = 0.35 + 0.65 * std::clamp(lightness, 0.0, 1.0);
    const auto ch = [&](double v) { return static_cast<std::uint32_t>(std::lround(v * l)); };
    return ch(120) << 16 | ch(160) << 8 | ch(210);
}

// Turns a recorded primitive into a chain of points that the caller joins with lines; fewer than
// two points draw nothing.
std::vector<TsGePoint3d> primitivePoints(const TsGiPrimitive& p)
{
    if (p.kind == TsGiPrimitive::kPolyline || p.kind == TsGiPrimitive::kPolygon) {
        std::vector<TsGePoint3d> pts = p.points;
        // Repeating the first point closes the outline.
        if (p.kind == TsGiPrimitive::kPolygon && !pts.empty())
            pts.push_back(pts.front());
        return pts;
    }
    if (p.kind != TsGiPrimitive::kCircle && p.kind != TsGiPrimitive::kCircularArc)
        return {}; // text, rays and construction lines are not shown in a preview
    const double sweep = p.kind == TsGiPrimitive::kCircle ? 2 * std::numbers::pi : p.sweepAngle;
    const TsGeVector3d n = p.normal.length() > 0 ? p.normal.normal() : TsGeVector3d(0, 0, 1);
    // A full circle may start anywhere, so any perpendicular to the normal will do; an arc has to
    // begin at its own start vector.
    TsGeVector3d s = p.kind == TsGiPrimitive::kCircle ? n.perpVector() : p.startVector;
    s = s.length() > 0 ? s.normal() : n.perpVector();
    // u is a quarter turn from s about n, so a positive sweep runs counter-clockwise seen from the
    // tip of n.
    const TsGeVector3d u = n.crossProduct(s);
    std::vector<TsGePoint3d> pts;
    // The step count doesn't depend on the sweep: a full circle gets chords of 5 degrees, a
    // quarter arc chords of 1.25 degrees.
    const int steps = 72;
    for (int i = 0; i <= steps; ++i) {
        const double a = sweep * i / steps;
        pts.push_back(p.center + (s * std::cos(a) + u * std::sin(a)) * p.radius);
    }
    return pts;
}

} // namespace

Tsrn::ErrorStatus TsGsDevice::onSize(int width, int height)
{
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return Tsrn::eInvalidInput;
    mWidth = width;
    mHeight = height;
    mPixels.assign(static_cast<std::size_t>(width) * height, kBackground);
    // The world-to-device matrix depends on the device size, so each view has to be drawn again.
    for (TsGsView* v : mViews)
        v->invalidate();
    return Tsrn::eOk;
}

bool TsGsDevice::add(TsGsView* view)
{
    if (view == nullptr || view->mDevice == this)
        return false;
    // Leaving the old device first keeps the view in one device's list only; erase also clears
    // mDevice, which is set again below.
    if (view->mDevice)
        view->mDevice->erase(view);
    mViews.push_back(view);
    view->mDevice = this;
    view->invalidate();
    return true;
}

// Only unlinks the view, which stays alive. The picture keeps showing it until the next update.
bool TsGsDevice::erase(TsGsView* view)
{
    auto it = std::find(mViews.begin(), mViews.end(), view);
    if (it == mViews.end())
        return false;
    mViews.erase(it);
    view->mDevice = nullptr;
    return true;
}

void TsGsDevice::update()
{
    std::fill(mPixels.begin(), mPixels.end(), kBackground);
    mSkipped = 0;
    // One depth buffer serves all the views, so they hide each other by depth and not by their
    // order. Minus infinity lets the first finite depth at a pixel pass.
    std::vector<double> depth(mPixels.size(), -std::numeric_limits<double>::infinity());
    for (TsGsView* v : mViews)
        renderView(*v, depth);
}

void TsGsDevice::renderView(const TsGsView& view, std::vector<double>& depth)
{
    const TsGeMatrix3d m = view.worldToDeviceMatrix();
    const TsGeVector3d sight = (view.position() - view.target()).normal();
    // Depth is in world units: edges win over faces within a pixel's worth of depth.
    const double pixelSize = std::max(view.fieldWidth() / std::max(mWidth, 1), view.fieldHeight() / std::max(mHeight, 1));
    Target t{mWidth, mHeight, mPixels, depth, 2 * pixelSize};
    for (const auto& [id, model] : view.objects()) {
        TsDbEntity* e = nullptr;
        if (tsdbOpenObject(e, id, TsDb::kForRead) != Tsrn::eOk) {
            ++mSkipped;
            continue;
        }
        auto* modeler = dynamic_cast<TsDbModelerEntity*>(e);
        ENTITY* body = modeler ? modeler->body() : nullptr;
        // Anything without a body of this type, including a modeler entity whose body is null, is
        // drawn from its recorded lines instead.
        if (body && body->identity() == BODY_TYPE) {
            body_facets f;
            if (!api_facet_body(static_cast<BODY*>(body), kFacetTolerance, f).ok()) {
                ++mSkipped;
            } else {
                if (view.mode() == TsGsView::kShadedWithEdges)
                    for (const facet_triangle& tri : f.triangles) {
                        const TsGePoint3d q[3] = {toDevice(m, tri.p[0].x(), tri.p[0].y(), tri.p[0].z()),
                                                  toDevice(m, tri.p[1].x(), tri.p[1].y(), tri.p[1].z()),
                                                  toDevice(m, tri.p[2].x(), tri.p[2].y(), tri.p[2].z())};
                        const TsGeVector3d n(tri.normal.x(), tri.normal.y(), tri.normal.z());
                        // The absolute value shades a face the same whichever way its normal
                        // points.
                        fillTriangle(t, q, shade(std::fabs(n.dotProduct(sight))));
                    }
                // Edges come after the faces so that they are tested against this body's depths.
                // In wireframe no faces fill the buffer, so the body's rear edges show too.
                for (const auto& line : f.edges)
                    for (std::size_t i = 1; i < line.size(); ++i)
                        drawLine(t, toDevice(m, line[i - 1].x(), line[i - 1].y(), line[i - 1].z()),
                                 toDevice(m, line[i].x(), line[i].y(), line[i].z()), kEdgeColor);
            }
        } else {
            TsGiRecordingDraw draw;
            draw.setView(view.position(), view.target());
            draw.drawEntity(e);
            for (const TsGiPrimitive& p : draw.primitives()) {
                const std::vector<TsGePoint3d> pts = primitivePoints(p);
                for (std::size_t i = 1; i < pts.size(); ++i)
                    drawLine(t, m * pts[i - 1], m * pts[i], kEdgeColor);
            }
        }
        // Reached from each branch above, a failed faceting included, so an opened object is
        // closed again.
        e->close();
    }
}

std::uint32_t TsGsDevice::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return kBackground;
    return mPixels[static_cast<std::size_t>(mHeight - 1 - y) * mWidth + x];
}

namespace {
// libpng hands over the encoded bytes piece by piece; the io pointer is the string given to
// png_set_write_fn.
void appendPng(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}
} // namespace

Tsrn::ErrorStatus TsGsDevice::writePng(const std::string& path, std::string* why) const
{
    if (mWidth < 1 || mHeight < 1) {
        if (why)
            *why = "the device has no size";
        return Tsrn::eInvalidInput;
    }
    // Both buffers are made before setjmp, so a jump back skips no construction or destruction of
    // them.
    std::string data;
    std::vector<png_byte> row(static_cast<std::size_t>(mWidth) * 3);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        if (why)
            *why = "out of memory";
        return Tsrn::eOutOfMemory;
    }
    // The encoder reports its failures by jumping back here; nothing it holds needs a destructor.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        if (why)
            *why = "the picture could not be encoded";
        return Tsrn::eFileWriteErr;
    }
    png_set_write_fn(png, &data, appendPng, nullptr);
    png_set_IHDR(png, info, mWidth, mHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < mHeight; ++y) {
        for (int x = 0; x < mWidth; ++x) {
            // mPixels already runs top to bottom as PNG rows do, so y isn't flipped here as it is
            // in pixel.
            const std::uint32_t c = mPixels[static_cast<std::size_t>(y) * mWidth + x];
            // The casts keep the low 8 bits: 0x78a0d2 becomes the bytes 78, a0, d2.
            row[3 * x] = static_cast<png_byte>(c >> 16);
            row[3 * x + 1] = static_cast<png_byte>(c >> 8);
            row[3 * x + 2] = static_cast<png_byte>(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The file is touched only after the whole picture is encoded in memory, so an encoding
    // failure leaves an existing file as it was.
    if (!FileIoReplace::write(path, data, why))
        return Tsrn::eFileWriteErr;
    return Tsrn::eOk;
}
