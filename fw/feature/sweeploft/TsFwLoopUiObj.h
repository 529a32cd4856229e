#pragma once
// The name of a loft's edge-loop section: a small database object holding one
// text, unique (in any letter case) among the loop sections of its loft, by which
// the user and other modules refer to the loop. Every rename and every erase is
// told to the drawing's application reactors.
#include "app/FwRxClass.h"
#include "feature/TsFwFeature.h"

#include <tsme/TsMeObject.h>

#include <string>

class TsFwLoftFeatTraits;
class TsFwLoftXsection;

class TsFwLoopUiObj : public TsMeObject {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwLoopUiObj);

    // The engine library's statuses: a name in use (or no default name), no loft.
    static constexpr Fw::Status kNameInUse = static_cast<Fw::Status>(1004);
    static constexpr Fw::Status kNoLoft = static_cast<Fw::Status>(1008);

    TsFwLoopUiObj() = default;
    explicit TsFwLoopUiObj(std::string name) : mName(std::move(name)) {}
    TsFwLoopUiObj(const TsFwLoopUiObj&) = default;
    TsFwLoopUiObj& operator=(const TsFwLoopUiObj&) = default;
    ~TsFwLoopUiObj() override;

    // The default name a loop's name is made from.
    static const char* uiName();
    // New loop objects added to the database (null: the working one), closed:
    // named with the default name (a loop read without one); named uniquely for
    // the section among the input's loops (6 without memory, 16 when the
    // database refuses it, else makeName's status); with `from`'s name (a
    // replicated loft).
    static Fw::Status make(TsDbDatabase* db, TsDbObjectId& out);
    static Fw::Status make(const TsFwLoftFeatTraits& input, const TsFwLoftXsection& section, TsDbDatabase* db,
                           TsDbObjectId& out);
    static Fw::Status make(const TsFwLoopUiObj& from, TsDbDatabase* db, TsDbObjectId& out);

    // The default name followed by the section's number among the input's loops
    // (getUniqueFaceLoopName); 1004 when the default name is empty.
    Fw::Status makeName(const TsFwLoftFeatTraits& input, const TsFwLoftXsection& section);
    const std::string& name() const { return mName; }
    // A new name: the empty text, or one no loop section of the input carries in
    // any letter case (its own name too): 1004 otherwise, nothing changed. The
    // reactors hear of the rename.
    Fw::Status setName(const std::string& name, const TsFwLoftFeatTraits& input);
    // The same against the loops of a loft feature: 1008 without one, the status
    // of reading its input when that fails.
    Fw::Status setName(const std::string& name, const TsDbObjectId& loftFeature);

    // Erasing (not by undo, not by an aborted transaction) empties the name and
    // tells the reactors the loop went.
    Tsrn::ErrorStatus subErase(bool erasing) override;
    // The name, for the file and undo filers. A drawing before 3.0.0.12 carries
    // none; one of 3.0.0.12 an id before it, dropped.
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    std::string mName;
};
