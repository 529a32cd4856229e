#include <tsdb/TsDbStructureCheck.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabaseImpl.h>
#include <tsdb/TsDbProxyObject.h>
#include <tsdb/entities/TsDbEntity.h>
#include <algorithm>

namespace {

// The object behind an id, or null when the id names nothing that is there.
TsDbObject* live(const TsDbObjectId& id) { return id.isNull() || id.isErased() ? nullptr : tsdbObjectOf(id); }

TsDbBlockTableRecord* liveBlock(const TsDbObjectId& id) { return TsDbBlockTableRecord::cast(live(id)); }

std::string className(const TsDbObject* obj)
{
    if (const auto* proxy = TsDbProxyObject::cast(obj))
        return proxy->originalClassName();
    return obj->isA() != nullptr ? obj->isA()->name() : "?";
}

std::string blockText(const TsDbBlockTableRecord* btr)
{
    return "block " + btr->objectId().handle().toString() + " (" + btr->getName() + ")";
}

std::string objectText(const TsDbObject* obj)
{
    if (const auto* btr = TsDbBlockTableRecord::cast(obj))
        return blockText(btr);
    return "object " + obj->objectId().handle().toString() + " (" + className(obj) + ")";
}

bool ofKind(const TsDbBlockTableRecord* btr, const char* name)
{
    return std::string(name) == TSDB_MODEL_SPACE ? btr->isModelSpace() : btr->isPaperSpace();
}

// Points a space root of the header at a block of its kind (the model space and a paper
// space differ by name, so two roots of the right kind never name one block): the first
// such block of the block table that the other root does not name, else a new empty one.
class RootCheck {
public:
    RootCheck(TsDbDatabaseImpl& d, bool repair, std::vector<TsDbStructureFault>& faults)
        : m_d(d), m_repair(repair), m_faults(faults)
    {}

    void check(TsDbObjectId TsDbDatabaseImpl::*root, const TsDbObjectId& other, const char* what, const char* name)
    {
        const TsDbObjectId id = m_d.*root;
        TsDbObject* obj = live(id);
        auto* btr = TsDbBlockTableRecord::cast(obj);
        const std::string header = std::string("the header's ") + what + " names ";
        std::string fault;
        if (obj == nullptr)
            fault = header + "no object";
        else if (btr == nullptr)
            fault = header + objectText(obj) + ", which is not a block";
        else if (!ofKind(btr, name))
            fault = header + blockText(btr) + ", which is not the " + what;
        else
            return;
        TsDbStructureFault f{id.handle(), fault, "", false};
        TsDbObjectId target = find(name, other);
        const bool fresh = target.isNull();
        if (m_repair && fresh)
            target = make(name);
        if (m_repair && !target.isNull()) {
            m_d.*root = target;
            f.repaired = true;
            f.repair = std::string("it now names ") + (fresh ? "a new empty block " : "block ") +
                       target.handle().toString() + " (" + name + ")";
        }
        m_faults.push_back(std::move(f));
    }

private:
    TsDbObjectId find(const char* name, const TsDbObjectId& other) const
    {
        auto* table = TsDbBlockTable::cast(live(m_d.m_blockTable));
        if (table == nullptr)
            return {};
        for (const TsDbObjectId& rid : table->recordIds()) {
            auto* btr = liveBlock(rid);
            if (btr != nullptr && rid != other && ofKind(btr, name))
                return rid;
        }
        return {};
    }

    TsDbObjectId make(const char* name) const
    {
        TsDbBlockTable* table = nullptr;
        if (tsdbOpenObject(table, m_d.m_blockTable, TsDb::kForWrite) != Tsrn::eOk)
            return {};
        auto* btr = new TsDbBlockTableRecord;
        btr->setName(name);
        TsDbObjectId id;
        if (table->add(id, btr) == Tsrn::eOk) {
            btr->close();
        } else {
            delete btr;
            id.setNull();
        }
        table->close();
        return id;
    }

    TsDbDatabaseImpl& m_d;
    bool m_repair;
    std::vector<TsDbStructureFault>& m_faults;
};

// What an object is to the check, by its class; a drawing holds many objects of few
// classes, so the class of the last question answers most.
class Kinds {
public:
    enum Kind {
        kOther,
        kBlock,
        kEntity,
        kProxy
    };
    Kind of(const TsDbObject* obj)
    {
        const TsRxClass* cls = obj->isA();
        if (cls != m_class) {
            m_class = cls;
            m_kind = obj->isKindOf(TsDbBlockTableRecord::desc()) ? kBlock
                     : obj->isKindOf(TsDbEntity::desc())         ? kEntity
                     : obj->isKindOf(TsDbProxyObject::desc())    ? kProxy
                                                                 : kOther;
        }
        return m_kind;
    }

private:
    const TsRxClass* m_class = nullptr;
    Kind m_kind = kOther;
};

} // namespace

std::vector<TsDbStructureFault> TsDbStructureCheck::run(TsDbDatabase* db, bool repair)
{
    std::vector<TsDbStructureFault> faults;
    if (db == nullptr)
        return faults;
    TsDbDatabaseImpl& d = *db->impl();
    RootCheck roots(d, repair, faults);
    roots.check(&TsDbDatabaseImpl::m_modelSpace, TsDbObjectId(), "model space", TSDB_MODEL_SPACE);
    roots.check(&TsDbDatabaseImpl::m_paperSpace, d.m_modelSpace, "paper space", TSDB_PAPER_SPACE);

    // Every entry of a block: an entity (or an object kept as a proxy) that the block owns,
    // listed once. A stray entry leaves the list.
    std::vector<TsDbBlockTableRecord*> blocks;
    std::vector<TsDbObject*> entities;
    Kinds kinds;
    for (const TsDbObjectId& id : db->objectIds(false)) {
        TsDbObject* obj = tsdbObjectOf(id);
        const Kinds::Kind kind = obj != nullptr ? kinds.of(obj) : Kinds::kOther;
        if (kind == Kinds::kBlock)
            blocks.push_back(static_cast<TsDbBlockTableRecord*>(obj));
        else if (kind == Kinds::kEntity)
            entities.push_back(obj);
    }
    // The entries of each block that are entities it owns, sorted: an entity there twice
    // is listed twice by its block.
    std::vector<const TsDbStub*> listed;
    listed.reserve(entities.size());
    auto takeOut = [&](TsDbBlockTableRecord* btr, std::vector<std::pair<TsDbObjectId, TsDbStructureFault>>& stray) {
        TsDbBlockTableRecord* open = nullptr;
        const bool writable = repair && tsdbOpenObject(open, btr->objectId(), TsDb::kForWrite) == Tsrn::eOk;
        for (auto& [eid, f] : stray) {
            if (writable)
                f.repaired = open->removeEntityId(eid) == Tsrn::eOk;
            faults.push_back(std::move(f));
        }
        if (open != nullptr)
            open->close();
    };
    auto strayFault = [](const TsDbBlockTableRecord* btr, const TsDbObjectId& eid, const std::string& what) {
        return std::pair<TsDbObjectId, TsDbStructureFault>{
            eid, {eid.handle(), blockText(btr) + ": " + what, "one entry taken out of its list"}};
    };
    for (TsDbBlockTableRecord* btr : blocks) {
        std::vector<std::pair<TsDbObjectId, TsDbStructureFault>> stray;
        for (const TsDbObjectId& eid : btr->entityIds(true)) {
            TsDbObject* obj = live(eid);
            if (obj == nullptr)
                continue; // erased, or left out when the file was read
            const Kinds::Kind kind = kinds.of(obj);
            if (kind != Kinds::kEntity && kind != Kinds::kProxy)
                stray.push_back(strayFault(btr, eid, objectText(obj) + " is not an entity"));
            else if (obj->ownerId() != btr->objectId())
                stray.push_back(
                    strayFault(btr, eid,
                               objectText(obj) + " belongs to " +
                                   (live(obj->ownerId()) != nullptr ? objectText(live(obj->ownerId())) : "no object")));
            else
                listed.push_back(eid.stub());
        }
        if (!stray.empty())
            takeOut(btr, stray);
    }
    if (!std::is_sorted(listed.begin(), listed.end()))
        std::sort(listed.begin(), listed.end());
    for (auto it = listed.begin(); (it = std::adjacent_find(it, listed.end())) != listed.end(); ++it) {
        // Of an entity listed twice, the earlier entry goes.
        const TsDbObjectId eid(const_cast<TsDbStub*>(*it));
        auto* btr = liveBlock(tsdbObjectOf(eid)->ownerId());
        std::vector<std::pair<TsDbObjectId, TsDbStructureFault>> stray{
            strayFault(btr, eid, objectText(tsdbObjectOf(eid)) + " is listed twice")};
        takeOut(btr, stray);
    }

    // Every entity a block owns is in that block's list.
    for (TsDbObject* obj : entities) {
        auto* owner = liveBlock(obj->ownerId());
        if (owner == nullptr || std::binary_search(listed.begin(), listed.end(), obj->objectId().stub()))
            continue; // listed, or owned by another entity (a vertex) or by nothing
        TsDbStructureFault f{obj->objectId().handle(),
                             objectText(obj) + " is missing from the list of " + blockText(owner),
                             "put back at the end of the list", false};
        TsDbBlockTableRecord* open = nullptr;
        if (repair && tsdbOpenObject(open, owner->objectId(), TsDb::kForWrite) == Tsrn::eOk) {
            TsDbObjectId id;
            f.repaired = open->appendEntityObject(id, obj) == Tsrn::eOk;
            open->close();
        }
        faults.push_back(std::move(f));
    }
    return faults;
}
