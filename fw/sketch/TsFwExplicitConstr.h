#pragma once
// Dimensions of a sketch: constraints whose value is a named parameter of the
// part. A dimension the solver does not hold is a reference dimension.
#include "params/TsFwParam.h"
#include "sketch/TsFwGeomConstraint.h"

#include <tsdb/entities/TsDbDimension.h>

#include <string>

class TsFwExplicitConstr : public TsFwGeomConstraint {
    FW_DECLARE_MEMBERS(TsFwExplicitConstr);

    TsFwExplicitConstr() = default;
    explicit TsFwExplicitConstr(const DbRef<TsFwParam>& parameter) : mParam(parameter) {}

    DbRef<TsFwParam> refparamConstraintValue() const { return mParam; }
    void SetParameterRef(const DbRef<TsFwParam>& parameter);
    int isReference() const { return isSuppressed(); }
    // The parameter's evaluated result; 0 without one or when it does not evaluate.
    double dimValue() const override;
    // A value the solver may be given: finite and within 1e10 (the kinds add
    // their own limits).
    bool hasValidValue() const override;
    void printDTFileNodeSpecificData(std::string& out) const override;
    // The host dimension entity opened for write; 5034 (entity cleared) without one.
    Fw::Status dimEntity(DbRef<TsDbDimension>& entity) const;
    // The text a host dimension shows for this dimension by the drawing's
    // display mode (KVDIMDISPMODE): 0 the measured value "<>", 1 the parameter's
    // name, 2 name=expression, 3 the expression; a reference in parentheses.
    std::string dimensionText(const char* prefix, const char* suffix) const;

    Tsrn::ErrorStatus subErase(bool erasing) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    // Rewrites the host dimension's text (dimensionText) and redraws it.
    void updateGeneral(TsDbDimension* dimension, const char* prefix, const char* suffix) const;

private:
    DbRef<TsFwParam> mParam;
};

// Dimensions between two geometries. A dimension made or read counts as
// driving until the group builds its solver model and says otherwise.
class TsFwExplicitBinaryConstr : public TsFwExplicitConstr {
    FW_DECLARE_MEMBERS(TsFwExplicitBinaryConstr);

    TsFwExplicitBinaryConstr() = default;
    explicit TsFwExplicitBinaryConstr(const DbRef<TsFwParam>& parameter) : TsFwExplicitConstr(parameter) {}

    int numOfAssociatedConstrainedGeom() const override { return 2; }
    void SetDCMDimensionNode(d_node* node) override;
    int isSuppressed() const override;
    Tsrn::ErrorStatus subErase(bool erasing) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;

private:
    bool mInSolverModel = false; // set once a solver model took (or refused) it
};
