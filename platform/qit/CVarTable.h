#pragma once
// The toolkit's grid of parameters: the parameters of a part's scope or of the
// drawing's global scope (with or without the automatic ones), each row its name,
// expression and value, read through the engine's parameter protocols. The script
// changes a row as a user edits its cell: "type 4361 NAME=EXPRESSION" gives the
// parameter a new expression (the protocol computes it); "show 4361" lists the rows.
#include <mfc/MfcDialog.h>

#include <tsdb/TsDbObjectId.h>

#include <string>
#include <vector>

class CVarTable : public CDlgControl {
public:
    struct Row {
        TsDbObjectId param;
        std::string name, expression;
        double value = 0;
    };

    // part: the part whose scope is listed (global false); global: the drawing's
    // global scope. showAuto: the automatic parameters too.
    void InitGrid(CDialog* dialog, const TsDbObjectId& part, bool global, int showAuto);
    void UpdateView(int showAuto);
    // Values and expressions read again (after a change elsewhere).
    void UpdateEQs() { UpdateView(mShowAuto); }
    // Whether a cell is in the middle of an edit: the script's edits are whole.
    bool Modifying() const { return false; }
    void SetFont(const void*) {}
    const std::vector<Row>& rows() const { return mRows; }
    bool isGlobal() const { return mGlobal; }

    bool scriptType(const std::string& text, std::string& why) override;
    std::string scriptShow() const override;
    std::string scriptShowItems() const override;

private:
    TsDbObjectId scope() const;
    TsDbObjectId mPart;
    bool mGlobal = false;
    int mShowAuto = 1;
    std::vector<Row> mRows;
};
