#pragma once

class TsApDocument;
class TsDbDatabase;

// The engine library's view of a host document.
class TsMeDoc {
public:
    explicit TsMeDoc(TsApDocument* doc) : mDoc(doc) {}

    TsApDocument* getTsDoc() const { return mDoc; }
    // The drawing of the document.
    TsDbDatabase* hostDatabase() const;
    // The database commands work on: the host database, or the one being edited
    // in place while the document is current.
    TsDbDatabase* workingDatabase() const;
    bool isWriteLocked() const;
    bool isNull() const { return mDoc == nullptr; }

private:
    TsApDocument* mDoc;
};
