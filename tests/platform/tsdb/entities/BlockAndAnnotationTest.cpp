/*
 * Checks block references, dimensions and multiline text by their geometry, the graphics they draw
 * and the way they are filed. Most expected values are worked out by hand from small round
 * coordinates, so a failure points to one formula. Objects added to a database are opened by id,
 * for reading or writing, and closed before the next step opens them in another mode, while
 * objects on the stack stay outside the database. Graphics are seen either as primitives caught by
 * TsGiRecordingDraw or as entities from explode, which the caller has to free.
 */
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/entities/TsDbEntities.h>

#include "EntityTestSupport.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

using namespace EntityTest;

namespace {

constexpr double kPi = std::numbers::pi;

// Makes a block of two entities, in this order: a line coloured by block, which takes the colour
// of the reference, and a circle with its own colour 1. The tests rely on that order when they
// index the primitives. The record joins the table before the entities are appended and stays open
// until both are in.
TsDbObjectId makeBlock(TsDbDatabase& db, const char* name, const TsGePoint3d& origin)
{
    TsDbBlockTable* table = nullptr;
    EXPECT_EQ(db.getBlockTable(table, TsDb::kForWrite), Tsrn::eOk);
    auto* block = new TsDbBlockTableRecord;
    block->setName(name);
    block->setOrigin(origin);
    TsDbObjectId id;
    EXPECT_EQ(table->add(id, block), Tsrn::eOk);
    table->close();
    auto* byBlock = new TsDbLine(TsGePoint3d(1, 0, 0), TsGePoint3d(2, 0, 0)); // from the base point along x
    // Colour 0 means by block: the line has no colour of its own until a reference draws it.
    byBlock->setColorIndex(0);
    block->appendTsDbEntity(byBlock);
    byBlock->close();
    auto* red = new TsDbCircle(TsGePoint3d(1, 0, 0), TsGeVector3d(0, 0, 1), 0.5);
    red->setColorIndex(1);
    block->appendTsDbEntity(red);
    red->close();
    block->close();
    return id;
}

TEST(BlockReferences, DrawExplodeAndTransformThroughTheBlockTransform)
{
    TsDbDatabase db;
    const TsDbObjectId blockId = makeBlock(db, "WIDGET", TsGePoint3d(1, 0, 0));
    auto* ref = new TsDbBlockReference(TsGePoint3d(10, 5, 0), blockId);
    ref->setRotation(kPi / 2);
    ref->setScaleFactors(TsGeScale3d(2, 2, 2));
    ref->setColorIndex(3);
    {
        TsDbLayerTable* layers = nullptr;
        ASSERT_EQ(db.getLayerTable(layers, TsDb::kForWrite), Tsrn::eOk);
        auto* rec = new TsDbLayerTableRecord;
        rec->setName("PARTS");
        TsDbObjectId layerId;
        ASSERT_EQ(layers->add(layerId, rec), Tsrn::eOk);
        rec->close();
        layers->close();
        // The reference gets its own layer, so the check on the primitive's layer can tell it from
        // layer 0, where the block's entities lie.
        ref->setLayer(layerId);
    }
    const TsDbObjectId refId = addToModelSpace(db, ref);

    TsDbBlockReference* r = nullptr;
    ASSERT_EQ(tsdbOpenObject(r, refId, TsDb::kForRead), Tsrn::eOk);
    // The base point lands on the position; block x becomes world y, doubled.
    const TsGeMatrix3d m = r->blockTransform();
    expectNear(m * TsGePoint3d(1, 0, 0), {10, 5, 0});
    // Traced: (2, 0, 0) less the base point (1, 0, 0) is (1, 0, 0), doubled (2, 0, 0), turned by
    // 90 degrees (0, 2, 0), and moved to the position (10, 7, 0).
    expectNear(m * TsGePoint3d(2, 0, 0), {10, 7, 0});

    TsGiRecordingDraw rec;
    rec.drawEntity(r);
    const auto& prims = rec.primitives();
    ASSERT_EQ(prims.size(), 2u);
    expectNear(prims[0].points[0], {10, 5, 0});
    expectNear(prims[0].points[1], {10, 7, 0});
    EXPECT_EQ(prims[0].color, 3); // by block: the reference's colour
    EXPECT_EQ(prims[0].layer, r->layerId()); // layer "0" inside a block: the reference's layer
    // One block reference was entered to reach the line.
    EXPECT_EQ(prims[0].depth, 1);
    EXPECT_EQ(prims[1].kind, TsGiPrimitive::kCircle);
    EXPECT_EQ(prims[1].color, 1);
    // The circle's radius of 0.5 is doubled by the scale.
    EXPECT_NEAR(prims[1].radius, 1.0, 1e-12);

    std::vector<TsDbEntity*> parts;
    ASSERT_EQ(r->explode(parts), Tsrn::eOk);
    ASSERT_EQ(parts.size(), 2u);
    // The parts from explode belong to the caller. They are taken over before the next assertion,
    // which would leave the test early and leak them.
    std::vector<std::unique_ptr<TsDbEntity>> owned(parts.begin(), parts.end());
    auto* l = TsDbLine::cast(parts[0]);
    ASSERT_NE(l, nullptr);
    expectNear(l->endPoint(), {10, 7, 0});
    // Once exploded, the line has no reference to take a colour from, so it must carry colour 3
    // itself.
    EXPECT_EQ(l->colorIndex(), 3);
    TsDbExtents ext;
    ASSERT_EQ(r->getGeomExtents(ext), Tsrn::eOk);
    // The circle around (10, 5, 0) with radius 1 reaches x = 11, and the line ends at y = 7; the
    // largest corner combines the two.
    expectNear(ext.maxPoint(), {11, 7, 0});
    r->close();

    // transformBy composes with the block transform; a non-uniform scale that shears is refused.
    ASSERT_EQ(tsdbOpenObject(r, refId, TsDb::kForWrite), Tsrn::eOk);
    // The axis runs through the reference's position, so the position stays while the rotation
    // grows from a quarter turn to a half. The move acts in world space after the block transform
    // and so stands on the left of the product.
    const TsGeMatrix3d move = TsGeMatrix3d::rotation(kPi / 2, TsGeVector3d(0, 0, 1), TsGePoint3d(10, 5, 0));
    ASSERT_EQ(r->transformBy(move), Tsrn::eOk);
    expectNear(r->position(), {10, 5, 0});
    EXPECT_NEAR(r->rotation(), kPi, 1e-12);
    EXPECT_TRUE(r->blockTransform().isEqualTo(move * m, TsGeTol(1e-9, 1e-9)));
    // The plane through the origin with its normal along y turns y into -y. The matrices are
    // compared as a whole, so the test does not care how the reference stores the mirroring in its
    // parts.
    const TsGeMatrix3d mirror = TsGeMatrix3d::mirroring(TsGePlane(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 1, 0)));
    const TsGeMatrix3d beforeMirror = r->blockTransform();
    ASSERT_EQ(r->transformBy(mirror), Tsrn::eOk);
    EXPECT_TRUE(r->blockTransform().isEqualTo(mirror * beforeMirror, TsGeTol(1e-9, 1e-9)));
    TsGeMatrix3d shear;
    // With this entry x becomes x + y, so a right angle no longer stays one, and no position,
    // rotation and scale can express the result.
    shear.entry[0][1] = 1.0;
    EXPECT_EQ(r->transformBy(shear), Tsrn::eNotApplicable);
    r->close();

    // The block knows its reference; erasing the reference tells it.
    TsDbBlockTableRecord* blk = nullptr;
    ASSERT_EQ(tsdbOpenObject(blk, blockId, TsDb::kForRead), Tsrn::eOk);
    std::vector<TsDbObjectId> refs;
    blk->getBlockReferenceIds(refs);
    EXPECT_EQ(refs, std::vector<TsDbObjectId>{refId});
    blk->close();
    ASSERT_EQ(tsdbOpenObject(r, refId, TsDb::kForWrite), Tsrn::eOk);
    r->erase();
    r->close();
    ASSERT_EQ(tsdbOpenObject(blk, blockId, TsDb::kForRead), Tsrn::eOk);
    // refs still holds the id from the first call, so finding it empty also shows that the call
    // replaces the content and does not append to it.
    blk->getBlockReferenceIds(refs);
    EXPECT_TRUE(refs.empty());
    blk->close();
}

TEST(BlockReferences, ABlockThatInsertsItselfIsDrawnOnce)
{
    TsDbDatabase db;
    const TsDbObjectId blockId = makeBlock(db, "LOOP", TsGePoint3d(0, 0, 0));
    TsDbBlockTableRecord* blk = nullptr;
    ASSERT_EQ(tsdbOpenObject(blk, blockId, TsDb::kForWrite), Tsrn::eOk);
    auto* self = new TsDbBlockReference(TsGePoint3d(5, 0, 0), blockId);
    // The block now holds three entities, the third being a reference to the block itself. Drawing
    // and measuring must notice that the block is already being worked on, or they would recurse
    // without end.
    ASSERT_EQ(blk->appendTsDbEntity(self), Tsrn::eOk);
    self->close();
    blk->close();
    // This reference was never added to the database; it only names the block by id and lives on
    // the stack.
    TsDbBlockReference outer(TsGePoint3d(0, 0, 0), blockId);
    TsGiRecordingDraw rec;
    EXPECT_TRUE(rec.drawEntity(&outer));
    EXPECT_EQ(rec.primitives().size(), 2u); // the block's line and circle, not again through itself
    TsDbExtents ext;
    EXPECT_EQ(outer.getGeomExtents(ext), Tsrn::eOk);
}

TEST(Dimensions, MeasurementsOfEveryKind)
{
    // The distance from (0, 0) to (3, 4) is 5. The rotated dimensions below measure the same two
    // points along one direction, giving 3 along x and 4 along y. The last point places the
    // dimension line and does not change the value.
    const TsDbAlignedDimension aligned(TsGePoint3d(0, 0, 0), TsGePoint3d(3, 4, 0), TsGePoint3d(0, 2, 0));
    const TsDbRotatedDimension horizontal(0.0, TsGePoint3d(0, 0, 0), TsGePoint3d(3, 4, 0), TsGePoint3d(0, 6, 0));
    const TsDbRotatedDimension vertical(kPi / 2, TsGePoint3d(0, 0, 0), TsGePoint3d(3, 4, 0), TsGePoint3d(6, 0, 0));
    const TsDbRadialDimension radial(TsGePoint3d(1, 1, 0), TsGePoint3d(1, 3, 0), 0.5);
    const TsDbDiametricDimension diametric(TsGePoint3d(2, 0, 0), TsGePoint3d(-2, 0, 0), 0.5);
    // The first line lies on the x axis, the second rises at 45 degrees, and they meet at (1, 0).
    // Seen from there the arc point lies at about 27 degrees, between the two, so the angle
    // measured is 45 degrees and not the 135 beside it.
    const TsDb2LineAngularDimension twoLine(TsGePoint3d(-1, 0, 0), TsGePoint3d(1, 0, 0), TsGePoint3d(0, -1, 0),
                                            TsGePoint3d(1, 0, 0), TsGePoint3d(2, 0.5, 0));
    // The two rays enclose 90 degrees, but the arc point lies outside that quarter, so the
    // remaining 270 degrees are measured, which is 1.5 pi.
    const TsDb3PointAngularDimension threePoint(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0), TsGePoint3d(0, 1, 0),
                                                TsGePoint3d(-1, -1, 0)); // the reflex side
    TsDbOrdinateDimension ordinate(true, TsGePoint3d(5, 7, 0), TsGePoint3d(5, 9, 0));
    // The values are taken from the origin (1, 1): the point (5, 7) gives 4 along x, and 6 once
    // the y axis is chosen.
    ordinate.setOrigin(TsGePoint3d(1, 1, 0));
    struct Case { const char* name; const TsDbDimension* dim; double value; };
    const Case cases[] = {
        {"aligned", &aligned, 5.0},
        {"horizontal", &horizontal, 3.0},
        {"vertical", &vertical, 4.0},
        {"radial", &radial, 2.0},
        {"diametric", &diametric, 4.0},
        {"two lines", &twoLine, kPi / 4},
        {"three points, reflex", &threePoint, 1.5 * kPi},
        {"ordinate x", &ordinate, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.dim->measurement(), c.value, 1e-12);
    }
    ordinate.useYAxis();
    EXPECT_NEAR(ordinate.measurement(), 6.0, 1e-12);
}

TEST(Dimensions, RadiusAndDiameterDrawTheirLeaderArrowsAndSign)
{
    // the leader runs from the inner point past the chord point; a diameter has an arrow
    // at each end, a radius only at the curve
    const TsDbRadialDimension radial(TsGePoint3d(1, 1, 0), TsGePoint3d(1, 3, 0), 0.5);
    const TsDbDiametricDimension diametric(TsGePoint3d(2, 0, 0), TsGePoint3d(-2, 0, 0), 0.5);
    struct Case { const char* name; const TsDbDimension* dim; TsGePoint3d from, to; std::size_t strokes; const char* sign; };
    // The leader length of 0.5 carries the line past the chord point: from (1, 3) to (1, 3.5) for
    // the radius, from (2, 0) to (2.5, 0) for the diameter. An arrow is two strokes, so one arrow
    // gives 2 and two give 4.
    const Case cases[] = {
        {"radial", &radial, TsGePoint3d(1, 1, 0), TsGePoint3d(1, 3.5, 0), 2, "R"},
        {"diametric", &diametric, TsGePoint3d(-2, 0, 0), TsGePoint3d(2.5, 0, 0), 4, "%%c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TsDbEntity*> parts;
        ASSERT_EQ(c.dim->explode(parts), Tsrn::eOk);
        std::vector<const TsDbLine*> lines;
        const TsDbMText* text = nullptr;
        for (const TsDbEntity* e : parts) {
            if (const auto* l = TsDbLine::cast(e))
                lines.push_back(l);
            else if (const auto* t = TsDbMText::cast(e))
                text = t;
        }
        // The leader comes first among the lines, followed by the arrow strokes, so the radius has
        // 3 lines and the diameter 5.
        ASSERT_EQ(lines.size(), 1 + c.strokes);
        expectNear(lines[0]->startPoint(), c.from);
        expectNear(lines[0]->endPoint(), c.to);
        ASSERT_NE(text, nullptr);
        // Searching backwards from position 0 can match only at the start, so the sign has to come
        // before the number.
        EXPECT_EQ(text->contents().rfind(c.sign, 0), 0u) << text->contents();
        // lines and text point into these parts, so the parts are deleted only after the last
        // check.
        for (TsDbEntity* e : parts)
            delete e;
    }
}

TEST(Dimensions, FormattingFollowsStyleAndOverrides)
{
    TsDbAlignedDimension d(TsGePoint3d(0, 0, 0), TsGePoint3d(2.5, 0, 0), TsGePoint3d(0, 1, 0));
    struct Case { int dec; int zin; double lfac; const char* text; double value; const char* expected; };
    // The zero setting 8 drops trailing zeros, and the decimal point when nothing follows it; 4
    // drops the leading zero; 12 does both, which leaves nothing of 0. The factor applies before
    // formatting, so 2.5 by 2 becomes 5.0 in place of <>. A null or empty text gives the plain
    // measurement, and a single dot suppresses it.
    const Case cases[] = {
        {4, 0, 1.0, nullptr, 2.5, "2.5000"},
        {2, 0, 1.0, "", 2.5, "2.50"},
        {2, 8, 1.0, "", 2.5, "2.5"},
        {2, 8, 1.0, "", 3.0, "3"},
        {3, 4, 1.0, "", 0.25, ".250"},
        {3, 12, 1.0, "", 0.0, ""},
        {1, 0, 2.0, "L=<> mm", 2.5, "L=5.0 mm"},
        {1, 0, 1.0, "FIXED", 2.5, "FIXED"},
        {1, 0, 1.0, ".", 2.5, ""},
    };
    for (const Case& c : cases) {
        d.setDimdec(c.dec);
        d.setDimInt(78, c.zin);
        d.setDimlfac(c.lfac);
        std::string out;
        // The value is passed in, so rows can format numbers that differ from the dimension's own
        // length of 2.5.
        ASSERT_EQ(d.formatMeasurement(out, c.value, c.text), Tsrn::eOk);
        EXPECT_EQ(out, c.expected) << c.dec << " " << c.zin << " " << (c.text ? c.text : "(null)");
    }
    // Angles format in degrees with the angular decimals.
    TsDb3PointAngularDimension a(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0), TsGePoint3d(0, 1, 0), TsGePoint3d(1, 1, 0));
    // Sets one decimal for angles. The arc point (1, 1) lies between the rays, so the angle is 90
    // degrees, and %%d is the text code for the degree sign.
    a.setDimInt(179, 1);
    std::string out;
    a.formatMeasurement(out, a.measurement());
    EXPECT_EQ(out, "90.0%%d");

    // Style data can be copied out and applied back as overrides.
    TsDbDimStyleTableRecord spare;
    ASSERT_EQ(d.getDimstyleData(&spare), Tsrn::eOk);
    // The last row of the table above left one decimal as an override on the dimension, and the
    // copied style has to show that.
    EXPECT_EQ(spare.dimdec(), 1);
    spare.setDimdec(5);
    ASSERT_EQ(d.setDimstyleData(&spare), Tsrn::eOk);
    EXPECT_EQ(d.dimdec(), 5);
}

TEST(Dimensions, OverridesSurviveFilingAndADamagedCountChangesNothing)
{
    TsDbDatabase db;
    const TsDbObjectId style = db.textStyleId("Standard");
    ASSERT_FALSE(style.isNull());
    TsDbAlignedDimension d(TsGePoint3d(0, 0, 0), TsGePoint3d(2.5, 0, 0), TsGePoint3d(0, 1, 0));
    // One override of each kind, a real, an integer and an id. The real is also an unusual number,
    // so that its bytes can be found in the filed data below.
    d.setDimReal(144, 1234.5);
    d.setDimInt(271, 3);
    d.setDimId(340, style);
    std::unique_ptr<TsDbAlignedDimension> copy(roundTrip(&d));
    EXPECT_EQ(copy->dimReal(144), 1234.5);
    EXPECT_EQ(copy->dimInt(271), 3);
    EXPECT_EQ(copy->dimId(340), style);

    // The real overrides' count stands just before the first code and value.
    TsDbDwgFiler out(TsDb::kCopyFiler);
    d.dwgOutFields(&out);
    std::vector<std::uint8_t> bytes = out.buffer();
    const double marker = 1234.5;
    std::size_t at = 0;
    // The count takes four bytes and the code two, so the count begins six bytes before the value;
    // starting at 6 keeps that from going below 0. The search stops at the first match, and 0
    // stands for not found.
    for (std::size_t i = 6; i + sizeof marker <= bytes.size() && !at; ++i)
        if (std::memcmp(bytes.data() + i, &marker, sizeof marker) == 0)
            at = i - 6;
    ASSERT_NE(at, 0u);
    const std::uint32_t huge = 5000;
    // Only the count is changed and the rest of the data stays whole, so the error must come from
    // the count itself.
    std::memcpy(bytes.data() + at, &huge, sizeof huge);
    TsDbDwgFiler in(TsDb::kCopyFiler);
    in.setBuffer(bytes);
    TsDbAlignedDimension target(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0), TsGePoint3d(0, 1, 0));
    // An override of its own, different from the 3 in the data. After the failed read it must
    // still be 7, and the real must not have arrived either: overrides are taken over together or
    // not at all.
    target.setDimInt(271, 7);
    EXPECT_EQ(target.dwgInFields(&in), Tsrn::eDwgObjectCorrupt);
    EXPECT_EQ(target.dimInt(271), 7);
    EXPECT_NE(target.dimReal(144), 1234.5);
}

TEST(Dimensions, RecomputedBlockHoldsTheGraphics)
{
    TsDbDatabase db;
    auto* dim = new TsDbRotatedDimension(0.0, TsGePoint3d(0, 0, 0), TsGePoint3d(4, 0, 0), TsGePoint3d(0, 2, 0));
    const TsDbObjectId id = addToModelSpace(db, dim);
    TsDbRotatedDimension* d = nullptr;
    ASSERT_EQ(tsdbOpenObject(d, id, TsDb::kForWrite), Tsrn::eOk);
    EXPECT_EQ(d->recomputeDimBlock(true), Tsrn::eOk);
    const TsDbObjectId blockId = d->dimBlockId();
    ASSERT_FALSE(blockId.isNull());
    // The text sits halfway between the two points along x, at the height of the dimension line.
    expectNear(d->textPosition(), {2, 2, 0});
    d->close();

    TsDbBlockTableRecord* blk = nullptr;
    ASSERT_EQ(tsdbOpenObject(blk, blockId, TsDb::kForRead), Tsrn::eOk);
    EXPECT_TRUE(blk->isAnonymous());
    const std::vector<TsDbObjectId> ents = blk->entityIds();
    // The ids are copied and the block closed before the entities are opened on their own.
    blk->close();
    // Two extension lines, the dimension line, two arrows of two strokes, the text.
    ASSERT_EQ(ents.size(), 8u);
    TsDbMText* text = nullptr;
    // The text is drawn last, so it is the last entity of the block.
    ASSERT_EQ(tsdbOpenObject(text, ents.back(), TsDb::kForRead), Tsrn::eOk);
    EXPECT_EQ(text->contents(), "4.0000");
    expectNear(text->location(), {2, 2, 0});
    text->close();

    // Recomputing again replaces the contents; moving the dimension moves its text.
    ASSERT_EQ(tsdbOpenObject(d, id, TsDb::kForWrite), Tsrn::eOk);
    // The third dimension of the move shows that the text follows the full transform, from (2, 2,
    // 0) to (2, 2, 3).
    ASSERT_EQ(d->transformBy(TsGeMatrix3d::translation({0, 0, 3})), Tsrn::eOk);
    EXPECT_EQ(d->recomputeDimBlock(true), Tsrn::eOk);
    EXPECT_EQ(d->dimBlockId(), blockId);
    expectNear(d->textPosition(), {2, 2, 3});
    d->close();
    ASSERT_EQ(tsdbOpenObject(blk, blockId, TsDb::kForRead), Tsrn::eOk);
    // Still 8 and not 16: the old entities are gone from the block, which itself keeps its id.
    EXPECT_EQ(blk->entityIds().size(), 8u);
    blk->close();

    // A dimension in no database has nowhere to put a block, so it reports an error.
    TsDbAlignedDimension loose(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0), TsGePoint3d(0, 1, 0));
    EXPECT_EQ(loose.recomputeDimBlock(), Tsrn::eNoDatabase);
}

// A kept block stays as it is and takes the handles a rebuild would take, so
// the next object is named alike either way; a dimension without a block, or
// whose block was erased, gets one made.
TEST(Dimensions, AKeptBlockTakesTheHandlesOfItsRebuild)
{
    TsDbDatabase db;
    const TsDbObjectId id = addToModelSpace(
        db, new TsDbRotatedDimension(0.0, TsGePoint3d(0, 0, 0), TsGePoint3d(4, 0, 0), TsGePoint3d(0, 2, 0)));
    // Opens, reads and closes within one call, because the steps in between need the dimension
    // open for writing.
    const auto blockOf = [&] {
        TsDbDimension* d = nullptr;
        EXPECT_EQ(tsdbOpenObject(d, id, TsDb::kForRead), Tsrn::eOk);
        const TsDbObjectId block = d->dimBlockId();
        d->close();
        return block;
    };
    // A block that cannot be opened gives an empty list, so a comparison fails on the sizes and
    // not on a null pointer.
    const auto entitiesOf = [](const TsDbObjectId& block) {
        TsDbBlockTableRecord* b = nullptr;
        if (tsdbOpenObject(b, block, TsDb::kForRead) != Tsrn::eOk)
            return std::vector<TsDbObjectId>{};
        std::vector<TsDbObjectId> ents = b->entityIds();
        b->close();
        return ents;
    };
    // How many handles one step on the dimension takes.
    const auto handlesOf = [&](bool keep) {
        // The handle seed moves on as handles are given out, so its difference before and after is
        // the number the step used, whether or not it made objects for them.
        const std::uint64_t before = db.handseed().value();
        TsDbDimension* d = nullptr;
        EXPECT_EQ(tsdbOpenObject(d, id, TsDb::kForWrite), Tsrn::eOk);
        EXPECT_EQ(keep ? d->keepDimBlock() : d->recomputeDimBlock(), Tsrn::eOk);
        d->close();
        return db.handseed().value() - before;
    };

    EXPECT_EQ(handlesOf(true), 9u) << "no block yet: the block and its eight entities made";
    const TsDbObjectId block = blockOf();
    const std::vector<TsDbObjectId> drawn = entitiesOf(block);
    ASSERT_EQ(drawn.size(), 8u);
    // The block exists, so keeping it takes only the eight handles its entities would need, and
    // the entities themselves remain.
    EXPECT_EQ(handlesOf(true), 8u);
    EXPECT_EQ(entitiesOf(block), drawn) << "a kept block was drawn again";
    // A rebuild puts eight new entities into the same block. It takes as many handles as keeping
    // does, but the ids differ from those drawn before.
    EXPECT_EQ(handlesOf(false), 8u);
    EXPECT_NE(entitiesOf(block), drawn);

    TsDbBlockTableRecord* b = nullptr;
    ASSERT_EQ(tsdbOpenObject(b, block, TsDb::kForWrite), Tsrn::eOk);
    // The dimension still refers to this block after the erase, so keepDimBlock has to look at the
    // block's state and not just at a null id.
    b->erase();
    b->close();
    EXPECT_EQ(handlesOf(true), 9u) << "an erased block is made again";
    EXPECT_NE(blockOf(), block);
    EXPECT_EQ(entitiesOf(blockOf()).size(), 8u);

    TsDbAlignedDimension loose(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0), TsGePoint3d(0, 1, 0));
    EXPECT_EQ(loose.keepDimBlock(), Tsrn::eNoDatabase);
}

TEST(Annotations, MTextLinesMetricsAndCodes)
{
    TsDbMText t;
    t.setTextHeight(2.0);
    // In the text itself each backslash is single. The colour and alignment codes and the grouping
    // braces vanish, \P starts a new line, and a brace after a backslash stays as a character.
    t.setContents("{\\C1;Red} text\\PSecond \\{line\\}\\P\\A1;Last");
    EXPECT_EQ(t.text(), "Red text\nSecond {line}\nLast");
    EXPECT_EQ(t.numLines(), 3);
    // Lines stand five thirds of the text height apart: three lines give 2 plus two gaps of 3.33,
    // about 8.67.
    EXPECT_NEAR(t.actualHeight(), 2.0 + 2 * 2.0 * 5.0 / 3.0, 1e-12);
    // The second line is the longest with 13 characters, braces and blank included. At 0.8 of the
    // height for each character that is 20.8.
    EXPECT_NEAR(t.actualWidth(), 13 * 2.0 * 0.8, 1e-12);
    t.setLocation(TsGePoint3d(10, 10, 0));
    t.setAttachment(TsDbMText::kMiddleRight);
    std::vector<TsGePoint3d> box;
    t.getBoundingPoints(box);
    ASSERT_EQ(box.size(), 4u);
    EXPECT_NEAR(box[2].x, 10.0, 1e-12); // right edge at the location
    // The first two corners lie one above the other on the left side, and their middle is at the
    // height of the location.
    EXPECT_NEAR((box[0].y + box[1].y) / 2, 10.0, 1e-12);
    // A number outside the attachment points is refused.
    EXPECT_EQ(t.setAttachment(static_cast<TsDbMText::AttachmentPoint>(12)), Tsrn::eInvalidInput);
    TsGiRecordingDraw rec;
    rec.drawEntity(&t);
    // Each line of the text is drawn as a primitive of its own, without the codes.
    ASSERT_EQ(rec.primitives().size(), 3u);
    EXPECT_EQ(rec.primitives()[1].text, "Second {line}");

    TsDbLeader leader;
    leader.appendVertex(TsGePoint3d(0, 0, 0));
    leader.appendVertex(TsGePoint3d(3, 0, 0));
    // The recorder gathers over several drawings, so the three text lines would otherwise be
    // counted with the leader.
    rec.clear();
    rec.drawEntity(&leader);
    ASSERT_EQ(rec.primitives().size(), 2u); // the line and the arrow head
    EXPECT_EQ(rec.primitives()[1].kind, TsGiPrimitive::kPolygon);
    // The arrow's tip is at the first vertex, so the order in which vertices are appended decides
    // where the leader points.
    expectNear(rec.primitives()[1].points[0], {0, 0, 0});
}

} // namespace
