#pragma once
// The interactive helper of a loft command, made for one loft input: it shows the
// sections (highlighted edges, a grip at each section's start point), keeps the
// sections the user took out of an edited loft and those to put back, and turns
// every refusal of the input into the words the command line shows. The grips and
// highlights point at sections of the input without owning them: they go before
// the sections do (the destructor takes every one away).
#include "feature/sweeploft/TsFwLoftFeatTraits.h"

#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>
#include <tsme/TsImLinearArrow.h>
#include <tsme/TsImPline.h>
#include <tsme/TsImPoint.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CI_Command;
class EDGE;
class ENTITY_LIST;
class FACE;
class LOOP;

class XSectUtil {
public:
    // One grip per section with a start point, drawn in the section's plane.
    struct StartPointGrip {
        TsGePoint3d point;
        TsGePoint3d initialPoint;
        TsGeVector3d normal;
        TsFwLoftXsection* section = nullptr;
        std::uint8_t userSpecifiedAtStart = 0;
        std::uint8_t userSpecified = 0;
        TsImPoint symbol;
    };
    // Scale of a grip symbol.
    static constexpr double kGripScale = 0.2;

    explicit XSectUtil(TsFwLoftFeatTraits& input);
    XSectUtil(const XSectUtil&) = delete;
    XSectUtil& operator=(const XSectUtil&) = delete;
    ~XSectUtil();

    TsFwLoftFeatTraits& input() const { return mInput; }
    // The command whose input fields the helper may update; may stay null.
    void setCommand(CI_Command* command) { mCommand = command; }
    CI_Command* command() const { return mCommand; }

    // --- refusals -------------------------------------------------------------------
    // The text of a refusal from the resource library; empty for a value without one.
    static std::string violation(TsFwLoftFeatTraits::ViolationDesc why);
    // The message number of a refusal; 0 for a value without one.
    static unsigned violationMessageId(TsFwLoftFeatTraits::ViolationDesc why);
    // The text of violation(why) as an error message.
    static void showViolation(TsFwLoftFeatTraits::ViolationDesc why);

    // --- picks ----------------------------------------------------------------------
    // Offers the candidate loops (at least one) one after the other, each one's
    // edges highlighted, until the user accepts one: first the first candidate
    // that uses the picked edge (the last candidate when none does; the first
    // without a pick). One candidate is taken without a question. 1 when a loop
    // is taken, 0 when the user cancels; `chosen` is the edge of the first coedge
    // of the loop offered last either way (null for an empty list, answered 0).
    int promptEdgeLoop(const ENTITY_LIST& loops, EDGE* picked, EDGE*& chosen) const;
    // The same, also handing back the loop offered last: two candidates may begin
    // at one edge (the two loops beside it), so `chosen` alone does not tell the face.
    int promptEdgeLoop(const ENTITY_LIST& loops, EDGE* picked, EDGE*& chosen, LOOP*& offered) const;
    // A loop section from a pick of an edge on a face, which the caller then owns:
    // kNoViolation and the section, or the refusal and no section. A loop that
    // cannot be made is told (message 2149) and answers kNoViolation, no section.
    TsFwLoftFeatTraits::ViolationDesc make(TsFwLoftXsection*& section, FACE* face, EDGE* edge) const;

    // --- highlighting ---------------------------------------------------------------
    // Draws (1) or takes away (0) a section's edges as temporary highlighting; a
    // section without a wire (a work point) shows nothing.
    void highlight(const TsFwLoftXsection* section, int on);
    // Every section of the input in use, and the highlighted flag.
    void highlightAll(int on);
    // Every section taken away and highlighted again.
    void highlightAll();
    bool isHighlighted() const { return mHighlighted; }
    bool isSectionHighlighted(const TsFwLoftXsection* section) const
    {
        return section != nullptr && mHighlights.count(keyOf(*section)) != 0;
    }
    // A profile or sketched work point of the database highlighted (1) or not (0)
    // as the section it makes; other objects are ignored.
    void highlightXsection(const TsDbObjectId& object, int on);

    // --- direction and section segments ---------------------------------------------
    // Colours and arrow scale of these symbols.
    static constexpr short kDirectionColor = 2;
    static constexpr short kStartSegColor = 3;
    static constexpr short kEndSegColor = 1;
    static constexpr double kArrowScale = 0.1;
    // The polyline through the centres of the sections in use, in order (back to
    // the first for a closed loft), and an arrow at the start section's centre
    // toward the next one; drawn afresh. Nothing with fewer than two centres.
    void showDirection();
    void eraseDirection();
    bool isDirectionArrowDisplayed() const { return mArrow != nullptr || mCentres != nullptr; }
    const TsImLinearArrow* directionArrow() const { return mArrow.get(); }
    const TsImPline* centreLine() const { return mCentres.get(); }
    // The edges of the start and of the end section, one polyline each, in their
    // colours; drawn afresh. A work point has none.
    void showSectionSegs();
    void eraseSectionSegs();
    bool areSectionSegsDisplayed() const { return !mStartSegs.empty() || !mEndSegs.empty(); }
    const std::vector<std::unique_ptr<TsImPline>>& sectionSegs(int isStart) const
    {
        return isStart != 0 ? mStartSegs : mEndSegs;
    }

    // --- start-point grips ----------------------------------------------------------
    // Where the skin starts a section (model space) and the normal of its plane;
    // false for a work point or a section whose wire or plane cannot be read. A
    // start point the user gave the section is user-specified; otherwise the
    // first section with a wire starts at its wire's first vertex, every later
    // one the input's twist on.
    bool getStartPointOn(const TsFwLoftXsection& section, TsGePoint3d& point, TsGeVector3d& normal,
                         bool& userSpecified) const;
    // The vertex of the section's wire nearest the pick (both model space), the
    // first in the wire's order on a tie: where a start point picked near the
    // outline lands. 5000 for a pick not finite or a section without a single
    // wire (a work point, a profile of several loops); the wire's status when it
    // cannot be made. `vertex` is left as it was on a failure.
    Fw::Status getClosestVertexTo(const TsGePoint3d& pick, TsGePoint3d& vertex,
                                  const TsFwLoftXsection& section) const;
    // A grip for every section in use that has a start point, drawn; the grips
    // there were before go first.
    void addAllStartPoints();
    void displayAllStartPoints();
    // Erases every grip's symbol, keeps the grips.
    void hideAllStartPoints();
    // Erases every grip and empties the list.
    void removeAllStartPoints();
    // The section's grip moved to the point, user-specified, drawn again; nothing
    // when the section has no grip or the point is not finite.
    void changeStartPoint(const TsGePoint3d& point, const TsFwLoftXsection* section);
    // The section's (every section's) start point choice dropped from the input,
    // its grip back at the point the input then gives, drawn again.
    void restoreStartPointToNatural(const TsFwLoftXsection* section);
    void restoreAllToNatural();
    // Every grip whose point the user chose hands it to the input; the first
    // refusal (the others are still handed over).
    Fw::Status setAllStartPoints();
    // Every grip back as it was made: a chosen point handed to the input again,
    // any other section's choice dropped; the grips drawn again.
    void undoStartPoints();
    const std::vector<std::unique_ptr<StartPointGrip>>& grips() const { return mGrips; }
    int numUserSpecifiedStPnts() const;
    bool hasUserSpecifiedStPoint(const TsFwLoftXsection* section) const;

    // --- sections taken out and put back ----------------------------------------------
    // Fills the list of sections to be restored with the input's sections in use.
    void getXsectionsToBeReclaimed();
    const std::vector<TsFwLoftXsection*>& xsectionsToBeReclaimed() const { return mToRestore; }
    // Appends a non-null section to the list of those the user took out.
    void addXsectionToDelete(TsFwLoftXsection* section);
    // Empties that list without deleting the sections.
    void clearXsectionsToDelete() { mToDelete.clear(); }
    const std::vector<TsFwLoftXsection*>& xsectionsToDelete() const { return mToDelete; }
    // Every section the user took out put back into the input; one no longer in
    // the input is passed over.
    void undeleteXsectionsInTraits();
    // Every section to be restored appended to the input again; each that the
    // input refuses, or that is no longer in it, is told (message 2169).
    void restoreReclaimedXsectionsInTraits();

    // A section made from a database object: a closed profile or sketched work
    // point, or a named loop of one of the input's loop sections; whether the
    // input lets it be taken out (violation 1 for any other object). With `out`
    // the caller owns the section made (null when none), else it is deleted.
    bool isValidForReclaim(const TsDbObjectId& object, TsFwLoftFeatTraits::ViolationDesc& why,
                           TsFwLoftXsection** out = nullptr) const;
    bool isValidForReclaim(const TsDbObjectId& object, TsFwLoftXsection** out = nullptr) const;
    // Takes the object's section out of the feature: the input is pointed at the
    // feature, the part rolled back before it (the input filled from the feature
    // afresh, the grips removed), the section reclaimed and the
    // input applied; with `update` the model is updated. A refusal is shown and
    // answers 5035; other statuses are passed on.
    Fw::Status reClaimXsection(const TsDbObjectId& feature, const TsDbObjectId& object, bool update);

    // A section that is the input's start (end) section now: the start (end)
    // weight, angle and tangency go back to the defaults.
    void onBookendChanged(const TsFwLoftXsection& section);
    void startSectionChanged();
    void endSectionChanged();

private:
    // A section of a sketch is known by its sketch (so that another section of the
    // same sketch takes its highlight away), a loop by itself.
    using SectionKey = std::pair<const TsFwLoftXsection*, TsDbObjectId>;
    static SectionKey keyOf(const TsFwLoftXsection& section);
    StartPointGrip* gripOf(const TsFwLoftXsection* section) const;
    // Whether the pointer is one of the input's entries (compared, never followed).
    bool isInInput(const TsFwLoftXsection* section) const;
    // The object's section, the caller's; 1 for an object that makes none.
    TsFwLoftFeatTraits::ViolationDesc sectionOf(const TsDbObjectId& object, TsFwLoftXsection*& out) const;
    static void drawGrip(StartPointGrip& grip);
    void restoreGrip(StartPointGrip& grip);
    void unhighlightAll();

    TsFwLoftFeatTraits& mInput;
    CI_Command* mCommand = nullptr;
    std::vector<std::unique_ptr<StartPointGrip>> mGrips;
    std::unique_ptr<TsImLinearArrow> mArrow;
    std::unique_ptr<TsImPline> mCentres;
    std::vector<std::unique_ptr<TsImPline>> mStartSegs, mEndSegs;
    std::vector<TsFwLoftXsection*> mToRestore;
    std::vector<TsFwLoftXsection*> mToDelete;
    // The temporary polylines of each highlighted section (an array of one per edge).
    std::map<SectionKey, TsImPline*> mHighlights;
    bool mHighlighted = false;
};
