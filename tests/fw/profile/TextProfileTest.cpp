// Text profiles: glyph outlines read from an installed TrueType font, turned into
// tagged contour wires and sheets fitted into the text box.
#include "ProfileTestSupport.h"

#include "depid/ATTRIB_PROFTAG.h"
#include "profile/ContourSeparation.h"
#include "profile/ContourWireCollector.h"
#include "profile/KlvxTextProfile.h"
#include "profile/TextOutline.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

constexpr const char* kFace = "DejaVu Sans";

// The tests read the fonts of the system's DejaVu package only.
void useDejaVu()
{
    static const bool once = [] {
        setenv("FW_FONT_PATH", "/usr/share/fonts/truetype/dejavu", 1);
        winReloadFonts();
        return true;
    }();
    (void)once;
}

LOGFONTA font(const char* face = kFace)
{
    LOGFONTA lf;
    std::memset(&lf, 0, sizeof lf);
    lf.lfWeight = FW_NORMAL;
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", face);
    return lf;
}

// The x advance of a character at em size.
int advanceOf(unsigned ch)
{
    LOGFONTA lf = font();
    lf.lfHeight = -2048;
    HDC dc = GetDC(winMainWindow());
    HFONT f = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(dc, f);
    GLYPHMETRICS gm{};
    MAT2 id{};
    id.eM11.value = id.eM22.value = 1;
    GetGlyphOutlineA(dc, ch, GGO_METRICS, &gm, 0, nullptr, &id);
    SelectObject(dc, old);
    DeleteObject(f);
    ReleaseDC(winMainWindow(), dc);
    int adv = gm.gmCellIncX;
    return adv == static_cast<int>(gm.gmBlackBoxX & 0xFFFF) && adv > 0 ? adv + 1 : adv;
}

struct Collected {
    std::vector<ENTITY_LIST> glyphs;
    ~Collected()
    {
        for (ENTITY_LIST& l : glyphs)
            deleteBodies(l);
    }
};

TEST(TextOutline, GlyphsContoursAndPenOffsets)
{
    useDejaVu();
    {
        const TextOutline o(font(), "O");
        ASSERT_EQ(o.glyphs().size(), 1u);
        EXPECT_EQ(o.glyphs()[0]->contours().size(), 2u);
    }
    for (const char* blank : {"", "   "}) {
        const TextOutline o(font(), blank);
        EXPECT_TRUE(o.glyphs().empty()) << '"' << blank << '"';
    }
    // A blank moves the pen by the advance of M.
    const TextOutline o(font(), "A A");
    ASSERT_EQ(o.glyphs().size(), 2u);
    EXPECT_EQ(o.glyphs()[0]->penX(), 0);
    EXPECT_EQ(o.glyphs()[1]->penX(), advanceOf('A') + advanceOf('M'));
    EXPECT_GT(advanceOf('M'), 0);
    // A face that is not installed gives nothing.
    EXPECT_TRUE(TextOutline(font("No Such Face"), "A").glyphs().empty());
}

TEST(TextOutline, SegmentsGiveCubicSpansAndPolylines)
{
    GlyphOutline glyph;
    glyph.setPenOffset(100, 0);
    auto fx = [](double x, double y) { return FixedPoint{FwFixed::fromDouble(x), FwFixed::fromDouble(y)}; };
    // Three points: one span from the first to the last.
    OutlineSegment one(OutlineSegment::kQuadraticSpline, glyph);
    one.points() = {fx(0, 0), fx(3, 3), fx(6, 0)};
    auto lists = one.pointLists();
    ASSERT_EQ(lists.size(), 1u);
    ASSERT_EQ(lists[0].size(), 4u);
    EXPECT_NEAR(lists[0][0].x(), 100, 1e-9);
    EXPECT_NEAR(lists[0][1].x(), 102, 1e-4);   // 2/3 control + 1/3 start
    EXPECT_NEAR(lists[0][1].y(), 2, 1e-4);
    EXPECT_NEAR(lists[0][3].x(), 106, 1e-9);
    // Four points: two spans meeting at the midpoint of the two controls.
    OutlineSegment two(OutlineSegment::kQuadraticSpline, glyph);
    two.points() = {fx(0, 0), fx(2, 4), fx(6, 4), fx(8, 0)};
    lists = two.pointLists();
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_NEAR(lists[0][3].x(), 104, 1e-9);
    EXPECT_NEAR(lists[0][3].y(), 4, 1e-9);
    EXPECT_NEAR(lists[1][0].x(), 104, 1e-9);
    EXPECT_NEAR(lists[1][3].x(), 108, 1e-9);
    // Points closer than 1e-6 make one vertex; too few points give nothing.
    OutlineSegment line(OutlineSegment::kLine, glyph);
    line.points() = {fx(0, 0), FixedPoint{0, 0}, fx(5, 0)};
    lists = line.pointLists();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].size(), 2u);
    OutlineSegment lone(OutlineSegment::kLine, glyph);
    lone.points() = {fx(0, 0)};
    EXPECT_TRUE(lone.pointLists().empty());
}

// A native buffer: one polygon, a line record and a spline record.
std::vector<unsigned char> polygon(bool splineEndsAtStart, std::int32_t extraCb = 0)
{
    auto pfx = [](int x, int y) {
        POINTFX p{};
        p.x.value = static_cast<short>(x);
        p.y.value = static_cast<short>(y);
        return p;
    };
    std::vector<unsigned char> rec;
    auto put = [&](const void* d, std::size_t n) {
        const auto* c = static_cast<const unsigned char*>(d);
        rec.insert(rec.end(), c, c + n);
    };
    WORD type = TT_PRIM_LINE, count = 1;
    put(&type, 2), put(&count, 2);
    POINTFX p = pfx(10, 0);
    put(&p, sizeof p);
    type = TT_PRIM_QSPLINE, count = 2;
    put(&type, 2), put(&count, 2);
    p = pfx(10, 10);
    put(&p, sizeof p);
    p = splineEndsAtStart ? pfx(0, 0) : pfx(0, 10);
    put(&p, sizeof p);
    TTPOLYGONHEADER h{};
    h.cb = static_cast<DWORD>(sizeof h + rec.size() + extraCb);
    h.dwType = TT_POLYGON_TYPE;
    h.pfxStart = pfx(0, 0);
    std::vector<unsigned char> out(reinterpret_cast<unsigned char*>(&h), reinterpret_cast<unsigned char*>(&h) + sizeof h);
    out.insert(out.end(), rec.begin(), rec.end());
    return out;
}

TEST(TextOutline, NativeBufferClosesContoursAndRefusesDamage)
{
    for (bool atStart : {true, false}) {
        GlyphOutline g;
        const auto buf = polygon(atStart);
        ASSERT_TRUE(g.parseNative(buf.data(), buf.size()));
        ASSERT_EQ(g.contours().size(), 1u);
        // A spline already at the start adds no closing line.
        EXPECT_EQ(g.contours()[0]->segments().size(), atStart ? 2u : 3u) << atStart;
    }
    const auto longCb = polygon(true, 64);
    GlyphOutline damaged;
    EXPECT_FALSE(damaged.parseNative(longCb.data(), longCb.size()));
    EXPECT_TRUE(damaged.contours().empty());
    const auto whole = polygon(true);
    GlyphOutline cut;
    EXPECT_FALSE(cut.parseNative(whole.data(), whole.size() - 3));
    // A damaged cmap table maps nothing.
    const unsigned char cmap[] = {0, 0, 0, 5, 0, 3, 0, 1, 0, 0, 0, 12};
    EXPECT_EQ(TextOutline::glyphIndex(cmap, sizeof cmap, 'A'), 0u);
    EXPECT_EQ(TextOutline::glyphIndex(nullptr, 0, 'A'), 0u);
}

TEST(TextOutline, CollectorMakesOneClosedWirePerContour)
{
    useDejaVu();
    ContourWireCollector c;
    TextOutline(font(), "Oi").accept(c);
    Collected r{c.takeResult()};
    ASSERT_EQ(r.glyphs.size(), 2u);
    EXPECT_EQ(r.glyphs[0].iteration_count(), 2);   // O: outer and inner contour
    EXPECT_EQ(r.glyphs[1].iteration_count(), 2);   // i: stem and dot
    for (ENTITY_LIST& l : r.glyphs)
        for (ENTITY* e = l.first(); e != nullptr; e = l.next()) {
            BODY* b = nullptr;
            ASSERT_TRUE(api_copy_body(static_cast<BODY*>(e), b).ok());
            EXPECT_TRUE(api_cover_wires(b).ok());   // closed and planar
            api_del_entity(b);
        }
}

// A contour through (2,2) twice (two triangles meeting at their tips): its second pass
// moves 5 % towards (0,4) before it is covered; a contour without such a point is left
// as it is.
TEST(TextOutline, AContourPassingTwiceThroughAPointIsSeparatedBeforeCovering)
{
    const std::vector<position> bowTie{{0, 0, 0}, {2, 2, 0}, {4, 0, 0}, {4, 4, 0}, {2, 2, 0}, {0, 4, 0}, {0, 0, 0}};
    const std::vector<position> square{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}};
    const auto wire = [](const std::vector<position>& pts) {
        BODY* b = nullptr;
        EXPECT_TRUE(api_make_wire(nullptr, static_cast<int>(pts.size()), pts.data(), b).ok());
        return b;
    };
    const auto positions = [](BODY* b) {
        std::vector<position> out;
        for (ENTITY* v : b->entities(GK_VERTEX))
            out.push_back(static_cast<VERTEX*>(v)->coords());
        return out;
    };
    BODY* w = wire(bowTie);
    FwProfile::separateTouchingPoints(w);
    const std::vector<position> at = positions(w);
    ASSERT_EQ(at.size(), 6u);
    EXPECT_TRUE(same_point(at[1], position(2, 2, 0)));
    EXPECT_TRUE(same_point(at[4], position(1.9, 2.1, 0), 1e-9));
    ASSERT_TRUE(api_cover_wires(w).ok());
    double area = 0, accuracy = 0;
    ASSERT_TRUE(api_ent_area(w, 1e-6, area, accuracy).ok());
    // The two triangles (4 each) joined by the sliver (2,2) (4,4) (1.9,2.1) of 0.2.
    EXPECT_NEAR(area, 8.2, 1e-9);
    api_del_entity(w);

    BODY* plain = wire(square);
    const std::vector<position> before = positions(plain);
    FwProfile::separateTouchingPoints(plain);
    const std::vector<position> after = positions(plain);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_TRUE(same_point(after[i], before[i]));
    api_del_entity(plain);
}

// A part with a text box: four sketch lines from p0 (baseline p0 p1, height p1 p2).
struct TextFixture : ProfileFixture {
    TsDbObjectId text;

    TextFixture(const std::string& s, std::vector<TsGePoint3d> box = {{0, 0, 0}, {30, 0, 0}, {30, 10, 0}, {0, 10, 0}},
                const char* face = kFace)
    {
        useDejaVu();
        static const bool registered = (KlvxTextProfile::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        for (std::size_t k = 0; k < 4; ++k)
            lineNode(box[k], box[(k + 1) % 4]);
        auto* p = new KlvxTextProfile(DbRef__TsFwPart(part), plane, DbRef<TsFwConstraintGroup>(group));
        p->setText(s);
        p->setFont(font(face));
        text = addFeature(p, "TextProfile1");
    }
    DbRef<KlvxTextProfile> open() { return DbRef<KlvxTextProfile>(text, TsDb::kForWrite); }
};

int innerLoops(const ENTITY_LIST& bodies)
{
    int n = 0;
    for (int i = 0; i < bodies.count(); ++i)
        if (auto* b = static_cast<BODY*>(bodies[i]))
            n += static_cast<int>(b->entities(GK_LOOP).size()) - static_cast<int>(b->entities(GK_FACE).size());
    return n;
}

TEST(TextProfile, GlyphsBecomeSheetsWithHolesFittedIntoTheBox)
{
    struct Case {
        const char* text;
        int sheets, holes;
    } cases[] = {{"O", 1, 1}, {"oo", 2, 2}, {"l", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextFixture f(c.text);
        auto p = f.open();
        ENTITY_LIST sheets;
        ASSERT_EQ(p->getLaminarBodies(sheets, false, nullptr), Fw::eOk);
        EXPECT_EQ(sheets.iteration_count(), c.sheets);
        EXPECT_EQ(faceCount(sheets), c.sheets);
        EXPECT_EQ(innerLoops(sheets), c.holes);
        box all;
        for (ENTITY* e = sheets.first(); e != nullptr; e = sheets.next())
            all |= get_body_box(static_cast<BODY*>(e));
        // Lower-left on the first corner, the box's height (10) the outline's.
        EXPECT_NEAR(all.low().x(), 0, 1e-3);
        EXPECT_NEAR(all.low().y(), 0, 1e-3);
        EXPECT_NEAR(all.high().y(), 10, 1e-3);
        EXPECT_GT(areaOf(sheets), 0);
        deleteBodies(sheets);
    }
}

TEST(TextProfile, ContoursCarryTheirNumberInTheTag)
{
    TextFixture f("O");
    auto p = f.open();
    ENTITY_LIST sheets;
    ASSERT_EQ(p->getLaminarBodies(sheets, false, nullptr), Fw::eOk);
    std::set<int> contours;
    for (ENTITY* b = sheets.first(); b != nullptr; b = sheets.next())
        for (ENTITY* co : static_cast<BODY*>(b)->entities(GK_COEDGE)) {
            std::uint16_t tag = 0;
            const bool tagged = FwDepId::profileTag(co, tag) || FwDepId::profileTag(static_cast<COEDGE*>(co)->edge(), tag);
            EXPECT_TRUE(tagged);
            contours.insert(tag >> 10);
        }
    EXPECT_EQ(contours, (std::set<int>{0, 1}));
    deleteBodies(sheets);

    // The wire of all contours: contour number 0 on every contour.
    BODY* wire = nullptr;
    ASSERT_EQ(p->getWire(wire, 0, nullptr, -1), Fw::eOk);
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(wire->entities(GK_WIRE).size(), 2u);
    for (ENTITY* co : wire->entities(GK_COEDGE)) {
        std::uint16_t tag = 0xFFFF;
        EXPECT_TRUE(FwDepId::profileTag(co, tag));
        EXPECT_LT(tag, 1024);
    }
    api_del_entity(wire);
}

TEST(TextProfile, ARotatedBoxWritesUpwardsAtItsHeight)
{
    // Baseline up the y axis from (0, 0); the height side runs to -x.
    TextFixture f("AB", {{0, 0, 0}, {0, 5, 0}, {-8, 5, 0}, {-8, 0, 0}});
    auto p = f.open();
    BODY* wire = nullptr;
    ASSERT_EQ(p->getWire(wire, 0, nullptr, -1), Fw::eOk);
    const box b = get_body_box(wire);
    EXPECT_NEAR(b.high().x() - b.low().x(), 8, 1e-3);   // the box height, whatever the baseline length
    EXPECT_GT(b.high().y() - b.low().y(), 8);          // two letters written upwards
    EXPECT_NEAR(b.low().y(), 0, 1e-3);
    api_del_entity(wire);
    const double ratio = p->getTextHToLRatio();
    EXPECT_GT(ratio, 0.3);
    EXPECT_LT(ratio, 1.0);
}

TEST(TextProfile, BadInputGivesAClearStatusAndNothing)
{
    {
        TextFixture f("");
        auto p = f.open();
        BODY* wire = reinterpret_cast<BODY*>(1);
        EXPECT_EQ(p->getWire(wire, 0, nullptr, -1), Fw::eOk);
        EXPECT_EQ(wire, nullptr);
        ENTITY_LIST sheets;
        EXPECT_EQ(p->getLaminarBodies(sheets, false, nullptr), Fw::eOk);
        EXPECT_EQ(sheets.iteration_count(), 0);
        EXPECT_EQ(p->getTextHToLRatio(), 1.0);
    }
    for (double h : {0.0, std::nan("")}) {
        SCOPED_TRACE(h);
        TextFixture f("A", {{0, 0, 0}, {30, 0, 0}, {30, h, 0}, {0, h, 0}});
        auto p = f.open();
        BODY* wire = reinterpret_cast<BODY*>(1);
        EXPECT_EQ(p->getWire(wire, 0, nullptr, -1), Fw::eGenericError);
        EXPECT_EQ(wire, nullptr);
        ENTITY_LIST sheets;
        EXPECT_EQ(p->getLaminarBodies(sheets, false, nullptr), Fw::eGenericError);
        EXPECT_EQ(sheets.iteration_count(), 0);
    }
}

TEST(TextProfile, AFaceNotInstalledFallsBackToTheDefaultFont)
{
    TextFixture f("A", {{0, 0, 0}, {30, 0, 0}, {30, 10, 0}, {0, 10, 0}}, "No Such Face");
    auto p = f.open();
    LOGFONTA mine = font("No Such Face");
    mine.lfWeight = 123;
    p->setFont(mine);
    EXPECT_FALSE(KlvxTextProfile::isSupportedFont(mine));
    const LOGFONTA used = p->getFont();
    EXPECT_TRUE(KlvxTextProfile::isSupportedFont(used));
    EXPECT_EQ(used.lfWeight, 123);
    EXPECT_TRUE(KlvxTextProfile::isSupportedFont(font()));
    ENTITY_LIST sheets;
    EXPECT_EQ(p->getLaminarBodies(sheets, false, nullptr), Fw::eOk);
    EXPECT_EQ(sheets.iteration_count(), 1);
    deleteBodies(sheets);
}

TEST(TextProfile, FilingKeepsTextAndAllSixtyFontBytes)
{
    TextFixture f("Hi");
    auto p = f.open();
    LOGFONTA lf = font();
    lf.lfFaceName[20] = 'x';   // after the terminating zero
    lf.lfQuality = 5;
    p->setFont(lf);
    TsDbDwgFiler out(TsDb::kFileFiler);
    ASSERT_EQ(p->dwgOutFields(&out), Tsrn::eOk);
    KlvxTextProfile back;
    TsDbDwgFiler in(TsDb::kFileFiler);
    in.setBuffer(out.buffer());
    ASSERT_EQ(back.dwgInFields(&in), Tsrn::eOk);
    EXPECT_EQ(back.getText(), "Hi");
    LOGFONTA read = back.getFont();
    EXPECT_EQ(std::memcmp(&read, &lf, sizeof lf), 0);

    // A font record longer than the 60 bytes is refused.
    TsDbDwgFiler damaged(TsDb::kFileFiler);
    p->TsFwClosedProfile2d::dwgOutFields(&damaged);
    damaged.writeString("Hi");
    damaged.writeInt32(61);
    TsDbDwgFiler read2(TsDb::kFileFiler);
    read2.setBuffer(damaged.buffer());
    KlvxTextProfile refused;
    EXPECT_EQ(refused.dwgInFields(&read2), Tsrn::eInvalidInput);
    EXPECT_EQ(refused.getText(), "");
}

} // namespace

namespace {

double areaOfBody(ENTITY* b)
{
    double a = 0, acc = 0;
    EXPECT_TRUE(api_ent_area(b, 1e-6, a, acc).ok());
    return a;
}

// The area a closed wire body encloses, from points along its edges (shoelace).
double sampledArea(BODY* wire)
{
    double twice = 0;
    for (ENTITY* e : wire->entities(GK_EDGE)) {
        auto* edge = static_cast<EDGE*>(e);
        const curve& c = edge->geometry()->equation();
        const int n = 400;
        position prev = c.eval_position(edge->start_param());
        for (int i = 1; i <= n; ++i) {
            const double t = edge->start_param() + (edge->end_param() - edge->start_param()) * i / n;
            const position q = c.eval_position(t);
            twice += prev.x() * q.y() - q.x() * prev.y();
            prev = q;
        }
    }
    return std::fabs(twice) / 2;   // each edge's own direction: a wire runs its edges one way round
}

// The letter O: its sheet's area is the outer contour's less the inner one's (the hole
// is really cut out), measured by the kernel and by points along the contours.
TEST(TextProfile, TheLetterOIsARingWhoseAreaTheCapsOfItsExtrusionKeep)
{
    TextFixture f("O");
    auto p = f.open();
    ENTITY_LIST sheets;
    ASSERT_EQ(p->getLaminarBodies(sheets, false, nullptr), Fw::eOk);
    ASSERT_EQ(sheets.iteration_count(), 1);
    auto* sheet = static_cast<BODY*>(sheets.first());
    const double ring = areaOfBody(sheet);

    BODY* wire = nullptr;
    ASSERT_EQ(p->getWire(wire, 0, nullptr, -1), Fw::eOk);
    ENTITY_LIST contours;
    ASSERT_TRUE(api_separate_body(wire, contours).ok());
    ASSERT_EQ(contours.iteration_count(), 2);
    std::vector<double> discs, sampled;
    for (ENTITY* e = contours.first(); e != nullptr; e = contours.next()) {
        sampled.push_back(sampledArea(static_cast<BODY*>(e)));
        ASSERT_TRUE(api_cover_wires(static_cast<BODY*>(e)).ok());
        discs.push_back(areaOfBody(static_cast<BODY*>(e)));
    }
    deleteBodies(contours);
    const double outer = std::max(discs[0], discs[1]), inner = std::min(discs[0], discs[1]);
    EXPECT_GT(inner, 1);
    EXPECT_NEAR(ring, outer - inner, 1e-4 * outer);
    const double truth = std::max(sampled[0], sampled[1]) - std::min(sampled[0], sampled[1]);
    EXPECT_NEAR(ring, truth, 1e-4 * truth) << "sampled";

    // Extruded, the solid is valid and both its caps have the ring's area.
    BODY* solid = nullptr;
    ASSERT_TRUE(api_extrude_profile(sheet, vector(0, 0, 5), 0, solid).ok());
    EXPECT_TRUE(api_check_entity(solid).ok());
    int caps = 0;
    for (ENTITY* fe : solid->entities(GK_FACE)) {
        const box fb = get_face_box(static_cast<FACE*>(fe));
        if (fb.high().z() - fb.low().z() > 1e-6)
            continue;
        ++caps;
        EXPECT_NEAR(areaOfBody(fe), ring, 1e-4 * ring);
    }
    EXPECT_EQ(caps, 2);
    // The hole's Bezier edges stay apart through the subtraction: the solid is the
    // ring times the depth.
    mass_props props;
    ASSERT_TRUE(api_body_mass_pr(solid, props).ok());
    EXPECT_NEAR(props.volume, 5 * ring, 1e-4 * ring);
    api_del_entity(solid);
    deleteBodies(sheets);
}

} // namespace

namespace {

// Saved and reopened, a text profile keeps its text, font and box: the letter O still
// gives its ring.
TEST(TextProfile, IsSavedAndReopenedWithItsTextFontAndBox)
{
    const std::string file = tempDir() + "/text.dwg";
    TsDbHandle handle;
    double before = 0;
    {
        TextFixture f("O");
        handle = f.text.handle();
        {
            auto p = f.open();
            ENTITY_LIST sheets;
            ASSERT_EQ(p->getLaminarBodies(sheets, false, nullptr), Fw::eOk);
            before = areaOf(sheets);
            deleteBodies(sheets);
        }
        ASSERT_EQ(f.db->saveAs(file.c_str()), Tsrn::eOk);
    }
    GraphFixture again(file);
    ASSERT_NE(again.db, nullptr);
    TsDbObjectId id;
    ASSERT_EQ(again.db->getTsDbObjectId(id, false, handle), Tsrn::eOk);
    DbRef<KlvxTextProfile> p(id, TsDb::kForWrite);
    ASSERT_TRUE(p.isOpen());
    EXPECT_EQ(p->getText(), "O");
    EXPECT_STREQ(p->getFont().lfFaceName, kFace);
    ENTITY_LIST sheets;
    ASSERT_EQ(p->getLaminarBodies(sheets, false, nullptr), Fw::eOk);
    EXPECT_EQ(innerLoops(sheets), 1);
    EXPECT_NEAR(areaOf(sheets), before, 1e-9 * before);
    deleteBodies(sheets);
}

} // namespace
