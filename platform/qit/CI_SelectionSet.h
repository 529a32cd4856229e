#pragma once
#include <qit/CI_Command.h>

#include <tsdb/TsDbObjectId.h>

#include <memory>
#include <string>
#include <vector>

class TsRxClass;
class TsDbEntity;
class TsDbFullSubentPath;
class CI_SelectionSet;

// Filter bits of a custom entity filter, beside the product family's types.
inline constexpr CI_Bitfield CI_FACE_SUBENT{0x10000};
inline constexpr CI_Bitfield CI_BLOCKED_ENT{0x20000};
inline constexpr CI_Bitfield CI_EDGE_SUBENT{0x40000};
// Allowed types of a set that takes any object, typed or not.
inline constexpr CI_Bitfield CI_NO_FILTERING{0xFFFFFFFFu};
// The entity type of the host's dimensions (beside the product family's types).
inline constexpr int CI_DIMENSION = 0x10000000;
// The toolkit's own types of drawn entities: an old-style 2D polyline and a
// lightweight polyline (lines drawn on a layout, say). Known to every set
// without registering; a point answer finds them by the host's point pick.
inline constexpr int CI_2DPLINE = 0x20000000;
inline constexpr int CI_LWPLINE = 0x40000000;

// A set's filter for one entity type: the bits a pick of the type must offer
// (positive), the bits that refuse it (negative) and the kinds of entity
// refused outright (CI_BLOCKED_ENT: a pick nested in a block reference).
struct CI_CustomFilter {
    CI_Bitfield positive;
    CI_Bitfield negative;
    CI_Bitfield refused;
};

// One object the user picked for a selection set: the top-level entity, the
// entity hit inside it (the same one for a plain pick), the block references
// that hold the hit (outermost first), the selection marker and the pick point.
class CI_Selection {
public:
    CI_Selection() = default;
    virtual ~CI_Selection() = default;
    virtual CI_Selection* copy() const { return new CI_Selection(*this); }
    // Nonzero keeps the pick; the base keeps every pick.
    virtual int verifyCB(CI_SelectionSet* set, int& keep);
    virtual void highlightCB(int on, CI_SelectionSet* set);
    // The pick was taken into the set.
    virtual void selectedCB(CI_SelectionSet*) {}
    // A pick on an object whose type filter asks for faces: the selection may
    // add selections of its own to the set (addSelection) or name faces. The
    // base names none. Nonzero: the pick was handled (the selection itself is
    // not kept then).
    virtual int pickFaces(CI_SelectionSet* set, const double point[3], std::vector<TsDbFullSubentPath>& paths);
    // The same for a pick that carries an edge marker.
    virtual int pickFacesFromEdge(CI_SelectionSet* set, std::vector<TsDbFullSubentPath>& paths);
    // Two selections of one object: same entity, hit, containers and marker.
    virtual int isEqual(const CI_Selection* other) const;

    // The pick's type (null: the object is of no registered type the set
    // allows) and the set's filter for that type (null: none).
    const CI_CustomFilter* filter() const { return hasFilter ? &customFilter : nullptr; }

    TsDbObjectId entity;
    TsDbObjectId subEntity;
    std::vector<TsDbObjectId> containers;
    short marker = 0;
    double pickPoint[3] = {0, 0, 0};
    double pickVector[3] = {0, 0, -1};
    int entityType = 0;
    bool hasFilter = false;
    CI_CustomFilter customFilter;
    // A candidate under the cursor, not a committed pick.
    bool dynamic = false;
    std::string tooltip;
};

// A field of a command that asks for objects. The entity types known to the
// toolkit's selection sets (a type bit of the product family, the run-time
// class of its entities and the factory of selection objects for them) are
// registered process-wide. A set asks for picks until it holds its maximum
// amount (1 unless set) or, once it holds one, the user presses Enter: the
// first pick with the first prompt, the others with the second. A refused
// pick shows the filter messages once and asks again; "Undo" takes back the
// last pick; cancel, or Enter before any pick, ends its input (a set that
// takes an empty answer goes on empty after Enter: setEnterAnswersEmpty).
class CI_SelectionSet {
public:
    using SelectionFactory = void* (*)(TsDbEntity* entity);

    struct EntityType {
        int type = 0;
        const TsRxClass* cls = nullptr;
        SelectionFactory factory = nullptr;
    };

    CI_SelectionSet(const char* prompt, const char* name, int option1, int option2, CI_Bitfield types,
                    int methodConstraint, int multiple);
    CI_SelectionSet(const CI_SelectionSet&) = delete;
    CI_SelectionSet& operator=(const CI_SelectionSet&) = delete;
    virtual ~CI_SelectionSet();

    // The input enters this field (before its first prompt): nonzero goes on.
    virtual int enterFieldCB() { return 1; }
    // The input moves on from this field: nonzero lets it.
    virtual int goingToNextCB() { return 1; }
    // The toolkit's counts of refused picks: objects of a type not asked for,
    // objects inside block references where only model space is asked for.
    virtual void resetFilterStats();
    // Why picks were refused, for the command line.
    virtual void getFilterMessages(std::vector<std::string>& messages, int single);
    // A new selection object for a pick of the type (null: no type): the
    // type's registered factory, else a plain selection.
    virtual CI_Selection* newSelection(const EntityType* type);
    // "Undo" at the prompt: the last pick leaves the set (unhighlighted); with
    // nothing to take back it says so. Nonzero when a pick was taken back.
    virtual int undoSelectionCB();
    // A point answer on a set asking for drawn entities of the toolkit's own types
    // (polylines): the entity of those types passing nearest the point within the
    // pick box, as the host's point pick finds it looking past every other entity.
    // False when none lies there (the point is then refused and asked again).
    virtual bool resolvePointPick(const double point[3], TsDbObjectId& entity);

    // Asks until the set is complete: 1 with picks, 0 Enter before any pick,
    // cancel or no input left. A set that takes an empty answer gives 1 with no
    // pick for Enter, so only a cancel (or no input left) gives 0.
    int input();
    // Whether Enter before any pick is an answer (nothing chosen) rather than the
    // end of the command's input. Off unless set.
    void setEnterAnswersEmpty(bool on) { mEnterAnswersEmpty = on; }
    bool enterAnswersEmpty() const { return mEnterAnswersEmpty; }
    const std::string& prompt() const { return mPrompt; }
    const std::string& name() const { return mName; }
    // The prompt of the next pick while the set holds none.
    void setPrompt(const char* prompt) { mPrompt = prompt != nullptr ? prompt : ""; }
    // The prompt of every pick after the first (the first prompt when none).
    void setSecondPrompt(const char* prompt) { mSecondPrompt = prompt != nullptr ? prompt : ""; }
    CI_Bitfield types() const { return mTypes; }
    CI_Bitfield allowTypes() const { return mTypes; }
    const std::vector<std::unique_ptr<CI_Selection>>& selections() const { return mSelections; }
    // Candidates of a dynamic selection, not yet committed.
    const std::vector<std::unique_ptr<CI_Selection>>& pendingSelections() const { return mPending; }
    // The selections of the list the set is filling: pending while it
    // evaluates a dynamic candidate, else committed.
    const std::vector<std::unique_ptr<CI_Selection>>& currentSelections() const
    {
        return mInDynamic ? mPending : mSelections;
    }
    // Takes a selection into the pending (dynamic) or committed list; false
    // (the caller keeps it) when the set is full or already holds an equal one
    // (selection mode 2 lets equal ones in).
    bool addSelection(CI_Selection* selection, int dynamic);
    void highlightSelections(int on);
    void addCustomFilter(int type, const std::vector<CI_Bitfield>& filter);
    const CI_CustomFilter* entityFilter(int type) const;
    void setEntityFilter(int type, const CI_CustomFilter& filter);
    void setMaxAmount(int amount) { mMaxAmount = amount > 0 ? amount : 1; }
    int maxAmount() const { return mMaxAmount; }
    // 2: a selection equal to one held passes.
    void setSelectionMode(int mode) { mSelectionMode = mode; }
    int selectionMode() const { return mSelectionMode; }
    // Candidates under the cursor are evaluated (the headless host moves no
    // cursor between picks, so only the setting is kept).
    void activateDynamicSelection(int on, double delay)
    {
        mDynamicSelection = on;
        mDynamicDelay = delay;
    }
    int dynamicSelection() const { return mDynamicSelection; }
    int notOfTypeCount() const { return mNotOfType; }
    int blockedCount() const { return mBlocked; }

    // Registers (or replaces) the class of a type. False for a null class or
    // factory.
    static bool registerEntityType(int type, const TsRxClass* cls, SelectionFactory factory);
    static bool unregisterEntityType(int type);
    // A registered type, else one of the toolkit's own (CI_2DPLINE, CI_LWPLINE,
    // which have no factory); null for neither.
    static const EntityType* entityType(int type);
    // The registered types (the toolkit's own are not among them).
    static const std::vector<EntityType>& entityTypes();

protected:
    // A selection refused a pick for its type (one it resolves to no type
    // the set asks for).
    void countNotOfType() { ++mNotOfType; }

private:
    // One answer at the prompt: 1 taken, 0 refused or unreadable (asks
    // again), -1 the input ends (Enter, cancel, no input left).
    int readOne(const char* prompt);
    int takePick(std::unique_ptr<CI_Selection> selection, bool isPointPick);
    // The type the set asks for that the object is of (registered types first).
    const EntityType* typeOfObject(const TsDbObjectId& id) const;
    // A point answer on the toolkit's drawn types: the entity under it as a pick.
    int takePointOnDrawnType(const double point[3]);
    void tellRefused();

    std::string mPrompt;
    std::string mName;
    std::string mSecondPrompt;
    CI_Bitfield mTypes;
    std::vector<std::unique_ptr<CI_Selection>> mSelections;
    std::vector<std::unique_ptr<CI_Selection>> mPending;
    std::vector<std::pair<int, CI_CustomFilter>> mFilters;
    int mMaxAmount = 1;
    int mSelectionMode = 0;
    int mDynamicSelection = 0;
    double mDynamicDelay = 0;
    bool mInDynamic = false;
    bool mEnterAnswersEmpty = false;
    int mNotOfType = 0;
    int mBlocked = 0;
};
