/*
 * Layers, linetypes, text styles, dimension styles and the like are named database objects, and
 * each kind belongs to a table that holds the object ids of its records. A caller finds a record
 * by name or walks the ids with an iterator, then opens the record and works on it through its
 * accessors. Tables and records file their fields with dwgOutFields and dwgInFields, which undo
 * also uses to save and restore an object's state.
 */
#pragma once
#include <string>
#include <vector>
#include <tsdb/TsDbDimVars.h>
#include <tsdb/TsDbObject.h>

class TsDbSymbolTableRecord;
class TsDbSymbolTableIterator;

// Base of the symbol tables: a set of named records owned by the table.
// Names compare without regard to case.
class TsDbSymbolTable : public TsDbObject {
    TSRX_DECLARE_MEMBERS(TsDbSymbolTable);

    Tsrn::ErrorStatus getAt(const char* name, TsDbObjectId& id, bool getErased = false) const;
    Tsrn::ErrorStatus getAt(const char* name, TsDbSymbolTableRecord*& rec, TsDb::OpenMode mode,
                            bool openErased = false) const;
    bool has(const char* name) const;
    bool has(const TsDbObjectId& id) const;
    // Adds the record (to the database as well); the record stays open for write until
    // the caller closes it. A name that is already present is refused. A block without a
    // name, or named "*U", gets the next anonymous name "*U1", "*U2", ...
    Tsrn::ErrorStatus add(TsDbSymbolTableRecord* rec);
    Tsrn::ErrorStatus add(TsDbObjectId& id, TsDbSymbolTableRecord* rec);
    // Records in insertion order (erased ones left out unless asked for).
    std::vector<TsDbObjectId> recordIds(bool includeErased = false) const;
    TsDbSymbolTableIterator* newIterator(bool atBeginning = true, bool skipErased = true) const;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

    // Records renamed through their setName keep the table's index in step.
    void recordRenamed() {}

protected:
    // Undo and redo replay a recorded list change through this call instead of restoring the whole
    // table, so it has to bring m_records to the contents that the change describes.
    void applyListChange(const TsDbListChange& change) override;

private:
    // Erased records keep their entry, which is how recordIds can still return them on request.
    std::vector<TsDbObjectId> m_records;
};

// Walks its own copy of the ids, so records added to the table later do not turn up. Loop while
// done is false, calling step each time; start is needed only for a second pass. There is no test
// for erased records here, so those to be passed over must be left out of the ids it is given.
class TsDbSymbolTableIterator {
public:
    explicit TsDbSymbolTableIterator(std::vector<TsDbObjectId> ids) : m_ids(std::move(ids)) {}
    void start() { m_index = 0; }
    bool done() const { return m_index >= m_ids.size(); }
    void step() { ++m_index; }
    TsDbObjectId getRecordId() const { return done() ? TsDbObjectId() : m_ids[m_index]; }
    Tsrn::ErrorStatus getRecordId(TsDbObjectId& id) const
    {
        // The id is set in both cases: past the end it becomes null and the status is
        // eInvalidIndex, so an earlier value in the caller's variable does not survive.
        id = getRecordId();
        return done() ? Tsrn::eInvalidIndex : Tsrn::eOk;
    }
    template <class R>
    Tsrn::ErrorStatus getRecord(R*& rec, TsDb::OpenMode mode, bool openErased = false) const
    {
        return tsdbOpenObject(rec, getRecordId(), mode, openErased);
    }

private:
    std::vector<TsDbObjectId> m_ids;
    std::size_t m_index = 0;
};

// Base of the named records of the symbol tables.
class TsDbSymbolTableRecord : public TsDbObject {
    TSRX_DECLARE_MEMBERS(TsDbSymbolTableRecord);

    Tsrn::ErrorStatus getName(std::string& name) const;
    const char* getName() const;
    Tsrn::ErrorStatus setName(const char* name);
    // A record that comes from an external reference ("xref|name").
    bool isDependent() const;
    bool isResolved() const { return true; }

    // Undo saves a record with dwgOutFields and restores it with dwgInFields, so the two must
    // handle the same fields in the same order. A field that is in neither keeps its present value
    // when a change to it is undone.
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;

    // A symbol name is non-empty and holds none of <>/\":;?*|,=`
    static bool isValidName(const char* name, bool allowBar = true);

private:
    std::string m_name;
};


// Color, linetype, lineweight and four independent switches of a layer. Each setter calls
// assertWriteEnabled before it touches the field, and a new setter should keep that order so that
// the check comes ahead of the change.
class TsDbLayerTableRecord : public TsDbSymbolTableRecord {
    TSRX_DECLARE_MEMBERS(TsDbLayerTableRecord);

    short colorIndex() const { return m_color; }
    void setColorIndex(short index) { assertWriteEnabled(); m_color = index; }
    TsDbObjectId linetypeObjectId() const { return m_linetype; }
    void setLinetypeObjectId(const TsDbObjectId& id) { assertWriteEnabled(); m_linetype = id; }
    int lineWeight() const { return m_lineWeight; }
    void setLineWeight(int w) { assertWriteEnabled(); m_lineWeight = w; }
    bool isOff() const { return m_off; }
    void setIsOff(bool v) { assertWriteEnabled(); m_off = v; }
    bool isFrozen() const { return m_frozen; }
    Tsrn::ErrorStatus setIsFrozen(bool v) { assertWriteEnabled(); m_frozen = v; return Tsrn::eOk; }
    bool isLocked() const { return m_locked; }
    void setIsLocked(bool v) { assertWriteEnabled(); m_locked = v; }
    bool isPlottable() const { return m_plottable; }
    Tsrn::ErrorStatus setIsPlottable(bool v) { assertWriteEnabled(); m_plottable = v; return Tsrn::eOk; }

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;

private:
    // A new layer has color 7 and is on, thawed, unlocked and plottable. Its linetype id is null
    // until one is set, so readers must allow for that.
    short m_color = 7;
    TsDbObjectId m_linetype;
    int m_lineWeight = -3; // by default
    bool m_off = false, m_frozen = false, m_locked = false, m_plottable = true;
};

// A description and a list of dash lengths. Set the count with setNumDashes first and the lengths
// afterwards, because setDashLengthAt ignores an index outside the list.
class TsDbLinetypeTableRecord : public TsDbSymbolTableRecord {
    TSRX_DECLARE_MEMBERS(TsDbLinetypeTableRecord);

    const char* comments() const { return m_comments.c_str(); }
    void setComments(const char* text) { assertWriteEnabled(); m_comments = text ? text : ""; }
    double patternLength() const;
    int numDashes() const { return int(m_dashes.size()); }
    // An index out of range gives 0.0, the same as a stored zero length; check numDashes to tell
    // them apart.
    double dashLengthAt(int i) const { return (i >= 0 && i < numDashes()) ? m_dashes[i] : 0.0; }
    // Keeps the lengths that still fit and fills new places with 0.0: {0.5, -0.25} set to 3
    // becomes {0.5, -0.25, 0.0}, and set to 1 becomes {0.5}. Zero or a negative count empties the
    // list.
    void setNumDashes(int n) { assertWriteEnabled(); m_dashes.resize(n > 0 ? n : 0, 0.0); }
    void setDashLengthAt(int i, double v) { assertWriteEnabled(); if (i >= 0 && i < numDashes()) m_dashes[i] = v; }

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    std::string m_comments;
    std::vector<double> m_dashes;
};

class TsDbRegAppTableRecord : public TsDbSymbolTableRecord {
    TSRX_DECLARE_MEMBERS(TsDbRegAppTableRecord);
};

class TsDbTextStyleTableRecord : public TsDbSymbolTableRecord {
    TSRX_DECLARE_MEMBERS(TsDbTextStyleTableRecord);

    // The pointer leads into m_font and may go stale when the name is next set or the record is
    // destroyed, so copy the text to keep it. The same holds for bigFontFileName.
    const char* fileName() const { return m_font.c_str(); }
    Tsrn::ErrorStatus setFileName(const char* f) { assertWriteEnabled(); m_font = f ? f : ""; return Tsrn::eOk; }
    const char* bigFontFileName() const { return m_bigFont.c_str(); }
    Tsrn::ErrorStatus setBigFontFileName(const char* f) { assertWriteEnabled(); m_bigFont = f ? f : ""; return Tsrn::eOk; }
    double textSize() const { return m_size; }
    Tsrn::ErrorStatus setTextSize(double v) { assertWriteEnabled(); m_size = v; return Tsrn::eOk; }
    double xScale() const { return m_xScale; }
    Tsrn::ErrorStatus setXScale(double v) { assertWriteEnabled(); m_xScale = v; return Tsrn::eOk; }
    double obliquingAngle() const { return m_oblique; }
    Tsrn::ErrorStatus setObliquingAngle(double v) { assertWriteEnabled(); m_oblique = v; return Tsrn::eOk; }
    double priorSize() const { return m_priorSize; }
    Tsrn::ErrorStatus setPriorSize(double v) { assertWriteEnabled(); m_priorSize = v; return Tsrn::eOk; }

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    std::string m_font = "txt.shx";
    std::string m_bigFont;
    double m_size = 0.0, m_xScale = 1.0, m_oblique = 0.0, m_priorSize = 0.2;
};

// Dimension style: the dimension variables by their DXF group codes. Named accessors
// cover the variables the system reads; every other one is reachable by code.
class TsDbDimStyleTableRecord : public TsDbSymbolTableRecord {
    TSRX_DECLARE_MEMBERS(TsDbDimStyleTableRecord);

    TsDbDimStyleTableRecord();

    double dimReal(int code) const;
    int dimInt(int code) const;
    TsDbObjectId dimId(int code) const;
    Tsrn::ErrorStatus setDimReal(int code, double v);
    Tsrn::ErrorStatus setDimInt(int code, int v);
    Tsrn::ErrorStatus setDimId(int code, const TsDbObjectId& id);

    // Each named accessor passes a fixed code to the getter for its type, so dimtxt() and
    // dimReal(140) read the same value and nothing is stored twice.
    double dimscale() const { return dimReal(40); }
    double dimasz() const { return dimReal(41); }
    double dimexo() const { return dimReal(42); }
    double dimexe() const { return dimReal(44); }
    double dimtxt() const { return dimReal(140); }
    double dimcen() const { return dimReal(141); }
    double dimlfac() const { return dimReal(144); }
    double dimgap() const { return dimReal(147); }
    int dimtad() const { return dimInt(77); }
    int dimzin() const { return dimInt(78); }
    int dimtih() const { return dimInt(73); }
    int dimtoh() const { return dimInt(74); }
    int dimclrd() const { return dimInt(176); }
    int dimclre() const { return dimInt(177); }
    int dimclrt() const { return dimInt(178); }
    int dimadec() const { return dimInt(179); }
    int dimdec() const { return dimInt(271); }
    int dimaunit() const { return dimInt(275); }
    int dimlunit() const { return dimInt(277); }
    TsDbObjectId dimtxsty() const { return dimId(340); }
    TsDbObjectId dimldrblk() const { return dimId(341); }
    TsDbObjectId dimblk() const { return dimId(342); }
    TsDbObjectId dimblk1() const { return dimId(343); }
    TsDbObjectId dimblk2() const { return dimId(344); }
    // The named setters discard the status that setDimReal, setDimInt and setDimId return; call
    // those directly where a refusal matters.
    void setDimscale(double v) { setDimReal(40, v); }
    void setDimasz(double v) { setDimReal(41, v); }
    void setDimtxt(double v) { setDimReal(140, v); }
    void setDimgap(double v) { setDimReal(147, v); }
    void setDimdec(int v) { setDimInt(271, v); }
    void setDimadec(int v) { setDimInt(179, v); }
    void setDimtxsty(const TsDbObjectId& id) { setDimId(340, id); }
    void setDimblk(const TsDbObjectId& id) { setDimId(342, id); }

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    TsDbDimVars m_vars;
};

// This table and the ones below declare nothing beyond TSRX_DECLARE_MEMBERS. Lookup, adding and
// filing come from TsDbSymbolTable, so a change there reaches them all.
class TsDbLayerTable : public TsDbSymbolTable {
    TSRX_DECLARE_MEMBERS(TsDbLayerTable);
};
class TsDbLinetypeTable : public TsDbSymbolTable {
    TSRX_DECLARE_MEMBERS(TsDbLinetypeTable);
};
class TsDbRegAppTable : public TsDbSymbolTable {
    TSRX_DECLARE_MEMBERS(TsDbRegAppTable);
};
class TsDbTextStyleTable : public TsDbSymbolTable {
    TSRX_DECLARE_MEMBERS(TsDbTextStyleTable);
};
class TsDbDimStyleTable : public TsDbSymbolTable {
    TSRX_DECLARE_MEMBERS(TsDbDimStyleTable);
};
class TsDbBlockTable : public TsDbSymbolTable {
    TSRX_DECLARE_MEMBERS(TsDbBlockTable);
};
