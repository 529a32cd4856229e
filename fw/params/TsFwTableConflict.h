#pragma once
// What went wrong with a design table, where, and how to put it right. A table
// records one conflict at a time; none is kept in a saved drawing (the update on
// opening posts again what still applies).
#include "app/FwRxClass.h"
#include "depmgr/FwStatus.h"

#include <tsme/DbRef.h>
#include <tsme/TsMeObject.h>

#include <string>

class TsFwMetaTable;

class TsFwTableConflict : public TsMeObject {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwTableConflict);
    TsFwTableConflict() = default;
    TsFwTableConflict(const DbRef<TsFwMetaTable>& table, Fw::Status status, std::string message)
        : mTable(table), mStatus(status), mMessage(std::move(message))
    {}
    ~TsFwTableConflict() override;

    const DbRef<TsFwMetaTable>& getTable() const { return mTable; }
    void setTable(const DbRef<TsFwMetaTable>& table) { mTable = table; }
    Fw::Status getStatus() const { return mStatus; }
    void setStatus(Fw::Status status) { mStatus = status; }
    const std::string& getMsg() const { return mMessage; }
    void setMsg(const std::string& message) { mMessage = message; }

    // Whether the user wants it resolved now (asked on the command line).
    virtual int resolveNow() const;
    // 5024: this kind cannot resolve itself.
    virtual Fw::Status resolveConflict();

protected:
    int ask(const std::string& question) const;

private:
    DbRef<TsFwMetaTable> mTable;
    Fw::Status mStatus = Fw::eOk;
    std::string mMessage;
};

class TsFwTableError : public TsFwTableConflict {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwTableError);
    using TsFwTableConflict::TsFwTableConflict;
    TsFwTableError() = default;
    // Shows the message; an error cannot be resolved (0).
    int resolveNow() const override;
};

class TsFwInvalidCell : public TsFwTableConflict {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwInvalidCell);
    TsFwInvalidCell() = default;
    TsFwInvalidCell(const DbRef<TsFwMetaTable>& table, Fw::Status status, std::string message, std::string cellText)
        : TsFwTableConflict(table, status, std::move(message)), mCellText(std::move(cellText))
    {}
    const std::string& cellText() const { return mCellText; }
    int row() const { return mRow; }
    int column() const { return mColumn; }
    void setCell(int row, int column)
    {
        mRow = row;
        mColumn = column;
    }

protected:
    // Opens the table's sheet at the cell.
    Fw::Status editAtCell();

private:
    std::string mCellText;
    int mRow = 0;
    int mColumn = 0;
};

class TsFwEmptyCell : public TsFwInvalidCell {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwEmptyCell);
    using TsFwInvalidCell::TsFwInvalidCell;
    TsFwEmptyCell() = default;
    Fw::Status resolveConflict() override { return editAtCell(); }
};

class TsFwInvalidName : public TsFwInvalidCell {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwInvalidName);
    TsFwInvalidName() = default;
    TsFwInvalidName(const DbRef<TsFwMetaTable>& table, Fw::Status status, std::string message, std::string name)
        : TsFwInvalidCell(table, status, std::move(message), ""), mName(std::move(name))
    {}
    const std::string& name() const { return mName; }
    Fw::Status resolveConflict() override { return editAtCell(); }

private:
    std::string mName;
};

class TsFwInvalidEquation : public TsFwInvalidCell {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwInvalidEquation);
    TsFwInvalidEquation() = default;
    TsFwInvalidEquation(const DbRef<TsFwMetaTable>& table, Fw::Status status, std::string message,
                        std::string expression)
        : TsFwInvalidCell(table, status, std::move(message), ""), mExpression(std::move(expression))
    {}
    const std::string& expression() const { return mExpression; }
    Fw::Status resolveConflict() override { return editAtCell(); }

private:
    std::string mExpression;
};

class TsFwMissingLink : public TsFwTableConflict {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwMissingLink);
    TsFwMissingLink() = default;
    TsFwMissingLink(const DbRef<TsFwMetaTable>& table, Fw::Status status, std::string message, std::string path)
        : TsFwTableConflict(table, status, std::move(message)), mPath(std::move(path))
    {}
    const std::string& path() const { return mPath; }
    // Asks for the file's new place; a cancelled answer keeps the conflict (its status).
    Fw::Status resolveConflict() override;

private:
    std::string mPath;
};

class TsFwUpdatePending : public TsFwTableConflict {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwUpdatePending);
    using TsFwTableConflict::TsFwTableConflict;
    TsFwUpdatePending() = default;
    int resolveNow() const override;
    // Reads the table again.
    Fw::Status resolveConflict() override;
};
