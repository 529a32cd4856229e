#pragma once
// The fillet command's input, one per document: the picked edges, the kind and
// the size texts the user typed. makeFillet turns it into a fillet of the active
// part with one new part parameter per size and updates the model; makeChamfer
// does the same from a chamfer input. The user-interface module fills it step by
// step, makes the feature, then cleans it up.
#include "depmgr/FwStatus.h"

#include <gkr/entity_list.h>
#include <tsge/TsGePoint3d.h>
#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGeMatrix3d.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class EDGE;
class FwChamferInput;
class TsImPline;

class kvFilletCommand {
public:
    // A size that has no text yet.
    static constexpr const char* kNotGiven = "0.";
    // The kind value that stands for the record's own kind in radius().
    static constexpr int kOwnKind = 9;
    // Nothing can be filleted: no edge picked, or none of them can be.
    static constexpr Fw::Status kNoEdges = Fw::Status(5064);

    kvFilletCommand();
    // The copy keeps the two leading integers, the kind, the override and the
    // first radius and width texts; it starts without edges, displays or labels.
    kvFilletCommand(const kvFilletCommand& other);
    kvFilletCommand& operator=(const kvFilletCommand& other);
    ~kvFilletCommand();

    // The document's record (made on first use); null without a document.
    static kvFilletCommand* documentInput();

    std::int32_t first() const { return mFirst; }
    std::int32_t second() const { return mSecond; }
    void setLeadingValues(std::int32_t first, std::int32_t second);
    int filletType() const { return mKind; }
    void setFilletType(int kind) { mKind = kind; }
    int radiiOverride() const { return mRadiiOverride; }
    void setRadiiOverride(int v) { mRadiiOverride = v; }
    const ENTITY_LIST& edgeList() const { return mEdges; }
    // The edges in order, each once.
    void setEdgeList(const ENTITY_LIST& edges);
    const std::vector<TsDbObjectId>& radiusDisplays() const { return mDisplays; }
    int radiusDisplay() const { return mCurrentDisplay; }
    void setRadiusDisplay(int number) { mCurrentDisplay = number; }

    // The text of size number index (1 the first), for kind (kOwnKind: the
    // record's); which 0 the value text, 1 its label text.
    std::string radius(int index, int kind = kOwnKind, int which = 0) const;
    // Stores a size text and its label for the record's kind; 0.
    int setRadius(const std::string& first, const std::string& second);
    // The texts of sizes 2, 3, ... (a two-end fillet's end radius, a per-chain
    // fillet's further chains) where no radius display gives them.
    void setFurtherRadii(const std::vector<std::string>& texts) { mFurther = texts; }
    // A variable fillet's radii: one text per position along the chain of the
    // edges (0, 1, ... its vertices, the others interior radius points).
    void setRadiusPoints(const std::vector<double>& positions, const std::vector<std::string>& texts)
    {
        mPointPositions = positions;
        mPointTexts = texts;
    }
    const std::vector<std::string>& radiusPointTexts() const { return mPointTexts; }
    // Whether a new interior point at the position keeps 0.05 from the vertices
    // and from the points set so far.
    bool canAddRadiusPoint(double position) const;
    std::string filletTypeLabel(int decorated) const;

    // Keeps the edges that can be filleted: each with a curve between two faces
    // that are not one face and that meet at an angle somewhere along it. 0 when
    // an edge is left (or none was refused); 5064 after a message when none is.
    static Fw::Status checkEdges(ENTITY_LIST& edges);
    Fw::Status checkEdges() { return checkEdges(mEdges); }

    // Makes the fillet on the active part and updates the model: 0; 5064 without
    // edges; 5000 for an edge of no body of the active part, or radius points that
    // are no numbers or do not match their radii; a size refused (5032) or a
    // parameter's failure; the update's status after its message.
    Fw::Status makeFillet();
    // The same for a chamfer of the input's kind (distance and angle measured on
    // the face to the right of the edge when asked).
    Fw::Status makeChamfer(const FwChamferInput& input, bool angleOnRight = false);
    // The new fillet or chamfer the last make added (null before).
    const TsDbObjectId& lastMade() const { return mLastMade; }

    // The tangent-continuous chains among the edges: a per-chain fillet takes one
    // radius for each.
    int chainCount() const;
    // The chain (1 the first) of each edge, in edge order.
    std::vector<int> edgeChains() const;

    // --- radius displays of the command (labels on the model while a variable,
    // two-end or per-chain fillet is defined) ---------------------------------------
    // One display per chain vertex (kind 8: per edge middle): 1, or 0 when one
    // cannot be added to the drawing.
    int makeRadiusDisplays();
    // An intermediate radius point on the chain edge `edge` near `point`: the place
    // asked as a percentage (5 to 95, refused within 5 percent of another point).
    // 1 (also when the user cancels, nothing added), 0 when the edge is not in the
    // chain or the display cannot be added.
    int addRadiusDisplays(EDGE* edge, const TsGePoint3d& point);
    // Deletes display i (from 0) when it is an intermediate point; vertex displays stay.
    void delRadiusDisplay(int index);
    void destroyRadiusDisplays(int erase);
    // Whether any display holds a radius; the first display takes the radius of the
    // nearest given point when it has none (not for a two-end fillet).
    bool checkRadiusDisplays();
    bool isRadiusDisplayAtVertex() const;
    // The current display (null with none).
    TsDbObjectId currentRadiusDisplay() const;
    void setRadiusDisplay(const TsDbObjectId& display);
    // The point at fraction x - floor(x) between chain vertices floor(x) and floor(x) + 1.
    bool evalPoint(double x, TsGePoint3d& point) const;
    // Sets the radius text of display i (from 0) and its label.
    void setDisplayRadius(int index, const std::string& text);
    // A per-chain fillet's displays (one per edge): those of the edges of the chain
    // (1 the first) take the radius text.
    void setChainRadius(int chain, const std::string& text);
    // The variable fillet's radius points from the displays: vertex displays at 0,
    // 1, ... in order, the others at their edge parameters.
    void radiusPointsFromDisplays();

    // Empties the edge list, erases and forgets the radius displays.
    void cleanup(int erase);

    // The temporary polylines that draw a fillet's edges while its sizes are shown
    // on the model (the document's fillet feedback); a copy starts without them.
    std::vector<std::unique_ptr<TsImPline>>& feedbackLines() { return mFeedbackLines; }
    // Erases them.
    void clearFeedbackLines();

private:
    // The sizes the kind takes from the texts, checked; then the feature.
    Fw::Status make(int kind, const std::vector<std::string>& texts, std::vector<double>* positions = nullptr);

    std::int32_t mFirst = 0;
    std::int32_t mSecond = 0;
    ENTITY_LIST mEdges;
    std::int32_t mKind = 0;
    std::int32_t mRadiiOverride = 0;
    mutable std::string mRadius1, mRadius2, mWidth1, mWidth2;
    std::vector<std::string> mFurther;
    std::vector<double> mPointPositions;
    std::vector<std::string> mPointTexts;
    std::vector<TsDbObjectId> mDisplays;
    std::int32_t mCurrentDisplay = -1;
    TsGeMatrix3d mTransform;
    TsDbObjectId mLastMade;
    std::vector<std::unique_ptr<TsImPline>> mFeedbackLines;
};
