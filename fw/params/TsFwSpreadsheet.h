#pragma once
// The spreadsheet a design table reads and writes: a file, and while a table
// operation runs the application, workbook and sheet that are open. Rows and
// columns count from 1. Every operation answers an Fw::Status.
#include "app/FwRxClass.h"
#include "depmgr/FwStatus.h"

#include <tsme/TsMeObject.h>

#include <string>

class CException;

class TsFwSpreadsheet : public TsMeObject {
public:
    FW_DECLARE_MEMBERS(TsFwSpreadsheet);
    ~TsFwSpreadsheet() override;

    virtual Fw::Status attach() = 0;
    // Saves and closes what this link opened (save, close nonzero).
    virtual Fw::Status release(int save, int close) = 0;
    virtual Fw::Status open(bool forEdit) = 0;
    virtual Fw::Status create() = 0;
    virtual Fw::Status display() = 0;
    virtual Fw::Status findCell(const std::string& reference, int& row, int& column) = 0;
    virtual Fw::Status selectCell(int row, int column) = 0;
    virtual int isEmpty(int row, int column) = 0;
    virtual int isHidden(int row, int column) = 0;
    virtual int isLocked(int row, int column) = 0;
    virtual Fw::Status getValue(int row, int column, std::string& text) = 0;
    virtual Fw::Status getValue(int row, int column, double& value) = 0;
    virtual Fw::Status getFormula(int row, int column, std::string& formula) = 0;
    virtual Fw::Status setFormula(int row, int column, const std::string& formula) = 0;
    virtual Fw::Status fullPath(std::string& path) = 0;
    virtual Fw::Status setFullPath(const std::string& path) = 0;
    virtual Fw::Status activateSheet(const std::string& name) = 0;
    virtual Fw::Status addSheet(const std::string& name) = 0;
    virtual int activeSheetProtected() = 0;
    // Receives every automation failure an operation caught; keeps nothing.
    virtual void dump(CException* e);
};
