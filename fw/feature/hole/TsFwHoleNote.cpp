/*
 * Keeps a drawing-view note in step with its hole: a text built from a template and a leader
 * pointing at the hole. update() finds the hole's paper position, rewrites the text through
 * updateText() and generateText(), then redraws the leader through updateLeader(), with mFlags
 * deciding which parts still follow. mLanding, the leader's end, and mTextPoint, the text's place,
 * differ by a hook and a justification offset; when they are equal, updateText() places the text
 * afresh. A reactor watches both entities, muted from update() until subClose(). After
 * dwgInFields(), postRestore() upgrades older records and finds the reactor again.
 */
#include "TsFwHoleNote.h"

#include "FwHoleNoteEdit.h"
#include "FwHoleNoteFragment.h"
#include "FwHoleNoteMigration.h"
#include "FwHoleNoteTemplateMgr.h"
#include "TsFwHoleFeat.h"
#include "TsFwHoleNoteReactor.h"

#include "app/FwHoleNoteMove.h"
#include "app/TsFwAppl.h"
#include "app/TsFwVersion.h"
#include "app/msgfile/MessageFile.h"
#include "feature/FwFeatureFaces.h"
#include "feature/FwObjectRead.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"

#include <gkr/geometry.h>
#include <gkr/position.h>
#include <gkr/topology.h>
#include <kd/TsKdDwgView.h>
#include <kd/TsKdSchema.h>
#include <kd/TsKdSection.h>
#include <kd/TsKdViewEntity.h>
#include <kd/TsKdViews.h>
#include <tsdb/TsDbAuditInfo.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/entities/TsDb3PointAngularDimension.h>
#include <tsdb/entities/TsDbAlignedDimension.h>
#include <tsdb/entities/TsDbLeader.h>
#include <tsdb/entities/TsDbMText.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMgObjService.h>
#include <tsmsymbb/KlvxNote.h>
#include <tsmsymbb/KlvxNoteStd.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <memory>
#include <numbers>

FW_DEFINE_DATABASE(TsFwHoleNote, TsKdViewNote, "FW_HNOTE")

namespace {
// The load steps register the double-click edit through the application core.
[[maybe_unused]] const bool gServiceSteps =
    (setHoleNoteServiceSteps(&FwHoleNote::installDoubleClickEdit, &FwHoleNote::removeDoubleClickEdit),
     setHoleNoteRepositoryConversion([](TsDbDatabase* db) { FwHoleNote::convertOlderRepository(db); }), true);
} // namespace

namespace {

constexpr int kMsgNote = 197;
// Shared tolerance for points, radii, measured values and directions. It is absolute, in whatever
// units the compared values have.
constexpr double kResAbs = 1e-6;
// Values the host's dimension formatting prints faithfully.
constexpr double kMaxDimValue = 1e15;
constexpr int kByBlock = 0;
constexpr int kByLayer = 256;

// Drawings before these filed the note in older layouts.
const TsFwVersion kIndexedNotes(1, 0, 0, 10);
// From this version on the record holds the hole kind and termination that the template was chosen
// for.
const TsFwVersion kCachedKind(1, 0, 0, 12);
// From this version on the record holds an alignment byte and a flag byte in place of the single
// text-follows boolean.
const TsFwVersion kFlagByte(3, 0, 0, 3);
// The first drawing-manager schema whose notes file their own visible flag.
constexpr int kVisibleFlagSchema = 48;

// What a note reads from its dimension style, checked: a damaged style (a precision
// out of 0..8, a size that is not a positive finite number) gets the host's default
// for that value and says so once per text.
struct StyleValues {
    int linearPrecision = 4, angularPrecision = 0, zin = 0, textColour = kByBlock;
    double textHeight = 0.18, scale = 1.0, arrowSize = 0.18;
};

// A null id or a style that cannot be opened gives the initial values without a message. Helpers
// that need just a size pass null for problems; generateText() passes a string, so damage is
// reported there and not again by each helper.
StyleValues readStyle(const TsDbObjectId& id, std::string* problems)
{
    StyleValues v;
    TsDbDimStyleTableRecord* r = nullptr;
    if (id.isNull() || tsdbOpenObject(r, id, TsDb::kForRead) != Tsrn::eOk)
        return v;
    const auto precision = [&](int value, int fallback, const char* what) {
        if (value >= 0 && value <= FwHoleNote::kMaxPrecision)
            return value;
        if (problems != nullptr)
            *problems += "\nThe dimension style's " + std::string(what) + " precision " + std::to_string(value) +
                         " is out of range (0 to 8); " + std::to_string(fallback) + " is used.";
        return fallback;
    };
    // Accepts sizes above 0 and up to 1e6. A dimscale of 0 is tested before it gets here, or it
    // would be reported as damage. Heights and arrow sizes stay unscaled in the result and callers
    // multiply by scale: 0.18 at scale 2 gives 0.36.
    const auto size = [&](double value, double fallback, const char* what) {
        if (std::isfinite(value) && value > 0.0 && value <= 1e6)
            return value;
        if (problems != nullptr)
            *problems += "\nThe dimension style's " + std::string(what) + " " + std::to_string(value) +
                         " is not a usable size; " + std::to_string(fallback) + " is used.";
        return fallback;
    };
    v.linearPrecision = precision(r->dimdec(), 4, "linear");
    v.angularPrecision = precision(r->dimadec(), 0, "angular");
    v.zin = r->dimzin();
    v.textColour = r->dimclrt();
    v.textHeight = size(r->dimtxt(), 0.18, "text height");
    // A scale of 0 means 1.
    v.scale = std::fabs(r->dimscale()) < kResAbs ? 1.0 : size(r->dimscale(), 1.0, "scale");
    v.arrowSize = size(r->dimasz(), 0.18, "arrow size");
    r->close();
    return v;
}

// ByBlock is written as ByLayer, so colour 0 gives 256 in the formatting code, while colour 1
// stays 1.
std::string colourPrefix(int colour)
{
    if (colour == kByBlock)
        colour = kByLayer;
    return std::string(TsDbMText::kColorChange) + std::to_string(colour) + ";";
}

// out is 0 when the parameter cannot be opened, so a caller that ignores the status, as
// computeHoleParameterValues() does, reads a size of 0 and carries on. A result that is not finite
// is reported as bad input.
Fw::Status paramValue(const DbRef<TsFwParam>& param, double& out)
{
    out = 0;
    FwObjectRead<TsFwParam> p(param.id());
    if (!p)
        return Fw::eGenericError;
    if (const Fw::Status st = p->getResult(out); st != Fw::eOk)
        return st;
    return std::isfinite(out) ? Fw::eOk : Fw::eBadInput;
}

// The countersink angle is missing from this list because it is no length: generateText() applies
// the style's zero suppression to plain-printed lengths and leaves angles alone.
bool isLengthKind(int kind)
{
    return kind == FwHoleNoteFragment::kDepth || kind == FwHoleNoteFragment::kDiameter ||
           kind == FwHoleNoteFragment::kCounterDepth || kind == FwHoleNoteFragment::kCounterDiameter ||
           kind == FwHoleNoteFragment::kTapMajorDiameter || kind == FwHoleNoteFragment::kTapDepth;
}

double valueOfKind(const TsFwHolenoteHoleParameters& h, int kind)
{
    switch (kind) {
    case FwHoleNoteFragment::kDepth:
        return h.depth;
    case FwHoleNoteFragment::kDiameter:
        return h.diameter;
    case FwHoleNoteFragment::kCounterDepth:
        return h.counterDepth;
    case FwHoleNoteFragment::kCounterDiameter:
        return h.counterDiameter;
    case FwHoleNoteFragment::kCountersinkAngle:
        return h.counterAngle;
    case FwHoleNoteFragment::kTapMajorDiameter:
        return h.tapMajorDiameter;
    case FwHoleNoteFragment::kTapDepth:
        return h.tapDepth;
    default:
        return 0.0;
    }
}

// The comparison needs a tolerance because the text point and the landing point are computed from
// each other by adding and subtracting offsets, which does not come back to exactly the same
// numbers.
bool samePoint(const TsGePoint3d& a, const TsGePoint3d& b)
{
    return std::fabs(a.x - b.x) <= kResAbs && std::fabs(a.y - b.y) <= kResAbs && std::fabs(a.z - b.z) <= kResAbs;
}

bool finitePoint(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Appends the entity to the paper-space record (it is then open for write; the caller closes it).
Tsrn::ErrorStatus addToLayout(const TsDbObjectId& layout, TsDbEntity* e, TsDbObjectId& id)
{
    TsDbBlockTableRecord* record = nullptr;
    Tsrn::ErrorStatus es = tsdbOpenObject(record, layout, TsDb::kForWrite);
    if (es != Tsrn::eOk)
        return es;
    // The record is closed whether or not the append worked. On failure the entity still belongs
    // to the caller, which deletes it.
    es = record->appendTsDbEntity(id, e);
    record->close();
    return es;
}

} // namespace

// The dimension style comes from the hole's drawing, since the note is not in a drawing yet. The
// hole's kind and termination are remembered here: makeEnts() picks the standard template by them,
// and generateText() later compares them with the hole. If the hole cannot be opened, none of this
// is filled in. A legacyFormat of 0 turns on dimension formatting by clearing kPlainFormat.
TsFwHoleNote::TsFwHoleNote(const TsDbObjectId& view, const TsDbObjectId& hole, AlignmentType alignment,
                           int legacyFormat)
    : TsKdViewNote(view), mHole(hole), mAlignment(alignment)
{
    FwObjectRead<TsFwHoleFeat> h(hole);
    if (!h)
        return;
    if (legacyFormat == 0)
        mFlags &= static_cast<std::uint8_t>(~kPlainFormat);
    mCachedKind = h->getHoleType();
    mCachedTermination = static_cast<std::uint32_t>(h->rTerminationType());
    if (TsDbDatabase* db = hole.database())
        mDimStyle = db->dimstyle();
}

TsFwHoleNote::~TsFwHoleNote() = default;

DbRef<TsKdDwgView> TsFwHoleNote::openView() const { return DbRef<TsKdDwgView>(getView(), TsDb::kForRead); }

bool TsFwHoleNote::validMText() const { return !mText.isNull() && !mText.isErased(); }

bool TsFwHoleNote::validLeader() const { return !mLeader.isNull() && !mLeader.isErased(); }

void TsFwHoleNote::setIndex(long index)
{
    assertWriteEnabled();
    mIndex = static_cast<std::int32_t>(index);
}

double TsFwHoleNote::styleTextHeight() const
{
    const StyleValues s = readStyle(mDimStyle, nullptr);
    return s.textHeight * s.scale;
}

// The note must already be in a drawing, because the template manager is looked up through
// database(). An index of -1 asks for the standard template of the remembered kind and
// termination; an index outside the manager's range fails before any entity is made.
Fw::Status TsFwHoleNote::makeEnts(const TsGePoint3d& point, long index)
{
    assertWriteEnabled();
    if (!finitePoint(point))
        return Fw::eBadInput;
    mIndex = static_cast<std::int32_t>(index);
    // Equal points tell updateText() that the text has not been placed yet, so the first update
    // moves it off the landing by the hook.
    mTextPoint = mLanding = point;
    const TsDbObjectId mgrId = FwHoleNote::findOrCreateTemplateMgr(database());
    FwObjectRead<FwHoleNoteTemplateMgr> mgr(mgrId);
    if (!mgr) {
        tsutPrintf("%s", messageOrDefault("\nUnable to locate holenote repository in current drawing.", 200, 32));
        return Fw::eGenericError;
    }
    if (mIndex == -1)
        mIndex = mgr->findTemplate(
            FwHoleNoteTemplateMgr::standardName(static_cast<int>(mCachedKind), static_cast<int>(mCachedTermination)),
            false);
    if (mIndex < 0 || mIndex >= mgr->numTemplates())
        return Fw::eGenericError;
    const int st = update(nullptr);
    if (st != TsMe::eOk)
        return static_cast<Fw::Status>(st);
    // This has to follow update(), which creates the text and leader that the reactor is attached
    // to.
    attachReactors();
    return Fw::eOk;
}

// Can be called again: an existing reactor is reused and a new one is made just when mReactor is
// null. The reactor is a database object of its own, so it is closed after being added and reached
// by id from then on.
void TsFwHoleNote::attachReactors()
{
    if (!validMText() || database() == nullptr)
        return;
    if (mReactor.isNull()) {
        auto* reactor = new TsFwHoleNoteReactor(objectId());
        TsDbObjectId id;
        if (database()->addTsDbObject(id, reactor) != Tsrn::eOk) {
            delete reactor;
            return;
        }
        reactor->close();
        assertWriteEnabled();
        mReactor = id;
    }
    DbRef<TsFwHoleNoteReactor> reactor(mReactor, TsDb::kForRead);
    if (!reactor.isOpen())
        return;
    reactor->attach(mText);
    if (validLeader())
        reactor->attach(mLeader);
}

// mReactor is not written by dwgOutFields(), so after loading it is null although the text may
// still carry the reactor. The text's persistent reactors are searched for the one that names this
// note; another note's reactor is passed over. If none matches, a new one is made.
void TsFwHoleNote::adoptReactor()
{
    if (!mReactor.isNull() || !validMText() || database() == nullptr)
        return;
    {
        DbRef<TsDbObject> text(mText, TsDb::kForRead);
        if (!text.isOpen())
            return;
        for (const TsDbObjectId& r : text->persistentReactors()) {
            const auto* reactor = TsFwHoleNoteReactor::cast(tsmePeekObject(r));
            if (reactor != nullptr && reactor->noteId() == objectId()) {
                mReactor = r;
                return;
            }
        }
    }
    attachReactors();
}

// Works once: the name is cleared after the lookup, so later calls return at once. If the name is
// not found through a manager, the index becomes -1 for lack of a manager, or whatever the manager
// answers.
void TsFwHoleNote::resolveOldTemplateName()
{
    if (mOldTemplateName.empty())
        return;
    assertWriteEnabled();
    FwObjectRead<FwHoleNoteTemplateMgr> mgr(FwHoleNote::findTemplateMgr(database()));
    mIndex = mgr ? mgr->findTemplate(mOldTemplateName, true) : -1;
    mOldTemplateName.clear();
}

// The steps depend on their order. The template name is resolved first, then a note without text
// is erased and nothing more is done, and after that the version steps fill in what older records
// lack. The reactor comes last of these, once the text is known to exist.
void TsFwHoleNote::postRestore()
{
    TsKdViewNote::postRestore();
    assertWriteEnabled();
    const TsFwVersion v = TsFwAppl::getDatabaseVersion(database());
    if (v < kIndexedNotes)
        resolveOldTemplateName();
    // A note without its text is nothing the person can see or pick: it goes.
    if (!validMText()) {
        if (!isErased())
            erase();
        return;
    }
    if (v < kCachedKind && !mHole.isNull() && !mHole.isErased()) {
        // Older drawings kept no kind: the hole as it is now chose the template, so that
        // the note does not read as outdated. A note whose hole is gone keeps 0 and is
        // still watched (it stays, marked, at its next update).
        if (FwObjectRead<TsFwHoleFeat> hole(mHole); hole) {
            mCachedKind = hole->getHoleType();
            mCachedTermination = static_cast<std::uint32_t>(hole->rTerminationType());
        }
    }
    // Records of this age had no leader flag, so the presence of a leader decides it: without one,
    // kLeaderWanted is cleared and updateLeader() will not draw a leader the drawing never showed.
    // Plain format keeps the printed numbers as they were made.
    if (v < kFlagByte) {
        mFlags |= kPlainFormat;
        if (validLeader())
            mFlags |= kLeaderWanted;
        else
            mFlags &= static_cast<std::uint8_t>(~kLeaderWanted);
        if (DbRef<TsDbMText> text(mText, TsDb::kForRead); text.isOpen())
            mTextPoint = text->location();
    }
    // Must run before the first update, which looks up the reactor through mReactor in order to
    // mute it.
    adoptReactor();
    // Drawing managers before this schema kept no visible flag of their own: the text says.
    if (tskdSchemaVersion(database()) < kVisibleFlagSchema && !isHiddenBySuppression())
        if (DbRef<TsDbMText> text(mText, TsDb::kForRead); text.isOpen())
            setVisibleFlag(text->visibility() == TsDb::kVisible);
    // The family's tools learn which entities make up the note. Every note here lives in
    // the host's drawing.
    if (TsMgObjectType* type = FwHoleNote::noteObjectType(); type != nullptr && database() != nullptr)
        delete type->addObjectIds(mText, validLeader() ? mLeader : TsDbObjectId());
}

// Builds a KlvxNote with the look, place and contents of this note and returns its id in newNote,
// which stays null on failure. This note is not erased here; that is left to the caller.
// kNotConvertible means that the text or its block is not usable, other values are errors met on
// the way.
int TsFwHoleNote::migrate(TsDbObjectId& newNote)
{
    newNote = TsDbObjectId();
    if (isErased() || !validMText())
        return kNotConvertible;
    assertWriteEnabled();
    DbRef<TsDbMText> text(mText, TsDb::kForRead);
    if (!text.isOpen())
        return kNotConvertible;
    // What the new note takes over is copied out first, so that the text can be released before
    // its owner block is opened for write.
    const TsDbObjectId blockId = text->ownerId();
    const double oldHeight = text->textHeight();
    const TsDbObjectId layer = text->layerId(), style = text->textStyle();
    const short colour = text->colorIndex();
    text.release();
    DbRef<TsDbBlockTableRecord> block(blockId, TsDb::kForWrite);
    if (!block.isOpen() || block->isErased())
        return kNotConvertible;
    TsDbDatabase* db = database();
    TsmStdMgr* stdMgr = getTsmStdMgr();
    // The standard is looked up before the new note exists, so a drawing without one fails with
    // nothing to take back.
    TsmStandard* standard = stdMgr != nullptr ? stdMgr->getStandard(db) : nullptr;
    if (standard == nullptr)
        return Fw::eGenericError;

    auto* note = new KlvxNote;
    note->setDatabaseDefaults(db);
    note->setLayer(layer);
    TsDbObjectId id;
    if (const Tsrn::ErrorStatus es = block->appendTsDbEntity(id, note); es != Tsrn::eOk) {
        delete note;
        return static_cast<int>(es);
    }
    block.release();
    note->setAttachKind(mAlignment == kFirstLine ? 3 : mAlignment == kLastLine ? 7 : 5);

    // The leader runs as the note's does: from the hole's rim to the landing point, or
    // along the first two vertices of the leader as it stands.
    std::vector<TsGePoint3d> leaderPoints;
    // Computed points are preferred because they follow the hole as it is now. The old leader's
    // vertices serve when the hole is gone or not shown in the view.
    TsGePoint3d at, p1, p2, p3;
    if (getAttachPoint(at) == TsMe::eOk && computeLeaderPoints(p1, p2, p3) == Fw::eOk) {
        leaderPoints = {p1, p2};
    } else if (validLeader()) {
        DbRef<TsDbLeader> leader(mLeader, TsDb::kForRead);
        if (leader.isOpen() && leader->numVertices() > 1)
            leaderPoints = {leader->vertexAt(0), leader->vertexAt(1)};
    }
    // Points alone are not enough: a note whose leader was erased gets none in its new form
    // either.
    const bool withLeader = validLeader() && !leaderPoints.empty();
    if (withLeader)
        note->setLeader(leaderPoints);

    // Brings the new note to the old text height: from 0.18 to 0.36 is a factor of 2. Heights near
    // zero are left alone, which also avoids a division by zero.
    if (std::fabs(oldHeight) > 1e-9 && std::fabs(note->textHeight()) > 1e-9)
        note->scaleBy(oldHeight / note->textHeight());
    note->setTextStyle(style);
    note->setColorIndex(colour);

    // The note standard's template for the hole's kind, else the note's own template
    // as formula text.
    std::string contents;
    FwObjectRead<FwHoleNoteTemplateMgr> mgr(FwHoleNote::findTemplateMgr(db));
    std::string name, raw;
    if (mgr) {
        mgr->getTemplateName(mIndex, name);
        mgr->getTemplateText(mIndex, raw);
    }
    bool fromStandard = false;
    // An edited template holds the user's own wording, so it skips the standard's template and is
    // converted from its raw text below. For the others the hole's present kind is used, or the
    // remembered one when the hole cannot be opened.
    if (mgr && !mgr->isEditedTemplate(mIndex)) {
        FwObjectRead<TsFwHoleFeat> hole(mHole);
        const int kind = hole ? static_cast<int>(hole->getHoleType()) : static_cast<int>(mCachedKind);
        KlvxNoteStd* notes = standard->getCurrentSymbolStd("KlvxNoteStd");
        fromStandard = notes != nullptr && notes->getTemplate({kind}, name, contents);
        mCachedKind = static_cast<std::uint32_t>(kind);
    }
    if (!fromStandard) {
        std::string styleName;
        DbRef<TsDbDimStyleTableRecord> dimstyle(mDimStyle, TsDb::kForRead);
        if (dimstyle.isOpen())
            styleName = dimstyle->getName();
        contents = FwHoleNote::buildHoleNoteDimstyleText(raw, styleName);
    }
    note->setContents(contents.c_str());
    // updateText() subtracted the justification delta when it placed the text, so adding it here
    // brings the location back to the height of the leader's end.
    note->setLocation(mTextPoint + calculateJustificationDelta(mAlignment));
    if (withLeader)
        note->setHookVector(calculateHookVector(0));
    note->close();
    newNote = id;
    return TsMe::eOk;
}

// Gives a copied note a reactor of its own. The id map must already hold the cloned text, so both
// clone methods call this after cloning the entities. Without a cloned text or a drawing, the copy
// is left with no reactor.
void TsFwHoleNote::watchClonedEntities(TsFwHoleNote* copy, TsDbIdMapping& idMap) const
{
    // The copy must not go on using the source note's reactor, or muting or dropping it would
    // affect the source note.
    copy->mReactor = TsDbObjectId();
    const TsDbObjectId text = validMText() ? idMap.lookup(mText) : TsDbObjectId();
    const TsDbObjectId leader = validLeader() ? idMap.lookup(mLeader) : TsDbObjectId();
    TsDbDatabase* db = copy->database();
    if (text.isNull() || db == nullptr)
        return;
    // The clones carry the reactors of the notes they were copied from.
    for (const TsDbObjectId& id : {text, leader}) {
        // A leader that was not cloned has a null id here, fails to open and is skipped.
        DbRef<TsDbObject> e(id, TsDb::kForWrite);
        if (!e.isOpen())
            continue;
        for (const TsDbObjectId& r : e->persistentReactors())
            if (TsFwHoleNoteReactor::cast(tsmePeekObject(r)) != nullptr)
                e->removePersistentReactor(r);
    }
    // Made with the copy's id, which is what adoptReactor() looks for after the drawing is loaded
    // again.
    auto* reactor = new TsFwHoleNoteReactor(copy->objectId());
    TsDbObjectId id;
    if (db->addTsDbObject(id, reactor) != Tsrn::eOk) {
        delete reactor;
        return;
    }
    reactor->close();
    copy->mReactor = id;
    DbRef<TsFwHoleNoteReactor> r(id, TsDb::kForRead);
    if (!r.isOpen())
        return;
    r->attach(text);
    if (!leader.isNull())
        r->attach(leader);
}

// Returns eOk with a null clone when the drawing does not allow the copy, so callers have to check
// the pointer as well as the status. The text and leader are referenced entities and not owned by
// the note, so they are cloned explicitly. The first failure stops the remaining clones and the
// reactor step.
Tsrn::ErrorStatus TsFwHoleNote::deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                          int isPrimary) const
{
    clone = nullptr;
    if (!tskdDeepCloneIsValid(database()))
        return Tsrn::eOk;
    Tsrn::ErrorStatus es = TsKdViewNote::deepClone(owner, clone, idMap, isPrimary);
    if (es != Tsrn::eOk || clone == nullptr)
        return es;
    // An erased leader (the person's) is not brought back by a copy.
    for (const TsDbObjectId& id : {mText, mLeader})
        if (!id.isNull() && !id.isErased() && es == Tsrn::eOk)
            es = DbUtil::deepCloneReferencedObject(id, owner, idMap, isPrimary);
    if (es == Tsrn::eOk)
        watchClonedEntities(static_cast<TsFwHoleNote*>(clone), idMap);
    return es;
}

Tsrn::ErrorStatus TsFwHoleNote::wblockClone(TsRxObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                            int isPrimary) const
{
    clone = nullptr;
    Tsrn::ErrorStatus es = TsKdViewNote::wblockClone(owner, clone, idMap, isPrimary);
    if (es != Tsrn::eOk || clone == nullptr)
        return es;
    for (const TsDbObjectId& id : {mText, mLeader}) {
        // An entity that already has a clone in the map was copied in its own right, and cloning
        // it again would give the new drawing two of them.
        if (id.isNull() || id.isErased() || !idMap.lookup(id).isNull())
            continue;
        tskdMapEntityLayout(id, idMap);
        if (es = DbUtil::wblockCloneReferencedObject(id, owner, idMap, 0); es != Tsrn::eOk)
            return es;
    }
    watchClonedEntities(static_cast<TsFwHoleNote*>(clone), idMap);
    // The hole goes along when its part went: a hole alone would be no feature of any
    // part there. Otherwise the copy keeps its text and is marked at its first update.
    if (mHole.isNull() || mHole.isErased() || !idMap.lookup(mHole).isNull())
        return Tsrn::eOk;
    // The part is read from the hole in the source drawing and looked up in the map. A part
    // without a clone means that the hole is left behind.
    TsDbObjectId part;
    if (FwObjectRead<TsFwHoleFeat> hole(mHole); hole)
        part = hole->part().id();
    if (!part.isNull() && !idMap.lookup(part).isNull())
        return DbUtil::wblockCloneReferencedObject(mHole, owner, idMap, 0);
    return Tsrn::eOk;
}

// Detaches before erasing, so that no entity keeps a reactor that is gone. Both ids are tried even
// if the entity itself is erased. subErase() relies on this running before it erases the text and
// leader.
void TsFwHoleNote::dropReactor()
{
    if (mReactor.isNull())
        return;
    DbRef<TsFwHoleNoteReactor> reactor(mReactor, TsDb::kForWrite);
    if (!reactor.isOpen())
        return;
    for (const TsDbObjectId& id : {mText, mLeader})
        if (!id.isNull())
            reactor->detach(id);
    reactor->erase();
}

// The order matters: a lost hole is settled first, then a missing text, then suppression, and the
// position must be known before the text chooses its side and the leader its start. Text is
// updated before the leader because updateLeader() reads the text's location back. The first
// failure ends the update and its code is returned; the matrix argument is not used.
int TsFwHoleNote::update(const TsGeMatrix3d*)
{
    assertWriteEnabled();
    if (mHole.isNull() || mHole.isErased()) {
        // The note stays with its last text, so that nothing the person wrote is lost.
        if (!holeLost())
            mFlags |= kHoleLost;
        tsutPrintf("%s", messageOrDefault("\nReferenced hole feature no longer exists.  The hole note stays, marked.\n",
                                          197, 15));
        return kNoHole;
    }
    if (holeLost())
        mFlags &= static_cast<std::uint8_t>(~kHoleLost);
    // A text that no longer follows the hole cannot be written again from the template, so without
    // it the note has nothing left and is erased. A following text is made again in updateText().
    if (!validMText() && (mFlags & kTextFollows) == 0) {
        erase();
        return kNoHole;
    }
    // The note's own writes of its text and leader are not the person's changes.
    if (const auto* reactor = TsFwHoleNoteReactor::cast(tsmePeekObject(mReactor)))
        reactor->setUpdateInProgress(true);
    // A suppressed note is hidden and left as it is, so its text can be out of date until the
    // first update after suppression ends.
    if (isExcluded())
        return hideSuppress(true);
    if (isHiddenBySuppression())
        hideSuppress(false);
    // A note read outside a document's opening (no restore step ran) names its template still.
    if (mIndex < 0)
        resolveOldTemplateName();
    if (const int st = getAttachPoint(mHolePoint); st != TsMe::eOk)
        return st;
    if ((mFlags & kTextFollows) != 0)
        if (const Fw::Status st = updateText(); st != Fw::eOk)
            return st;
    return updateLeader();
}

// Drawing is switched off just for this update. update() is called into a local and the flag is
// set back before returning, so that a failed update does not leave drawing off.
int TsFwHoleNote::reactiveUpdate()
{
    mDrawEnabled = false;
    const int st = update(nullptr);
    mDrawEnabled = true;
    return st;
}

// The reactor is unmuted before the base class closes the note, which ends the span that update()
// opened.
Tsrn::ErrorStatus TsFwHoleNote::subClose()
{
    if (const auto* reactor = TsFwHoleNoteReactor::cast(tsmePeekObject(mReactor)))
        reactor->setUpdateInProgress(false);
    return TsKdViewNote::subClose();
}

// The base class's attach point is used when there is one. Otherwise the hole's model position is
// turned into view orientation, mapped to paper and flattened to z 0. In this second way p is
// written just on success, and a sectioned view must still show the hole's drill.
int TsFwHoleNote::getAttachPoint(TsGePoint3d& p) const
{
    DbRef<TsKdDwgView> view = openView();
    if (!view.isOpen())
        return kNoHole;
    if (TsKdViewNote::getAttachPoint(p) == TsMe::eOk)
        return TsMe::eOk;
    FwObjectRead<TsFwHoleFeat> hole(mHole);
    if (!hole)
        return kNoHole;
    position at;
    if (!hole->getPosition(at))
        return kNoHole;
    const TsGePoint3d model = view->getViewOrientTransform() * TsGePoint3d(at.x(), at.y(), at.z());
    TsGePoint3d paper = view->modelToPaper(model);
    paper.z = 0.0;
    if (!finitePoint(paper))
        return kNoHole;
    // A section may cut the hole away: its note then has nothing to point at.
    if (view->isSectioned()) {
        view.release();
        double diameter = 0;
        if (paramValue(hole->rHoleDia(), diameter) != Fw::eOk || !isHoleDisplayedInView(diameter / 2.0))
            return kNoHole;
    }
    p = paper;
    return TsMe::eOk;
}

// Looks for a cylindrical face of the given radius, made by this hole, among the things the view
// draws. For a 0.5 drill the caller passes 0.25 and the base radius must match within 1e-6. The
// radius is what tells a counterbore from the drill of the same hole.
bool TsFwHoleNote::isHoleDisplayedInView(double radius) const
{
    if (mHole.isNull() || mHole.isErased() || !std::isfinite(radius))
        return false;
    DbRef<TsKdDwgView> view = openView();
    if (!view.isOpen() || view->getDisplay() == nullptr)
        return false;
    BODY* cut = tskdViewCutBodyInUpdate(view->objectId());
    // Without a cut body at hand there is nothing to test a section against, so the hole counts as
    // shown.
    if (view->isSectioned() && cut == nullptr)
        return true;
    std::vector<TsKdViewEntity*> entities;
    view->getDisplay()->getViewEntities(entities);
    for (const TsKdViewEntity* e : entities) {
        const std::vector<TsDbObjectId>& path = e->sourceSubentPath().objectIds();
        // Entities whose source path does not end in a part cannot show a hole of a part.
        if (path.empty() || TsFwPart::cast(tsmePeekObject(path.back())) == nullptr)
            continue;
        // With a cut body, the entity is looked up in that body, because the uncut source could
        // still have faces that the section removed.
        ENTITY* k = cut != nullptr ? e->sourceEntityIn(cut) : e->sourceEntity();
        // A curve shows an edge (both its faces count) or outlines a face.
        FACE* faces[2] = {dynamic_cast<FACE*>(k), nullptr};
        if (auto* edge = dynamic_cast<EDGE*>(k); edge != nullptr && edge->coedge() != nullptr)
            edge_manifold_faces(edge, faces[0], faces[1]);
        for (FACE* face : faces) {
            const SURFACE* s = face != nullptr ? face->geometry() : nullptr;
            if (s == nullptr || s->equation().type() != cone_type)
                continue;
            // The modeller describes a cylinder as a cone without taper, so the type test above
            // lets both through and cylinder() separates them.
            const auto& c = static_cast<const cone&>(s->equation());
            if (c.cylinder() && std::fabs(c.base.major_axis.len() - radius) <= kResAbs &&
                FwFeature::lastLeafFeature(s) == mHole)
                return true;
        }
    }
    return false;
}

// The statuses of the single parameters are ignored, so one that cannot be opened counts as 0 and
// the rest of the note is still written. Values that the hole's kind does not have stay at their
// initial values; an unknown kind stops after the diameter, depth and point angle.
Fw::Status TsFwHoleNote::computeHoleParameterValues(TsFwHolenoteHoleParameters& out) const
{
    out = TsFwHolenoteHoleParameters();
    FwObjectRead<TsFwHoleFeat> hole(mHole);
    if (!hole)
        return Fw::eGenericError;
    paramValue(hole->rHoleDia(), out.diameter);
    out.depth = hole->getHoleDepth();
    paramValue(hole->rDrillPointAngle(), out.drillPointAngle);
    const int kind = hole->getHoleType();
    if (kind != TsFwHoleFeat::kDrilled && kind != TsFwHoleFeat::kCounterbore && kind != TsFwHoleFeat::kCountersink)
        return Fw::eOk;
    if (kind != TsFwHoleFeat::kDrilled) {
        paramValue(hole->rCtDia(), out.counterDiameter);
        paramValue(hole->rCtDepth(), out.counterDepth);
    }
    if (kind == TsFwHoleFeat::kCountersink)
        paramValue(hole->rCtAngle(), out.counterAngle);
    if (hole->isTapped() != 0) {
        // A full-depth thread has no depth of its own to read, so the hole's depth stands for it.
        if (hole->isTapFull() != 0)
            out.tapDepth = out.depth;
        else
            paramValue(hole->rTapDepth(), out.tapDepth);
        paramValue(hole->rMajorDia(), out.tapMajorDiameter);
    }
    return Fw::eOk;
}

// Lets the host format the number by building a temporary dimension of exactly that size, which is
// never added to the drawing. A length becomes an aligned dimension from the origin to (value, 0);
// an angle, in radians, becomes a three-point dimension on the unit circle. Zero means success. On
// any other result out is empty, and generateText() then prints the number plainly.
int TsFwHoleNote::generateDimensionSubstring(double value, const FwHoleNoteFragment& f, std::string& out) const
{
    out.clear();
    if (value < 0.0 || !std::isfinite(value) || value > kMaxDimValue)
        return 3;
    // A style named by the fragment wins over the note's own.
    const TsDbObjectId style = f.dimStyle.isNull() ? mDimStyle : f.dimStyle;
    std::unique_ptr<TsDbDimension> dim;
    if (f.angular == 0)
        dim = std::make_unique<TsDbAlignedDimension>(TsGePoint3d(0, 0, 0), TsGePoint3d(value, 0, 0),
                                                     TsGePoint3d(0, 1, 0), nullptr, style);
    else if (f.angular == 1)
        dim = std::make_unique<TsDb3PointAngularDimension>(
            TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0), TsGePoint3d(std::cos(value), std::sin(value), 0),
            TsGePoint3d(std::cos(value / 2), std::sin(value / 2), 0), nullptr, style);
    else
        return 3;
    if (dim == nullptr)
        return 6;
    if (f.precision < 0 || f.precision > FwHoleNote::kMaxPrecision)
        return 3;
    // The fragment's precision replaces the style's, in the angular or the linear setting
    // according to the fragment.
    dim->setDimInt(f.angular == 1 ? 179 : 271, f.precision);
    const int colour = dim->dimInt(178);
    // With ByBlock no colour code is written, so the piece keeps the colour that the note's text
    // already has at that point.
    if (colour != kByBlock)
        out = colourPrefix(colour);
    // A style's length factor would scale the size: with 25.4, a 0.5 hole would measure 12.7. When
    // the measurement differs from the value, the factor is set to 1 on this temporary dimension,
    // not in the style.
    if (std::fabs(dim->measurement() - value) > kResAbs)
        dim->setDimlfac(1.0);
    std::string text;
    const Tsrn::ErrorStatus es = dim->formatMeasurement(text, value);
    if (es != Tsrn::eOk) {
        out.clear();
        return static_cast<int>(es);
    }
    out += text;
    return 0;
}

// Collects hole values, style and template fragments, joins them into one string and writes it at
// the end. The text is opened for write after all this has succeeded, so a missing or unreadable
// template leaves the old text as it was. updateText() must have made the text entity before.
Fw::Status TsFwHoleNote::generateText()
{
    FwObjectRead<TsFwHoleFeat> hole(mHole);
    if (!validMText() || !hole)
        return Fw::eGenericError;
    const int kind = hole->getHoleType();
    const int termination = hole->rTerminationType();
    const DbRef<TsFwPart> part = hole->part();
    FwObjectRead<FwHoleNoteTemplateMgr> mgr(FwHoleNote::findTemplateMgr(database()));
    if (!mgr)
        return Fw::eGenericError;
    TsFwHolenoteHoleParameters values;
    computeHoleParameterValues(values);
    std::string problems;
    const StyleValues style = readStyle(mDimStyle, &problems);
    if (!problems.empty())
        tsutPrintf("%s", problems.c_str());
    TsDbDatabase* db = database();
    int colour = db != nullptr ? readStyle(db->dimstyle(), nullptr).textColour : kByBlock;
    if (db != nullptr && mDimStyle != db->dimstyle())
        colour = style.textColour;
    const std::string prefix = colourPrefix(colour);

    std::string raw;
    if (mgr->getTemplateText(mIndex, raw) != Fw::eOk) {
        tsutPrintf("\nThe hole note's template %d does not exist; the note keeps its text.", static_cast<int>(mIndex));
        return Fw::eGenericError;
    }
    // These defaults fill in what a template fragment does not say itself. Diameters share the
    // linear precision, and dimension formatting is on unless the note has kPlainFormat.
    FwHoleNote::ParseDefaults d;
    d.linearPrecision = style.linearPrecision;
    d.diameterPrecision = style.linearPrecision;
    d.angularPrecision = style.angularPrecision;
    d.dimFormat = (mFlags & kPlainFormat) == 0;
    d.dimStyle = mDimStyle;
    d.styleByName = [db](const std::string& n) { return db != nullptr ? db->dimStyleId(n.c_str()) : TsDbObjectId(); };
    std::vector<FwHoleNoteFragment> frags;
    std::string why;
    if (FwHoleNote::parseTemplate(raw, d, frags, &why) != Fw::eOk) {
        tsutPrintf("\nThe hole note's template cannot be used: %s; the note keeps its text.", why.c_str());
        return Fw::eGenericError;
    }
    std::string text = prefix + TsDbMText::kAlignChange + "1;";
    const FwHoleNoteFragment* previous = nullptr;
    for (const FwHoleNoteFragment& f : frags) {
        std::string piece;
        if (f.kind == FwHoleNoteFragment::kLiteral) {
            text += prefix + f.text;
        } else if (f.kind >= FwHoleNoteFragment::kDepth && f.kind <= FwHoleNoteFragment::kTapDepth) {
            const double v = valueOfKind(values, f.kind);
            // The hole keeps its countersink angle in degrees but the dimension needs radians: 82
            // becomes about 1.4312. The plain form below prints v, so it still shows 82.
            const double given = f.kind == FwHoleNoteFragment::kCountersinkAngle ? v * std::numbers::pi / 180.0 : v;
            if (f.dimFormat != 0 && generateDimensionSubstring(given, f, piece) == 0) {
                text += piece;
            } else if (FwHoleNote::printPlain(v, f.precision, piece)) {
                // The host has already applied the style's zero suppression to a dimension text;
                // the plain form needs it done here.
                if (isLengthKind(f.kind))
                    piece = FwHoleNote::suppressZeros(piece, style.zin);
                text += piece;
            }
        } else if (f.kind == FwHoleNoteFragment::kDegree) {
            // A countersink angle formatted as an angular dimension brings its own degree sign.
            // Adding %%d after it would print the sign twice.
            const bool carried = previous != nullptr && previous->angular == 1 && previous->dimFormat != 0 &&
                                 previous->kind == FwHoleNoteFragment::kCountersinkAngle;
            if (!carried)
                text += "%%d";
        } else if (f.kind == FwHoleNoteFragment::kExpression) {
            double v = 0;
            if (part.isNull())
                continue;
            FwObjectRead<TsFwPart> p(part.id());
            // The expression is evaluated in the scope of the hole's part, so it can use that
            // part's parameters. One that fails to evaluate adds nothing to the text.
            if (p && TsFwParam::evaluate(v, f.text, p->paramScope()) == Fw::eOk) {
                if (f.dimFormat != 0 && generateDimensionSubstring(v, f, piece) == 0)
                    text += piece;
                else if (FwHoleNote::printPlain(v, f.precision, piece))
                    text += piece;
            }
        }
        previous = &f;
    }
    // The template was chosen for the remembered kind and termination. When the hole has changed,
    // say from drilled to counterbore, its fields no longer fit and the whole text gives way to a
    // notice. The remembered values are not updated here, so the notice is written again at each
    // text update while they differ.
    if (static_cast<std::uint32_t>(kind) != mCachedKind ||
        static_cast<std::uint32_t>(termination) != mCachedTermination)
        text = messageOrDefault("{Hole attributes have changed requiring a new template.}\\P{Use KVPOWEREDIT or "
                                "double-click to modify.}",
                                kMsgNote, 14);
    DbRef<TsDbMText> mtext(mText, TsDb::kForWrite);
    if (!mtext.isOpen())
        return Fw::eGenericError;
    mtext->setTextHeight(style.textHeight * style.scale);
    mtext->setContents(text.c_str());
    return Fw::eOk;
}

// Makes the text if it is missing, fills it, chooses its side and then settles its place. Contents
// come before placing because the justification delta depends on the number of lines and the
// height of the finished text.
Fw::Status TsFwHoleNote::updateText()
{
    if ((mFlags & kTextFollows) == 0)
        return Fw::eOk;
    assertWriteEnabled();
    if (!validMText()) {
        DbRef<TsKdDwgView> view = openView();
        if (!view.isOpen())
            return Fw::eGenericError;
        const TsDbObjectId layout = view->getLayoutId();
        view.release();
        auto* t = new TsDbMText;
        if (TsDbDatabase* db = database())
            t->setTextStyle(db->textstyle());
        t->setTextHeight(styleTextHeight());
        t->setLocation(mTextPoint);
        TsDbObjectId id;
        if (addToLayout(layout, t, id) != Tsrn::eOk) {
            delete t;
            tsutPrintf("%s", messageOrDefault("\nUnable to generate holenote text.", kMsgNote, 11));
            return Fw::eGenericError;
        }
        t->close();
        // Stored before generateText(), which refuses to run without a valid text.
        mText = id;
    }
    if (const Fw::Status st = generateText(); st != Fw::eOk)
        return st;
    const Fw::Status status = setMTextJustification(mHolePoint, mLanding);
    DbRef<TsDbMText> mtext(mText, TsDb::kForWrite);
    if (!mtext.isOpen())
        return Fw::eGenericError;
    // Equal points mean a new note or one that constrainedMove() has just moved. The text is
    // released first because the two helpers open it themselves, and it is opened again to take
    // its new location.
    if (samePoint(mLanding, mTextPoint)) {
        mtext.release();
        const TsGeVector3d delta = calculateJustificationDelta(mAlignment);
        const TsGeVector3d hook = calculateHookVector(1);
        // With the hole at x 4, the landing at x 10, arrow size and text height 0.18 and scale 1,
        // the hook is 0.18 plus 0.09, so a one-line text goes to x 10.27.
        mTextPoint = mTextPoint - delta + hook;
        mtext.open(TsDb::kForWrite);
        if (mtext.isOpen())
            mtext->setLocation(mTextPoint);
    } else {
        // The text was placed before, so its present location is taken over. This is how a text
        // dragged by the user keeps its place.
        mTextPoint = mtext->location();
    }
    return status;
}

Fw::Status TsFwHoleNote::setMTextJustification(const TsGePoint3d& hole, const TsGePoint3d& landing)
{
    DbRef<TsDbMText> mtext(mText, TsDb::kForWrite);
    if (!mtext.isOpen())
        return Fw::eGenericError;
    // The text grows away from the hole: attached at its left edge when the landing is right of
    // the hole or level with it, at its right edge otherwise.
    mtext->setAttachment(landing.x >= hole.x ? TsDbMText::kMiddleLeft : TsDbMText::kMiddleRight);
    return Fw::eOk;
}

// The short horizontal run from the landing towards the text, one scaled arrow long. With the gap,
// half a text height is added so that the text does not touch the line. Its sign uses the same
// test as setMTextJustification(), and the two must agree or the leader would run into the text.
TsGeVector3d TsFwHoleNote::calculateHookVector(int withTextGap) const
{
    const StyleValues s = readStyle(mDimStyle, nullptr);
    double length = s.arrowSize * s.scale;
    if (withTextGap != 0 && validMText()) {
        DbRef<TsDbMText> t(mText, TsDb::kForRead);
        if (t.isOpen())
            length += t->textHeight() / 2.0;
    }
    return TsGeVector3d(mLanding.x >= mHolePoint.x ? length : -length, 0, 0);
}

// The vertical distance from the middle of the text up or down to the line the leader should meet.
// It is zero for middle alignment and for a single line, where the middle is that line already.
TsGeVector3d TsFwHoleNote::calculateJustificationDelta(AlignmentType a) const
{
    if (a == kMiddle || !validMText() || countMTextLines() <= 1)
        return TsGeVector3d(0, 0, 0);
    DbRef<TsDbMText> t(mText, TsDb::kForRead);
    if (!t.isOpen())
        return TsGeVector3d(0, 0, 0);
    double h = t->actualHeight();
    std::vector<TsGePoint3d> box;
    t->getBoundingPoints(box);
    // The box can be taller than the height the text reports, so the larger of the two is used.
    if (box.size() == 4)
        h = std::max(h, std::fabs(box[0].y - box[2].y));
    const double half = h / 2.0;
    // Every line of the fixed-pitch host font is one text height high.
    const double line = t->textHeight();
    // For a text 0.72 high with lines of 0.18 this gives 0.36 minus 0.09, or 0.27. Placing the
    // text subtracts it, so the block moves down and its first line stands level with the landing.
    if (a == kFirstLine)
        return TsGeVector3d(0, half - line / 2.0, 0);
    if (a == kLastLine)
        return TsGeVector3d(0, line / 2.0 - half, 0);
    return TsGeVector3d(0, 0, 0);
}

int TsFwHoleNote::countMTextLines() const
{
    if (!validMText())
        return 0;
    DbRef<TsDbMText> t(mText, TsDb::kForRead);
    return t.isOpen() ? FwHoleNote::countMTextLines(t->contents().c_str()) : 0;
}

// Gives the arrow tip, the landing and the end of the hook. It relies on mHolePoint, which
// update() sets beforehand, and on a readable diameter: the drill's for a drilled hole, the larger
// one for the other two kinds.
Fw::Status TsFwHoleNote::computeLeaderPoints(TsGePoint3d& p1, TsGePoint3d& p2, TsGePoint3d& p3) const
{
    FwObjectRead<TsFwHoleFeat> hole(mHole);
    DbRef<TsKdDwgView> view = openView();
    if (!hole || !view.isOpen())
        return Fw::eGenericError;
    DbRef<TsFwParam> diameter;
    switch (hole->getHoleType()) {
    case TsFwHoleFeat::kDrilled:
        diameter = hole->rHoleDia();
        break;
    case TsFwHoleFeat::kCounterbore:
    case TsFwHoleFeat::kCountersink:
        diameter = hole->rCtDia();
        break;
    default:
        tsutPrintf("%s", messageOrDefault("\nUnknown hole type.", kMsgNote, 3));
        return Fw::eGenericError;
    }
    // A section may cut the counterbore or countersink away and leave the drill.
    if (view->isSectioned() && hole->getHoleType() != TsFwHoleFeat::kDrilled) {
        double counter = 0;
        if (const Fw::Status st = paramValue(diameter, counter); st != Fw::eOk)
            return st;
        // With a 0.875 counterbore over a 0.5 drill, a section that no longer shows a cylinder of
        // radius 0.4375 makes the arrow touch the drill's rim instead.
        if (!isHoleDisplayedInView(counter / 2.0))
            diameter = hole->rHoleDia();
    }
    double d = 0;
    if (const Fw::Status st = paramValue(diameter, d); st != Fw::eOk)
        return st;
    // The diameter is a model size, so the view's scale turns the radius into a paper length.
    const double r = d / 2.0 * view->scale();
    const TsGeVector3d axis = view->getViewOrientTransform() * hole->getAxisDirection(0);
    const TsGeVector3d z = view->getZDirection();
    p1 = mHolePoint;
    // The cosine between the hole's axis and the viewing direction; 1 or -1 means end-on from
    // either side. A zero-length vector gives 0 and so counts as not end-on, in which case the
    // arrow stays on the hole point.
    const double along = axis.length() > 0 && z.length() > 0 ? axis.dotProduct(z) / (axis.length() * z.length()) : 0;
    if (std::fabs(1.0 - std::fabs(along)) <= kResAbs) {
        // Seen end-on the hole is a circle: the arrow touches its rim towards the text.
        const double dx = p1.x - mLanding.x, dy = p1.y - mLanding.y;
        const double len = std::hypot(dx, dy);
        // With the hole at (0, 0), the landing at (3, 4) and a paper radius of 1, the distance is
        // 5 and the arrow tip moves to (0.6, 0.8). A landing on the hole's centre gives no
        // direction, and the test also prevents a division by zero.
        if (len > kResAbs) {
            p1.x -= dx * r / len;
            p1.y -= dy * r / len;
        }
    }
    p2 = mLanding;
    p3 = mLanding + calculateHookVector(0);
    return Fw::eOk;
}

// Moves the landing to suit the text, then gives the leader three new points. It does nothing once
// kLeaderWanted is cleared, which is how a leader erased by the user stays away.
Fw::Status TsFwHoleNote::updateLeader()
{
    if ((mFlags & kLeaderWanted) == 0)
        return Fw::eOk;
    assertWriteEnabled();
    // A text the person moved carries the end of the leader with it.
    if (!samePoint(mLanding, mTextPoint) && validMText()) {
        DbRef<TsDbMText> t(mText, TsDb::kForRead);
        if (t.isOpen()) {
            const TsGePoint3d at = t->location();
            t.release();
            setHoleNoteMoveInProgress(1);
            // The reverse of the placing in updateText(): a text at x 10.27 with a hook of 0.27
            // gives a landing at x 10 again, so an unmoved text leaves the landing where it was.
            mLanding = at + calculateJustificationDelta(mAlignment) - calculateHookVector(1);
        }
    }
    TsGePoint3d p1, p2, p3;
    if (const Fw::Status st = computeLeaderPoints(p1, p2, p3); st != Fw::eOk)
        return st;
    if (validLeader()) {
        DbRef<TsDbLeader> leader(mLeader, TsDb::kForWrite);
        if (!leader.isOpen())
            return Fw::eGenericError;
        // An existing leader is refilled and not replaced, so its id, its reactor and its own
        // properties remain.
        while (leader->numVertices() > 0)
            leader->removeLastVertex();
        leader->appendVertex(p1);
        leader->appendVertex(p2);
        leader->appendVertex(p3);
        return Fw::eOk;
    }
    DbRef<TsKdDwgView> view = openView();
    if (!view.isOpen())
        return Fw::eGenericError;
    const TsDbObjectId layout = view->getLayoutId();
    view.release();
    auto* leader = new TsDbLeader;
    leader->appendVertex(p1);
    leader->appendVertex(p2);
    leader->appendVertex(p3);
    if (!mDimStyle.isNull())
        leader->setDimensionStyle(mDimStyle);
    TsDbObjectId id;
    if (addToLayout(layout, leader, id) != Tsrn::eOk) {
        delete leader;
        tsutPrintf("%s", messageOrDefault("\nUnable to generate holenote leader.", kMsgNote, 4));
        return Fw::eGenericError;
    }
    leader->close();
    mLeader = id;
    return Fw::eOk;
}

// The leader takes the new style at once, while the text shows it from the next update. A null id
// is refused, and setting the same style again does not open the note for write.
Fw::Status TsFwHoleNote::setDimstyle(const TsDbObjectId& id)
{
    if (id.isNull())
        return Fw::eGenericError;
    if (id == mDimStyle)
        return Fw::eOk;
    assertWriteEnabled();
    mDimStyle = id;
    if (validLeader()) {
        DbRef<TsDbLeader> leader(mLeader, TsDb::kForWrite);
        if (leader.isOpen())
            leader->setDimensionStyle(id);
    }
    return Fw::eOk;
}

Fw::Status TsFwHoleNote::setDimstyle(const std::string& name)
{
    TsDbDatabase* db = database();
    if (db == nullptr)
        return Fw::eGenericError;
    TsDbObjectId id = db->dimStyleId(name.c_str());
    // An unknown name falls back to the drawing's current style and is not reported.
    if (id.isNull())
        id = db->dimstyle();
    return setDimstyle(id);
}

// From here on update() moves the leader but leaves the text's contents alone. It also means that
// the text cannot be made again: if it goes missing, update() erases the note.
void TsFwHoleNote::disableTextUpdates()
{
    if ((mFlags & kTextFollows) == 0)
        return;
    assertWriteEnabled();
    mFlags &= static_cast<std::uint8_t>(~kTextFollows);
    tsutPrintf("%s",
               messageOrDefault("\nBreaking associativity.  Holenote contents will no longer update.", kMsgNote, 2));
}

// Losing the text ends the note, losing the leader does not: the flag is cleared so that
// updateLeader() does not draw it again. The first test matters when the note itself is being
// erased and takes its entities along.
void TsFwHoleNote::entityErased(const TsDbObjectId& id)
{
    if (isErased())
        return;
    if (id == mText) {
        assertWriteEnabled();
        erase();
    } else if (id == mLeader) {
        assertWriteEnabled();
        mFlags &= static_cast<std::uint8_t>(~kLeaderWanted);
    }
}

int TsFwHoleNote::move(const TsGeVector3d& v)
{
    setHoleNoteMoveInProgress(1);
    assertWriteEnabled();
    TsKdViewNote::move(v);
    return moveEntities(v);
}

// Shifts the entities and nothing else; mTextPoint and mLanding keep their values, so a caller
// that needs them moved has to do it, as constrainedMove() does.
int TsFwHoleNote::moveEntities(const TsGeVector3d& v)
{
    for (const TsDbObjectId& id : {mLeader, mText}) {
        if (id.isNull() || id.isErased())
            continue;
        DbRef<TsDbEntity> e(id, TsDb::kForWrite);
        if (e.isOpen())
            e->transformBy(TsGeMatrix3d::translation(v));
    }
    return TsMe::eOk;
}

// Moves the note and then rebuilds it for its new place, where the text may have changed to the
// other side of the hole. A zero vector skips the shift but still rebuilds. Components that are
// not finite are refused before anything is touched.
int TsFwHoleNote::constrainedMove(const TsGeVector3d& v)
{
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        return Fw::eGenericError;
    setHoleNoteMoveInProgress(1);
    assertWriteEnabled();
    // The leader is hidden while it is rebuilt; a leader hidden before (a suppressed
    // note) stays hidden.
    TsDb::Visibility leaderWas = TsDb::kVisible;
    const TsDbObjectId leader = validLeader() ? mLeader : TsDbObjectId();
    if (!leader.isNull()) {
        DbRef<TsDbEntity> e(leader, TsDb::kForWrite);
        if (e.isOpen()) {
            leaderWas = e->visibility();
            e->setVisibility(TsDb::kInvisible);
        }
    }
    int st = v.length() == 0.0 ? TsMe::eOk : moveEntities(v);
    if (st == TsMe::eOk) {
        // Setting both points equal makes updateText() place the text from the moved landing, with
        // hook and side worked out anew, and not keep the shifted location.
        mLanding += v;
        mTextPoint = mLanding;
        st = update(nullptr);
    }
    // The old visibility is put back even when the update failed. The leader is checked again
    // because update() may have erased the note together with it.
    if (!leader.isNull() && !leader.isErased()) {
        DbRef<TsDbEntity> e(leader, TsDb::kForWrite);
        if (e.isOpen())
            e->setVisibility(leaderWas);
    }
    return st;
}

// Hides or shows the text and leader for suppression. The base class is told first, so that
// isHiddenBySuppression() agrees with what is drawn.
int TsFwHoleNote::hideSuppress(bool hide)
{
    if (!validMText())
        return kNoHole;
    TsKdViewNote::hideSuppress(hide);
    // A note that the user has hidden stays hidden when its suppression ends.
    if (!hide && !isVisible())
        return TsMe::eOk;
    for (const TsDbObjectId& id : {mLeader, mText}) {
        if (id.isNull() || id.isErased())
            continue;
        DbRef<TsDbEntity> e(id, TsDb::kForWrite);
        if (e.isOpen())
            e->setVisibility(hide ? TsDb::kInvisible : TsDb::kVisible);
    }
    return TsMe::eOk;
}

int TsFwHoleNote::setVisibility(bool visible)
{
    TsKdViewNote::setVisibility(visible);
    for (const TsDbObjectId& id : {mLeader, mText}) {
        if (id.isNull() || id.isErased())
            continue;
        DbRef<TsDbEntity> e(id, TsDb::kForWrite);
        if (e.isOpen())
            e->setVisibility(visible ? TsDb::kVisible : TsDb::kInvisible);
    }
    return TsMe::eOk;
}

bool TsFwHoleNote::contains(const TsDbObjectId& entity) const
{
    return (validLeader() && entity == mLeader) || (validMText() && entity == mText);
}

std::string TsFwHoleNote::readableText() const
{
    if (!validMText())
        return {};
    DbRef<TsDbMText> t(mText, TsDb::kForRead);
    return t.isOpen() ? FwHoleNote::stripColourAndAlignment(t->contents()) : std::string();
}

// Runs the base class first and cascades just when the note is really being erased. On unerase and
// during undo it stops there, since undo restores the other objects by itself.
Tsrn::ErrorStatus TsFwHoleNote::subErase(bool erasing)
{
    const Tsrn::ErrorStatus es = TsKdViewNote::subErase(erasing);
    if (es != Tsrn::eOk || !erasing || isUndoing())
        return es;
    // The reactor goes first, so that erasing the note's own entities does not reach back.
    dropReactor();
    for (const TsDbObjectId& id : {mLeader, mText}) {
        if (id.isNull() || id.isErased())
            continue;
        DbRef<TsDbEntity> e(id, TsDb::kForWrite);
        if (e.isOpen())
            e->erase();
    }
    // An edited template goes with its last note.
    const TsDbObjectId mgrId = FwHoleNote::findTemplateMgr(database(), true);
    // The manager is first opened for read, so a note with an ordinary template does not open it
    // for write. The name is copied out because the removal goes by name after the first opening
    // has ended.
    std::string name;
    {
        FwObjectRead<FwHoleNoteTemplateMgr> probe(mgrId);
        if (probe && probe->isEditedTemplate(mIndex))
            probe->getTemplateName(mIndex, name);
    }
    if (!name.empty()) {
        DbRef<FwHoleNoteTemplateMgr> mgr(mgrId, TsDb::kForWrite);
        if (mgr.isOpen())
            mgr->removeTemplate(name);
    }
    return Tsrn::eOk;
}

// Repairs are made just when the audit is asked to fix and the note can be opened for write;
// otherwise the finding is reported and nothing changes. A missing text is handled first, because
// without it the note is either erased or has to be made again.
void TsFwHoleNote::audit(TsDbAuditInfo* info)
{
    if (info == nullptr || isErased())
        return;
    const std::string who = "Hole note " + objectId().handle().toString();
    const bool fix = info->fixErrors();
    if (!validMText()) {
        if ((mFlags & kTextFollows) == 0) {
            // An edited text cannot be written again: nothing of the note is left.
            info->errorFound(who + ": its edited text is missing; the note is erased", fix);
            if (fix && upgradeOpen() == Tsrn::eOk)
                erase();
            return;
        }
        // The style has to be in place before update(), which takes the new text's height and
        // number format from it.
        if (mDimStyle.isNull() && fix && database() != nullptr && upgradeOpen() == Tsrn::eOk)
            mDimStyle = database()->dimstyle();
        // The text counts as made again when the update succeeded and a valid text exists
        // afterwards. A lost hole fails here, and the note is left for a later update.
        const bool remade = fix && upgradeOpen() == Tsrn::eOk && update(nullptr) == TsMe::eOk && validMText();
        info->errorFound(who + (remade ? ": its text was missing; it is made again from the hole"
                                       : ": its text is missing; the next update of its view makes it again"),
                         remade);
        if (!remade)
            return;
    }
    if (mDimStyle.isNull() && database() != nullptr) {
        info->errorFound(who + ": it names no dimension style; the drawing's current style is taken", fix);
        if (fix && upgradeOpen() == Tsrn::eOk)
            mDimStyle = database()->dimstyle();
    }
}

// The order and width of the fields are the file format and must match the newest branch in
// dwgInFields(). A change here needs a new version constant and a branch there, or existing
// drawings will be read out of step.
Tsrn::ErrorStatus TsFwHoleNote::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsKdViewNote::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // The purge pass asks just which objects are needed. The dimension style is the one hard
    // reference, so it alone is reported and cannot be purged while the note uses it.
    if (filer->filerType() == TsDb::kPurgeFiler) {
        if (!mDimStyle.isNull())
            filer->writeHardPointerId(mDimStyle);
        return filer->filerStatus();
    }
    filer->writeSoftPointerId(mHole);
    filer->writeInt32(mIndex);
    filer->writeSoftPointerId(mText);
    filer->writePoint3d(mTextPoint);
    filer->writeSoftPointerId(mLeader);
    filer->writePoint3d(mLanding);
    filer->writeHardPointerId(mDimStyle);
    filer->writeUInt8(static_cast<std::uint8_t>(mCachedKind));
    filer->writeUInt8(static_cast<std::uint8_t>(mCachedTermination));
    filer->writeUInt8(mAlignment);
    filer->writeUInt8(mFlags);
    return filer->filerStatus();
}

// Reads into locals and assigns the members after the filer has reported success, so a failed read
// leaves this class's members as they were. Values out of range are replaced and the note still
// opens.
Tsrn::ErrorStatus TsFwHoleNote::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsKdViewNote::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    const bool file = filer->filerType() == TsDb::kFileFiler;
    TsDbDatabase* db = filer->database() != nullptr ? filer->database() : database();
    // A file may have been written in an older layout, so its drawing's version decides how to
    // read it. Other filers, such as those for undo and copying, carry what dwgOutFields() writes
    // now.
    const TsFwVersion v = file ? TsFwAppl::getDatabaseVersion(db) : TsFwAppl::getImageVersion();
    TsDbSoftPointerId hole, text, leader;
    TsDbHardPointerId style;
    std::int32_t index = -1;
    std::string oldName;
    TsGePoint3d textPoint, landing;
    std::uint8_t kind = 0, termination = 0, alignment = kMiddle, flags = kTextFollows | kLeaderWanted | kPlainFormat;
    filer->readSoftPointerId(&hole);
    if (v < kIndexedNotes)
        filer->readString(&oldName);
    else
        filer->readInt32(&index);
    filer->readSoftPointerId(&text);
    filer->readPoint3d(&textPoint);
    // The old boolean stands between the text point and the leader id, so it has to be read at
    // exactly this place.
    if (v < kFlagByte) {
        std::int32_t follows = 0;
        filer->readBoolean(&follows);
        flags = follows != 0 ? kTextFollows : 0;
    }
    filer->readSoftPointerId(&leader);
    filer->readPoint3d(&landing);
    filer->readHardPointerId(&style);
    if (!(v < kCachedKind)) {
        filer->readUInt8(&kind);
        filer->readUInt8(&termination);
    }
    if (!(v < kFlagByte)) {
        filer->readUInt8(&alignment);
        filer->readUInt8(&flags);
    }
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // A damaged record opens: an unknown kind or alignment and points that are not numbers
    // are taken as what a new note has, and the note is told at its next update.
    bool damaged = false;
    // Kind and termination choose a template together, so both are reset if either is out of
    // range. With 0 remembered and a drilled hole of kind 1, generateText() finds a difference and
    // writes its notice.
    if (kind > TsFwHoleFeat::kCountersink ||
        (termination != 0 && termination != 1 && termination != 2 && termination != 3)) {
        kind = 0;
        termination = 0;
        damaged = true;
    }
    if (alignment > kLastLine) {
        alignment = kMiddle;
        damaged = true;
    }
    if (!finitePoint(textPoint) || !finitePoint(landing)) {
        // Both points go to the origin together, even if one of them was good. As equal points
        // they also make updateText() place the text afresh.
        textPoint = landing = TsGePoint3d();
        damaged = true;
    }
    if (index < -1) {
        index = -1;
        damaged = true;
    }
    mHole = TsDbObjectId(hole);
    mIndex = index;
    mOldTemplateName = oldName;
    mText = TsDbObjectId(text);
    mTextPoint = textPoint;
    mLeader = TsDbObjectId(leader);
    mLanding = landing;
    mDimStyle = TsDbObjectId(style);
    mCachedKind = kind;
    mCachedTermination = termination;
    mAlignment = static_cast<AlignmentType>(alignment);
    mFlags = flags;
    // Without a flag byte the leader id is all there is to go by. postRestore() looks again later,
    // when it can also tell whether that leader is erased.
    if (v < kFlagByte)
        mFlags |= kPlainFormat | (mLeader.isNull() ? 0 : kLeaderWanted);
    // The message is limited to files, so undo and copying do not repeat it.
    if (damaged && file)
        tsutPrintf("\nA hole note's record is damaged (%s); it opens with defaults in its place.",
                   objectId().handle().toString().c_str());
    return Tsrn::eOk;
}
