#pragma once
// Dimensions of a sketch: constraints whose value is a named parameter of the
// part. A dimension the solver does not hold is a reference dimension.
#include "params/TsFwParam.h"
#include "sketch/TsFwGeomConstraint.h"

#include <tsdb/entities/TsDbDimension.h>

#include <kd/TsRfGeom.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

class TsDbLinearDimension;
class TsFwConstrainedSketch;
class TsFwDimInfo;
class TsKdClientDimDef;
class TsFwPart;

class TsFwExplicitConstr : public TsFwGeomConstraint {
    FW_DECLARE_MEMBERS(TsFwExplicitConstr);

    TsFwExplicitConstr();
    explicit TsFwExplicitConstr(const DbRef<TsFwParam>& parameter);
    ~TsFwExplicitConstr() override;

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

    // The host entity's life, for the kinds that keep a dimension info (the
    // others answer 0 and do nothing, 5000 for the part and parameter).
    // dimCreate makes the host dimension again from the info in the block
    // record `owner` (0 when one exists, 6 when none could be made);
    // dimCapture records the entity's look; dimErase captures it, hands it to
    // the automatic sketch erase and forgets it (answering the capture).
    int dimInfo(TsFwDimInfo*& info) override;
    virtual Fw::Status dimCreate(const TsDbObjectId& owner);
    virtual Fw::Status dimCapture();
    virtual Fw::Status dimErase();
    // Hides the host entity (by erasing it) and shows it again; showing puts
    // it on the suppressed layer while the sketch's feature is suppressed.
    virtual void blank();
    virtual void unblank();
    // Marks what a scaling of the sketch scales: lengths mark their parameter; 0.
    virtual Tsrn::ErrorStatus setScaleFlag() { return Tsrn::eOk; }
    virtual Fw::Status setPartParam(const DbRef<TsFwPart>& part, const DbRef<TsFwParam>& parameter);
    virtual Fw::Status recoverWithPartParam(const DbRef<TsFwPart>& part, const DbRef<TsFwParam>& parameter);

    // The definition of this dimension for a drawing view of the sketch seen
    // through the part occurrence `instancePath` (the caller owns it), naming
    // the host dimension in `dimension`; null for the kinds without a host
    // dimension or when a reference cannot be made. Without a host dimension
    // one is made in model space of `database` and placed on the sketch, but
    // the constraint does not keep it. The constraint must be open for write.
    virtual TsKdClientDimDef* buildDrawingDimDefn(TsDbDatabase* database, const DbRef<TsFwConstrainedSketch>& sketch,
                                                  const std::vector<TsDbObjectId>& instancePath,
                                                  TsDbObjectId& dimension);

    Tsrn::ErrorStatus subErase(bool erasing) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

    // The host dimension of a copy made from source (open for write): during
    // a deep clone the clone of the source's host dimension, otherwise none,
    // so that a copy never shares its source's entity. 1000 when the host
    // dimension cannot be cloned.
    Fw::Status replicateHostDimension(const TsFwExplicitConstr& source);
    // A copy made for another part is driven by that part's copy of the
    // parameter: the parameter, the info's part and parameter and (outside a
    // deep clone of another kind than a copy) the host dimension's extended
    // data follow the resolver. A parameter without a copy stays.
    Fw::Status transferInputDepNode(DGrNodeResolveDb* resolver);
    // A copy (open for write) of source made for the resolver's part: driven
    // by the copy of source's parameter when the resolver made one (then as
    // transferInputDepNode); otherwise it keeps what it had.
    Fw::Status replicateParameter(const TsFwExplicitConstr& source, DGrNodeResolveDb* resolver);

    // Puts a linear host dimension's extension lines at the solved points; its
    // dimension line and a text the user placed keep their place relative to
    // them (carried by the move of their midpoint and, for an aligned
    // dimension, by the turn of the line between them). A rotated dimension
    // given a new measuring direction turns to it (either sense: the side its
    // dimension line is on stays) and carries them with that turn.
    static void placeLinearDimension(TsDbLinearDimension* dimension, const TsGePoint3d& first,
                                     const TsGePoint3d& second, const TsGeVector3d* measuring = nullptr);
    // A text the user placed moves by `move` with the point it labels; a text
    // in its default place follows by itself.
    static void carryPlacedText(TsDbDimension* dimension, const TsGeVector3d& move);
    // Whether a host dimension's point is to be written: it moved by more than
    // the rounding of the placement's own arithmetic. Every commit places every
    // dimension again; the points of one the solve left alone stay exactly as
    // they are.
    static bool pointMoved(const TsGePoint3d& now, const TsGePoint3d& to);

protected:
    // What a kind hands a drawing view: its dimension type (1 horizontal,
    // 2 vertical, 3 parallel, 4 aligned, 5 radius, 6 diameter, 7 angular,
    // 8 ellipse radius, 9 ordinate), angle type, flags and references.
    struct DrawingRefs {
        int type = 0, angleType = 0, flag1 = 0, flag2 = 0;
        std::array<std::unique_ptr<TsRfGeom>, 4> refs;
    };
    // The kind's references; false when it offers none or one cannot be made.
    virtual bool drawingReferences(TsDbDatabase*, const DbRef<TsFwConstrainedSketch>&,
                                   const std::vector<TsDbObjectId>&, DrawingRefs&) const
    {
        return false;
    }
    // The references of the kinds measured between two points: a point
    // reference to each of the two connected geometry nodes (the start of a
    // line node, whose every point is as far along the measured direction).
    bool twoPointReferences(TsDbDatabase* database, const DbRef<TsFwConstrainedSketch>& sketch,
                            const std::vector<TsDbObjectId>& instancePath, int type, DrawingRefs& out) const;
    // A point reference of a point node, or for a line node a point of its
    // line reference (point type 1 its start, 2 its end); null when none can be made.
    static std::unique_ptr<TsRfGeom> pointReference(TsDbDatabase* database, const DbRef<TsFwConstrainedSketch>& sketch,
                                                    const std::vector<TsDbObjectId>& instancePath,
                                                    const TsDbObjectId& node, int linePointType);
    // A line reference of a line node of the sketch; null when none can be made.
    static std::unique_ptr<TsRfLine> lineReference(TsDbDatabase* database, const DbRef<TsFwConstrainedSketch>& sketch,
                                                   const std::vector<TsDbObjectId>& instancePath,
                                                   const TsDbObjectId& node);

    // The bound kinds keep their host entity's name and a dimension info of
    // their host class (made in their constructors).
    virtual void setHostName(const TdsName&) {}
    void setDimInfo(std::unique_ptr<TsFwDimInfo> info);
    // Captures the named entity into the info with the part's drawing and sets
    // the info's part and parameter (a bound kind's constructor).
    void captureNamed(const TdsName& name, const DbRef<TsFwPart>& part);
    // The info after the kind's own fields: skipped when reading a drawing
    // older than the info.
    Tsrn::ErrorStatus dimInfoOut(TsDbDwgFiler* filer) const;
    Tsrn::ErrorStatus dimInfoIn(TsDbDwgFiler* filer);

    // Rewrites the host dimension's text (dimensionText) where it differs and
    // redraws the dimension when anything of it was written in this opening.
    void updateGeneral(TsDbDimension* dimension, const char* prefix, const char* suffix) const;

private:
    DbRef<TsFwParam> mParam;
    std::unique_ptr<TsFwDimInfo> mInfo;
};

// Moves a host dimension to the suppressed layer, keeping its layer to go
// back to (invisible when `visible` is false), and back again: the saved
// layer, else the layer of the part its extended data names, else "0".
// 5043 for a name that names nothing, 5042 for an object that is no entity.
Fw::Status moveDimensionToSuppressedLayer(const TdsName& name, bool visible);
Fw::Status restoreDimensionFromSuppressedLayer(const TdsName& name);
bool isDimensionSuppressed(const TdsName& name);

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
