/*
 * Gives the things behind handles one polymorphic base, so a single table can own them and a typed
 * lookup can reject the wrong kind.
 */
#pragma once
// What installer handles stand for, and the process-wide handle table.
#include "MsiPackage.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class MsiObject {
public:
    virtual ~MsiObject() = default;
};

struct MsiRecord : MsiObject {
    std::vector<MsiValue> fields;
};

struct MsiSummary : MsiObject {
    std::map<int, MsiValue> values;
};

struct MsiDatabase : MsiObject {
    std::shared_ptr<MsiPackage> package;
};

struct MsiView : MsiObject {
    // Keeps the database open while stmt exists: the destructor body finalizes stmt before this
    // member is released.
    std::shared_ptr<MsiPackage> package;
    sqlite3_stmt* stmt = nullptr;
    bool executed = false;
    MsiPackage::QueryBudget budget; // of the current execution
    ~MsiView() override;
};

class MsiHandleTable {
public:
    static MSIHANDLE add(std::shared_ptr<MsiObject> object);
    static std::shared_ptr<MsiObject> find(MSIHANDLE handle);
    // Null for an unknown handle and also for one of another type, such as a record passed as a
    // view.
    template <class T>
    static std::shared_ptr<T> get(MSIHANDLE handle)
    {
        return std::dynamic_pointer_cast<T>(find(handle));
    }
    static bool close(MSIHANDLE handle);
};
