#pragma once
// The values a user types for a rectangular or a polar feature array: each
// count, spacing and angle as an expression text beside the last text known to
// evaluate. The front end fills them from its prompts or a command's value
// fields; an array fills one when its values are edited. One record of each
// kind lives in the document's static data.
#include <qit/CI_Str.h>
#include <tsme/TsMeDBString.h>

#include <cstdint>

class CI_Command;

// Gives `expression` the text of `lastValid` when it does not evaluate in the
// parameter scope of the active part (and they are two strings); without an
// active part it is left as it is.
void validateArrayExpression(CI_Str& expression, const CI_Str& lastValid);

class FwRectArrayInput {
public:
    FwRectArrayInput() = default;
    FwRectArrayInput(const FwRectArrayInput&) = default;
    // Takes the four expressions, the first user integer and the command;
    // clears the last two user integers; keeps the last valid texts and the
    // rows and columns that must stay.
    FwRectArrayInput& operator=(const FwRectArrayInput& other);
    ~FwRectArrayInput() = default;

    // Each validates its expression first (see validateArrayExpression).
    TsMeDBString GetNumRows();
    TsMeDBString GetRowSpacing();
    TsMeDBString GetNumColumns();
    TsMeDBString GetColumnSpacing();
    // Takes the texts of the command's value fields; a missing field (or no
    // command) leaves its member.
    void UpdateValues();

    CI_Str numRows{"1"};
    CI_Str numRowsValid{"1"};
    CI_Str rowSpacing{"1.0"};
    CI_Str rowSpacingValid{"1.0"};
    CI_Str numColumns{"1"};
    CI_Str numColumnsValid{"1"};
    CI_Str columnSpacing{"1.0"};
    CI_Str columnSpacingValid{"1.0"};
    std::int32_t uiMode = 0;
    std::int32_t minRows = 0;    // highest row that must remain
    std::int32_t minColumns = 0; // highest column that must remain
    std::int32_t uiState1 = 0;
    std::int32_t uiState2 = 0;
    CI_Command* command = nullptr; // not owned

    static constexpr const char* kRowsField = "nroWsNOX _nroWsNOX";
    static constexpr const char* kRowSpacingField = "rowSpacingNOX _rowSpacingNOX";
    static constexpr const char* kColumnsField = "nColsNOX _nColsNOX";
    static constexpr const char* kColumnSpacingField = "colSpacingNOX _colSpacingNOX";
};

class FwPolarArrayInput {
public:
    FwPolarArrayInput() = default;
    FwPolarArrayInput(const FwPolarArrayInput&) = default;
    // Takes the two expressions, the angle kind, the two user integers after
    // the angle texts and the command; clears the last user integer; keeps
    // the last valid texts and the instance that must stay.
    FwPolarArrayInput& operator=(const FwPolarArrayInput& other);
    ~FwPolarArrayInput() = default;

    TsMeDBString GetNumInstances();
    TsMeDBString GetInstanceSpacing();
    // Takes the count field's text; the angle kind from the document's polar
    // record (1 and 3 kept, anything else 2: a full circle); for a full
    // circle the angle is 360 over the count ("%.4lf", a count below 1 taken
    // as 1), otherwise the angle field's text.
    void UpdateValues();

    CI_Str numInstances{"1"};
    CI_Str numInstancesValid{"1"};
    std::int32_t angleKind = 0;
    CI_Str instanceSpacing{"45.0"};
    CI_Str instanceSpacingValid{"45.0"};
    std::int32_t uiMode = 1;
    std::int32_t uiFlag = 0;
    std::int32_t minInstances = 0; // highest instance that must remain
    std::int32_t uiState = 0;
    CI_Command* command = nullptr; // not owned

    static constexpr const char* kCountField = "npolarInstNOX _npolarInstNOX";
    static constexpr const char* kAngleField = "PolarangleNOX _PolarangleNOX";
};
