#pragma once
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>
#include <tsdb/TsDbObject.h>

class TsDbDictionaryIterator;

// Name -> object container. The dictionary owns its entries (hard ownership): erasing
// or cloning it takes them along. Names compare without regard to case.
class TsDbDictionary : public TsDbObject {
    TSRX_DECLARE_MEMBERS(TsDbDictionary);

    TsDbDictionary();
    ~TsDbDictionary() override;

    Tsrn::ErrorStatus getAt(const char* name, TsDbObjectId& id) const;
    Tsrn::ErrorStatus getAt(const char* name, TsDbObject*& obj, TsDb::OpenMode mode) const;
    Tsrn::ErrorStatus nameAt(const TsDbObjectId& id, std::string& name) const;
    bool has(const char* name) const;
    bool has(const TsDbObjectId& id) const;
    std::size_t numEntries() const;

    // Adds (or replaces) the entry; the object is added to the database when it is not
    // in one yet (and then stays open for write: the caller closes it). A replaced
    // object is erased.
    Tsrn::ErrorStatus setAt(const char* name, TsDbObject* obj, TsDbObjectId& newId);
    Tsrn::ErrorStatus remove(const char* name);
    Tsrn::ErrorStatus remove(const char* name, TsDbObjectId& removedId);
    Tsrn::ErrorStatus remove(const TsDbObjectId& id);
    Tsrn::ErrorStatus setName(const char* oldName, const char* newName);

    // Entries in insertion order, erased entries left out.
    std::vector<std::pair<std::string, TsDbObjectId>> entries() const;
    TsDbDictionaryIterator* newIterator() const;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;

protected:
    Tsrn::ErrorStatus subErase(bool erasing) override;
    void applyListChange(const TsDbListChange& change) override;

private:
    int indexOf(const char* name) const;
    int indexOf(const TsDbObjectId& id) const;
    void reindex() const;
    void indexAppended() const;
    void indexRemoving(std::size_t i) const;
    std::vector<std::pair<std::string, TsDbObjectId>> m_entries;
    // Positions of the entries by case-folded name and by id (the first of equal ones), so
    // that a dictionary of many entries (a drawing's annotations) finds one in constant
    // time. Made again on the next look-up after entries moved (undo, filing, a removal).
    mutable std::unordered_map<std::string, std::size_t> m_byName;
    mutable std::unordered_map<TsDbObjectId, std::size_t> m_byId;
    mutable bool m_indexed = false;
};

class TsDbDictionaryIterator {
public:
    explicit TsDbDictionaryIterator(std::vector<std::pair<std::string, TsDbObjectId>> entries)
        : m_entries(std::move(entries))
    {
    }
    bool done() const { return m_index >= m_entries.size(); }
    bool next() { ++m_index; return !done(); }
    const char* name() const { return done() ? "" : m_entries[m_index].first.c_str(); }
    TsDbObjectId objectId() const { return done() ? TsDbObjectId() : m_entries[m_index].second; }
    Tsrn::ErrorStatus getObject(TsDbObject*& obj, TsDb::OpenMode mode) const
    {
        return tsdbOpenObject(obj, objectId(), mode);
    }

private:
    std::vector<std::pair<std::string, TsDbObjectId>> m_entries;
    std::size_t m_index = 0;
};
