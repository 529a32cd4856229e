// The engine's record of an insert: the external references it brought.
#include <tsme/TsMeInsertContext.h>

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/entities/TsDbBlockReference.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// A block of the drawing, an external reference when path is given, placed once in model space.
TsDbObjectId addPlacedBlock(TsDbDatabase& db, const char* name, const char* path)
{
    TsDbBlockTable* table = nullptr;
    EXPECT_EQ(db.getBlockTable(table, TsDb::kForWrite), Tsrn::eOk);
    auto* block = new TsDbBlockTableRecord;
    block->setName(name);
    if (path != nullptr) {
        block->setIsFromExternalReference(true);
        block->setPathName(path);
    }
    // The block gets its id when it is added to the table, and the reference below needs that id,
    // so the table comes first.
    TsDbObjectId id;
    EXPECT_EQ(table->add(id, block), Tsrn::eOk);
    block->close();
    table->close();
    // Placing the block in model space makes it part of what is inserted, not just a definition in
    // the table.
    auto* reference = new TsDbBlockReference(TsGePoint3d(0, 0, 0), id);
    TsDbBlockTableRecord* space = nullptr;
    EXPECT_EQ(tsdbOpenObject(space, db.modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
    EXPECT_EQ(space->appendTsDbEntity(reference), Tsrn::eOk);
    reference->close();
    space->close();
    return id;
}

// Gives an empty name when the block cannot be opened, so the comparison in the test fails instead
// of the helper.
std::string blockName(const TsDbObjectId& id)
{
    TsDbBlockTableRecord* block = nullptr;
    if (tsdbOpenObject(block, id, TsDb::kForRead) != Tsrn::eOk)
        return "";
    std::string name = block->getName();
    block->close();
    return name;
}

TEST(InsertContext, ListsTheExternalReferencesAnInsertBrought)
{
    TsDbDatabase source, destination;
    addPlacedBlock(source, "PLAIN", nullptr);
    addPlacedBlock(source, "OTHER", "other.dwg");
    // Before its first insert a database has no record at all, which is different from a record
    // without references.
    EXPECT_EQ(TsMeInsertContext::forDatabase(&destination), nullptr);
    TsDbObjectId inserted;
    ASSERT_EQ(destination.insert(inserted, "SOURCE", &source), Tsrn::eOk);
    const TsMeInsertContext* context = TsMeInsertContext::forDatabase(&destination);
    ASSERT_NE(context, nullptr);
    TsDbObjectIdArray xrefs;
    // Both blocks were placed in the source, but only the one marked as an external reference is
    // counted.
    ASSERT_EQ(context->getXrefs(xrefs), 1);
    // The ids belong to the database that received the insert, so the caller can open the blocks
    // there without the source.
    EXPECT_EQ(xrefs[0].database(), &destination);
    EXPECT_EQ(blockName(xrefs[0]), "OTHER");
    // A second insert that brings none replaces the record.
    TsDbDatabase plain;
    addPlacedBlock(plain, "ONLY", nullptr);
    ASSERT_EQ(destination.insert(inserted, "PLAIN2", &plain), Tsrn::eOk);
    xrefs.clear();
    // The record is looked up again rather than read through the earlier pointer, which dates from
    // before the second insert.
    EXPECT_EQ(TsMeInsertContext::forDatabase(&destination)->getXrefs(xrefs), 0);
}

} // namespace
