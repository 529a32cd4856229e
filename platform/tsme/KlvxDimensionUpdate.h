#pragma once
// What the product family's dimension classes add to a host dimension: whether
// the engine has updated the dimension's geometry yet, and the matrix of that
// last update. Filed after the host dimension's own fields; a matrix is filed
// only while the flag is set.
#include <tsdb/TsrnErrorStatus.h>
#include <tsge/TsGeMatrix3d.h>

class TsDbDwgFiler;

class KlvxDimensionUpdate {
public:
    bool isInitialised() const { return mInitialised; }
    void setInitialised(bool on) { mInitialised = on; }
    const TsGeMatrix3d& lastUpdateMatrix() const { return mMatrix; }
    void setUpdateMatrix(const TsGeMatrix3d& m) { mMatrix = m; }

    // The engine's filing of a matrix: the sixteen entries row by row. Reading
    // takes all sixteen; `m` gets them only when every one is finite, else it
    // stays as it was and eInvalidInput is answered.
    static Tsrn::ErrorStatus writeMatrix(TsDbDwgFiler* filer, const TsGeMatrix3d& m);
    static Tsrn::ErrorStatus readMatrix(TsDbDwgFiler* filer, TsGeMatrix3d& m);

    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const;
    // A matrix with an entry that is not finite is refused: the dimension
    // then reads as not initialised, with the identity.
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer);

private:
    bool mInitialised = false;
    TsGeMatrix3d mMatrix; // the identity until set
};
