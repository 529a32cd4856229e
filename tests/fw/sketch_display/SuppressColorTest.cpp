// The colour of suppressed features, kept in the configuration and on the suppressed
// layer, and the colour of cosmetic thread lines from the drawing manager's properties.
#include "GraphTestSupport.h"

#include "app/TsFwAppl.h"
#include "select/FwSuppressColor.h"

#include <kd/TsKdService.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/entities/TsCmColor.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeRegistry.h>

#include <gtest/gtest.h>

namespace {
TsDbObjectId makeLayer(TsDbDatabase* db, const char* name, short colour)
{
    TsDbLayerTable* table = nullptr;
    EXPECT_EQ(db->getLayerTable(table, TsDb::kForWrite), Tsrn::eOk);
    auto* layer = new TsDbLayerTableRecord;
    layer->setName(name);
    layer->setColorIndex(colour);
    TsDbObjectId id;
    EXPECT_EQ(table->add(id, layer), Tsrn::eOk);
    layer->close();
    table->close();
    return id;
}

short colourOf(const TsDbObjectId& layer)
{
    TsDbLayerTableRecord* r = nullptr;
    if (tsdbOpenObject(r, layer, TsDb::kForRead) != Tsrn::eOk)
        return -1;
    const short c = r->colorIndex();
    r->close();
    return c;
}

struct ColourSettings {
    ColourSettings() { TsMeRegistry::config("FeatureSuppression").remove("DefaultSuppressColor"); }
    ~ColourSettings()
    {
        TsMeRegistry::config("FeatureSuppression").remove("DefaultSuppressColor");
        TsKdService::service()->clearObjectProperties();
    }
};

int suppressColour(TsDbDatabase* db)
{
    int c = 0;
    FwSelect::getSuppressColor(c, db);
    return c;
}
} // namespace

TEST(SuppressColour, ConfiguredAndGivenToTheSuppressedLayer)
{
    GraphFixture g;
    ColourSettings settings;
    EXPECT_EQ(suppressColour(g.db), 6);
    for (int bad : {0, 256, -1})
        FwSelect::setSuppressColor(bad, false, g.db);
    EXPECT_EQ(suppressColour(g.db), 6);
    // Without the layer only the setting changes.
    FwSelect::setSuppressColor(3, false, g.db);
    EXPECT_EQ(suppressColour(g.db), 3);
    EXPECT_TRUE(DbUtil::findLayerTableRecord(g.db, TsFwAppl::TsFwSuppressedLayerName).isNull());
    // The colour already set leaves the layer alone, even of another colour.
    const TsDbObjectId layer = makeLayer(g.db, TsFwAppl::TsFwSuppressedLayerName, 1);
    FwSelect::setSuppressColor(3, false, g.db);
    EXPECT_EQ(colourOf(layer), 1);
    FwSelect::setSuppressColor(5, false, g.db);
    EXPECT_EQ(suppressColour(g.db), 5);
    EXPECT_EQ(colourOf(layer), 5);
}

TEST(ThreadColour, FromTheDrawingManagersPropertiesWithByLayerResolved)
{
    GraphFixture g;
    ColourSettings settings;
    TsCmColor colour(7);
    EXPECT_FALSE(FwSelect::threadColorFromKdPropData(colour)) << "no properties of kind 4";
    EXPECT_EQ(colour.colorIndex(), 7);
    makeLayer(g.db, "THREADS", 4);
    struct Case {
        const char* layer;
        short colour;
        short expected;
    } const cases[] = {
        {"THREADS", 2, 2},      // a colour of its own
        {"THREADS", 256, 4},    // by layer: the layer's colour
        {"", 256, 256},         // by layer, no layer named
        {"NOSUCH", 256, 256},   // a layer the drawing has not
    };
    for (const Case& c : cases) {
        TsKdService::service()->setObjectProperties(4, KlvxKdObjPropData{c.layer, c.colour});
        TsCmColor out(7);
        EXPECT_TRUE(FwSelect::threadColorFromKdPropData(out)) << c.layer;
        EXPECT_EQ(out.colorIndex(), c.expected) << c.layer;
    }
}
