#pragma once
// The symbol library's drafting standards as far as notes need them: one
// drafting standard per drawing, whose current note standard keeps note
// templates by a key list (hole kinds) and a name. The stand-in keeps them for
// the session only (nothing is filed with the drawing) and offers no other
// symbol standard, no symbols and no notes: those calls answer null.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TsDbDatabase;

class KlvxNoteStd {
public:
    // Adds a template (replacing the text of one with the same keys and name when
    // `replace` is set); false for an empty name or text, or a clash without replace.
    bool addTemplate(const std::vector<int>& keys, const std::string& name, const std::string& text, bool replace);
    // The text of the template with those keys and that name; false when there is none.
    bool getTemplate(const std::vector<int>& keys, const std::string& name, std::string& text) const;
    std::size_t numTemplates() const { return mTemplates.size(); }
    // Every template as (keys, name) in key order.
    std::vector<std::pair<std::vector<int>, std::string>> templateKeys() const;

private:
    std::map<std::pair<std::vector<int>, std::string>, std::string> mTemplates;
};

class TsmStandard {
public:
    // The current symbol standard of a kind: "KlvxNoteStd" alone is offered.
    KlvxNoteStd* getCurrentSymbolStd(const char* kind);

private:
    KlvxNoteStd mNotes;
};

class TsmStdMgr {
public:
    // The drafting standard of the drawing (made on first request); null for no drawing
    // or a drawing whose standard was switched off with setAvailable.
    TsmStandard* getStandard(const TsDbDatabase* db);
    // Drops the drawing's standard (when the drawing closes).
    void forget(const TsDbDatabase* db);
    // Tests and hosts without a standard for a drawing switch it off (and on again).
    void setAvailable(const TsDbDatabase* db, bool available);

private:
    std::map<const TsDbDatabase*, std::unique_ptr<TsmStandard>> mStandards;
    std::map<const TsDbDatabase*, bool> mUnavailable;
};

// The process's standard manager; null while switched off (tsmSetStdMgrAvailable).
TsmStdMgr* getTsmStdMgr();
void tsmSetStdMgrAvailable(bool available);
