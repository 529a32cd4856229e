/*
 * Holds what a shell is made or edited with: offset type, default thickness texts, open faces and
 * faces with a thickness of their own. The start lists keep the state the input began with; picks
 * are recorded beside them as new, changed or reclaimed entries, and the getters merge the two. In
 * a plain edit, thickness changes go into the start texts instead, until rollbackEdit turns them
 * into entries on faces of the rolled-back body. Lookups let a face stand for its tangent faces
 * too. reset has the shell fill the input, and apply hands the input to the shell.
 */
#include "feature/localmod/TsFwShellInput.h"

#include "feature/localmod/FwShellNaming.h"
#include "feature/localmod/TsFwHollowFeat.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrStateShellEdited.h"
#include "feature/FwObjectRead.h"
#include "feature/FwPartRead.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <gkr/topology.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsEdDisplay.h>

#include <algorithm>


namespace {

constexpr Fw::Status kRefused = Fw::Status(5000);

bool contains(const TsFwShellInput::Texts& texts, const std::string& t)
{
    return std::find(texts.begin(), texts.end(), t) != texts.end();
}

// Empty when the parameter cannot be read, so needUpdating then sees a difference from any text
// that is not empty.
std::string expressionOf(const DbRef<TsFwParam>& param)
{
    FwObjectRead<TsFwParam> p(param.id());
    return p ? p->valueString() : std::string();
}

// Each face's tangent faces added to the list.
void addTangentFaces(ENTITY_LIST& faces)
{
    // Collected in a list of its own: adding to faces inside the loop would let it run on into the
    // tangents of tangents.
    ENTITY_LIST all;
    for (int i = 0; i < faces.count(); ++i)
        if (auto* f = static_cast<FACE*>(faces[i])) {
            ENTITY_LIST t;
            TsFwShellInput::getTangentFaces(f, t);
            all.add(t);
        }
    faces.add(all);
}

// The face and, after it, its tangent faces, each with the text.
void addWithTangents(FACE* face, const std::string& text, bool withTangents, TsFwShellInput::Texts& texts,
                     ENTITY_LIST& faces)
{
    faces.add(face);
    texts.push_back(text);
    if (!withTangents)
        return;
    ENTITY_LIST t;
    TsFwShellInput::getTangentFaces(face, t);
    for (int i = 0; i < t.count(); ++i)
        if (t[i] != nullptr && faces.lookup(t[i]) < 0) {
            faces.add(t[i]);
            texts.push_back(text);
        }
}

} // namespace

// --- construction ---------------------------------------------------------------------------

TsFwShellInput::TsFwShellInput(const DbRef__TsFwPart& part, const TsFwFeatureId& id) : TsFwFeatureTraits(part, 1)
{
    setFeatureId(id);
    reset();
}

TsFwShellInput::TsFwShellInput(const DbRef__TsFwPart& part, const DbRef__TsFwFeature& shell, int type,
                               const std::string& inner, const std::string& outer, const ENTITY_LIST& open,
                               const Texts& overrideTexts, const ENTITY_LIST& overrideFaces, const TsFwFeatureId& id,
                               bool edit)
    : TsFwFeatureTraits(part, 1), mCreateMode(!edit)
{
    setFeature(shell);
    setFeatureId(id);
    set(type, inner, outer, open, overrideTexts, overrideFaces);
}

TsFwShellInput::TsFwShellInput(const TsFwShellInput& other) = default;

TsFwShellInput& TsFwShellInput::operator=(const TsFwShellInput& other) = default;

TsFwShellInput::~TsFwShellInput() = default;

Fw::Status TsFwShellInput::makeCopy(TsFwFeatureTraits*& copy) const
{
    copy = new (std::nothrow) TsFwShellInput(*this);
    return copy != nullptr ? Fw::eOk : Fw::Status(6);
}

// Drops the start lists together with the edits, because the edits only make sense against the
// start faces they were recorded for. The offset type and the default texts stay.
void TsFwShellInput::clearLists()
{
    mStartExcluded.clear();
    mExclFaces.clear();
    mExclKinds.clear();
    mStartOverrideFaces.clear();
    mStartTexts.clear();
    mTripleFaces.clear();
    mTripleTexts.clear();
    mTripleKinds.clear();
    mUnapplied.clear();
}

// Starts over from the shell: discards the edits, ends a roll-back if there is one, and then has
// the shell fill the input. Without a shell both texts become 1.0 and the offset goes inside.
void TsFwShellInput::reset()
{
    clearLists();
    const DbRef__TsFwFeature shell = editedShell();
    if (shell.isNull()) {
        mInnerText = mOuterText = "1.0";
        mOffsetType = kInside;
        return;
    }
    if (isRollbackEdit()) {
        DbRef<TsFwDepMgr> mgr;
        if (FwObjectRead<TsFwFeature> f(shell.id()); f)
            mgr.setId(f->getDepMgr().id());
        if (mgr.open(TsDb::kForWrite) == Tsrn::eOk)
            mgr->updateModel(1, 1, nullptr);
        setPartIsRolledBack(0);
        // A shell of a tool body: the tool occurrence the roll-back showed is hidden
        // again (nothing to do for a shell of the active part).
        blankToolbodyInst();
    }
    FwObjectRead<TsFwHollowFeat> s(shell.id());
    if (s)
        s->reset(*this);
}

Fw::Status TsFwShellInput::apply() const
{
    TsMeWriteAccess shell(editedShell().id());
    auto* s = TsFwHollowFeat::cast(shell.object());
    return s != nullptr ? s->apply(*this) : kRefused;
}

// Text i belongs to face i of the override lists. Only the start state is replaced: entries
// recorded by earlier picks and the texts waiting without a face stay, and clearLists is what
// removes them.
TsFwShellInput& TsFwShellInput::set(int type, const std::string& inner, const std::string& outer,
                                    const ENTITY_LIST& open, const Texts& overrideTexts,
                                    const ENTITY_LIST& overrideFaces)
{
    mOffsetType = type;
    mInnerText = inner;
    mOuterText = outer;
    mStartExcluded = open;
    mStartTexts = overrideTexts;
    mStartOverrideFaces.clear();
    for (int i = 0; i < overrideFaces.count(); ++i)
        mStartOverrideFaces.add(overrideFaces[i]);
    return *this;
}

DbRef__TsFwFeature TsFwShellInput::editedShell() const
{
    DbRef__TsFwFeature f;
    getFeature(f);
    return f;
}

// --- defaults -------------------------------------------------------------------------------

void TsFwShellInput::getDefaultThickness(std::string& inner, std::string& outer) const
{
    inner = mInnerText;
    outer = mOuterText;
}

// Only the text of the current offset type counts: outer for kOutside, inner for the other types.
// Texts that differ just in trailing zeros, such as 1.50 and 1.5, leave the stored one alone and
// do not mark the shell as edited. In create mode the text is stored but no shell is marked.
void TsFwShellInput::setDefaultThickness(const std::string& inner, const std::string& outer)
{
    std::string& stored = mOffsetType == kOutside ? mOuterText : mInnerText;
    const std::string& given = mOffsetType == kOutside ? outer : inner;
    if (normalizeThicknessText(stored) == normalizeThicknessText(given))
        return;
    stored = given;
    if (mCreateMode)
        return;
    TsMeWriteAccess shell(editedShell().id());
    if (auto* f = TsFwFeature::cast(shell.object()))
        f->setFeatureEdited(true);
}

// Serves comparison; the stored text keeps its zeros. They are cut only when the text has a point,
// so 2.50 becomes 2.5 while 100 stays 100.
std::string TsFwShellInput::normalizeThicknessText(const std::string& text)
{
    std::string out = text;
    if (out.empty() || out.find('.') == std::string::npos)
        return out;
    while (!out.empty() && out.back() == '0')
        out.pop_back();
    return out;
}

void TsFwShellInput::getTangentFaces(FACE* face, ENTITY_LIST& faces) { FwLocalMod::tangentFaces(face, faces); }

// --- lookups --------------------------------------------------------------------------------

int TsFwShellInput::findFaceOrTangent(FACE* face, const ENTITY_LIST& list)
{
    if (face == nullptr)
        return -1;
    // The index found here also reaches the kind or text stored beside the list. The face itself
    // is tried before its tangents, so its own entry wins over a neighbour's, and picking one face
    // of a tangent group still finds the entry made for another.
    if (const int at = list.lookup(face); at >= 0)
        return at;
    ENTITY_LIST t;
    getTangentFaces(face, t);
    for (int i = 0; i < t.count(); ++i)
        if (const int at = list.lookup(t[i]); at >= 0)
            return at;
    return -1;
}

// Same search as findFaceOrTangent, but over the triples: the exact face first, then the first
// triple whose face is tangent to it. The index is good only until removeTriple shifts the later
// ones.
int TsFwShellInput::isKey(FACE* face) const
{
    if (face == nullptr)
        return -1;
    for (std::size_t i = 0; i < mTripleFaces.size(); ++i)
        if (mTripleFaces[i] == face)
            return static_cast<int>(i);
    ENTITY_LIST t;
    getTangentFaces(face, t);
    for (std::size_t i = 0; i < mTripleFaces.size(); ++i)
        if (t.lookup(mTripleFaces[i]) >= 0)
            return static_cast<int>(i);
    return -1;
}

bool TsFwShellInput::isFaceOnPartBody(FACE* face, int& count) const
{
    count = 0;
    return face != nullptr && const_cast<TsFwShellInput*>(this)->isFaceInPart(*face, count) == 1;
}

// --- open faces -----------------------------------------------------------------------------

bool TsFwShellInput::isExcludedFace(FACE* face) const
{
    // The edit list overrules the start list: a kReclaimed entry closes a face that the start list
    // still holds. Cleared slots hold no face, so the lookup does not return them.
    const int at = findFaceOrTangent(face, mExclFaces);
    if (at >= 0)
        return mExclKinds[static_cast<std::size_t>(at)] == kNew;
    return findFaceOrTangent(face, mStartExcluded) >= 0;
}

int TsFwShellInput::getExcludedFaces(ENTITY_LIST& faces, bool withTangents) const
{
    faces.clear();
    for (int i = 0; i < mStartExcluded.count(); ++i)
        if (auto* f = static_cast<FACE*>(mStartExcluded[i]); f != nullptr && isExcludedFace(f))
            faces.add(f);
    for (int i = 0; i < mExclFaces.count(); ++i)
        if (mExclFaces[i] != nullptr && mExclKinds[static_cast<std::size_t>(i)] == kNew)
            faces.add(mExclFaces[i]);
    if (withTangents)
        addTangentFaces(faces);
    return faces.iteration_count();
}

// Opens a face, either by recording it as kNew or, for a start face reclaimed earlier, by dropping
// the entry that closed it. A start face without an entry is open already and nothing happens.
void TsFwShellInput::excludeFace(FACE* face)
{
    if (face == nullptr)
        return;
    const int at = findFaceOrTangent(face, mExclFaces);
    const int kind = at >= 0 ? mExclKinds[static_cast<std::size_t>(at)] : kCleared;
    if (mStartExcluded.lookup(face) < 0) {
        if (kind != kCleared)
            return;
        // A slot cleared before is taken again by the same face.
        const int slot = mExclFaces.add(face);
        // add gives back the slot. With two kinds stored, slot 2 is a new one at the end and gets
        // its kind pushed, while slot 0 or 1 exists already and has its kind overwritten.
        if (slot == static_cast<int>(mExclKinds.size()))
            mExclKinds.push_back(kNew);
        else
            mExclKinds[static_cast<std::size_t>(slot)] = kNew;
        return;
    }
    if (at < 0)
        return;
    // remove leaves the slot empty and does not move later faces up, so mExclKinds keeps matching
    // slot for slot; erasing the kind would break that.
    mExclFaces.remove(mExclFaces[at]);
    mExclKinds[static_cast<std::size_t>(at)] = kCleared;
}

Fw::Status TsFwShellInput::reclaimExcludedFace(FACE* face)
{
    if (face == nullptr || !isExcludedFace(face))
        return kRefused;
    // A face open since the start needs a kReclaimed entry, held by the start list's own face even
    // when a tangent one was picked. A face opened in this edit just loses its entry further down,
    // as the start list has nothing to overrule.
    if (const int start = findFaceOrTangent(face, mStartExcluded); start >= 0) {
        auto* f = mStartExcluded[start];
        const int slot = mExclFaces.add(f);
        if (slot == static_cast<int>(mExclKinds.size()))
            mExclKinds.push_back(kReclaimed);
        else
            mExclKinds[static_cast<std::size_t>(slot)] = kReclaimed;
        return Fw::eOk;
    }
    const int at = findFaceOrTangent(face, mExclFaces);
    if (at < 0)
        return kRefused;
    mExclFaces.remove(mExclFaces[at]);
    mExclKinds[static_cast<std::size_t>(at)] = kCleared;
    return Fw::eOk;
}

bool TsFwShellInput::isReclaimedFromExclusion(FACE* face) const
{
    const int at = findFaceOrTangent(face, mExclFaces);
    return at >= 0 && mExclKinds[static_cast<std::size_t>(at)] == kReclaimed;
}

int TsFwShellInput::getNewExcludedFaces(ENTITY_LIST& faces, bool withTangents) const
{
    faces.clear();
    for (int i = 0; i < mExclFaces.count(); ++i)
        if (mExclFaces[i] != nullptr && mExclKinds[static_cast<std::size_t>(i)] == kNew)
            faces.add(mExclFaces[i]);
    if (withTangents)
        addTangentFaces(faces);
    return faces.iteration_count();
}

int TsFwShellInput::getReclaimedExcludedFaces(ENTITY_LIST& faces, bool withTangents) const
{
    faces.clear();
    for (int i = 0; i < mExclFaces.count(); ++i)
        if (mExclFaces[i] != nullptr && mExclKinds[static_cast<std::size_t>(i)] == kReclaimed)
            faces.add(mExclFaces[i]);
    if (withTangents)
        addTangentFaces(faces);
    return faces.iteration_count();
}

bool TsFwShellInput::doExcludedFacesExist() const
{
    // A plain edit asks the stored shell; the lists here decide in create mode and after a
    // roll-back.
    if (!mCreateMode && !isRollbackEdit()) {
        FwObjectRead<TsFwHollowFeat> s(editedShell().id());
        return s && s->doOpenFacesExist();
    }
    for (int i = 0; i < mExclFaces.count(); ++i)
        if (mExclFaces[i] != nullptr && mExclKinds[static_cast<std::size_t>(i)] == kNew)
            return true;
    // A kNew entry would have returned above, so an entry found here closes the start face.
    for (int i = 0; i < mStartExcluded.count(); ++i)
        if (auto* f = static_cast<FACE*>(mStartExcluded[i]); f != nullptr && findFaceOrTangent(f, mExclFaces) < 0)
            return true;
    return false;
}

// The reasons are tested in order and the first that applies is reported; reason is not written
// when the result is true. On success faces holds the tangent faces that would open along with the
// picked one.
bool TsFwShellInput::isValidForExclusion(FACE* face, InvalidStat& reason, ENTITY_LIST& faces) const
{
    faces.clear();
    std::string text;
    if (getOverrideThickness(face, text)) {
        reason = kHasOverride;
        return false;
    }
    if (isExcludedFace(face)) {
        reason = kIsExcluded;
        return false;
    }
    int count = 0;
    if (!isFaceOnPartBody(face, count)) {
        reason = kNotOnBody;
        return false;
    }
    getTangentFaces(face, faces);
    ENTITY_LIST open;
    getExcludedFaces(open, true);
    // At least one face must stay. The 1 is the picked face: on a body of 6 faces with 4 open and
    // no tangents, 0 + 4 + 1 = 5 passes, while with 5 open the sum is 6 and the pick is refused.
    if (faces.iteration_count() + open.iteration_count() + 1 >= count) {
        faces.clear();
        reason = kWouldOpenAll;
        return false;
    }
    return true;
}

bool TsFwShellInput::isValidForReclaimExcludedFace(FACE* face, InvalidStat& reason, ENTITY_LIST& faces) const
{
    faces.clear();
    if (!isExcludedFace(face)) {
        reason = kNotExcluded;
        return false;
    }
    int count = 0;
    if (!isFaceOnPartBody(face, count)) {
        reason = kNotOnBody;
        return false;
    }
    getTangentFaces(face, faces);
    return true;
}

// --- faces with their own thickness ---------------------------------------------------------

bool TsFwShellInput::getOriginalThickness(FACE* face, std::string& text) const
{
    const int at = findFaceOrTangent(face, mStartOverrideFaces);
    if (at < 0 || static_cast<std::size_t>(at) >= mStartTexts.size())
        return false;
    text = mStartTexts[static_cast<std::size_t>(at)];
    return true;
}

bool TsFwShellInput::isOriginalOverrideFace(FACE* face) const
{
    return findFaceOrTangent(face, mStartOverrideFaces) >= 0;
}

// The three vectors form one table: entry i holds the face, its text and its kind, so they must
// grow and shrink together.
void TsFwShellInput::addTriple(FACE* face, const std::string& text, int kind)
{
    mTripleFaces.push_back(face);
    mTripleTexts.push_back(text);
    mTripleKinds.push_back(kind);
}

// Later entries move down by one, unlike the slots of mExclFaces, so an index taken from isKey
// earlier must be looked up again.
void TsFwShellInput::removeTriple(int i)
{
    const auto at = static_cast<std::ptrdiff_t>(i);
    mTripleFaces.erase(mTripleFaces.begin() + at);
    mTripleTexts.erase(mTripleTexts.begin() + at);
    mTripleKinds.erase(mTripleKinds.begin() + at);
}

// Records one face's thickness as a difference from the start. With start text 2 and no triple
// yet, taking 3 adds a kChanged triple and taking 2 adds none; a face without a start text gets
// kNew. Without a face the text waits in mUnapplied, stored once however often it is given.
void TsFwShellInput::applyOverrideThickness(const std::string& text, FACE* face)
{
    if (face == nullptr) {
        if (!contains(mUnapplied, text))
            mUnapplied.push_back(text);
        return;
    }
    mUnapplied.erase(std::remove(mUnapplied.begin(), mUnapplied.end(), text), mUnapplied.end());
    std::string start;
    const bool hadOne = getOriginalThickness(face, start);
    const int key = isKey(face);
    if (key < 0) {
        if (!hadOne)
            addTriple(face, text, kNew);
        else if (text != start)
            addTriple(face, text, kChanged);
        return;
    }
    const auto k = static_cast<std::size_t>(key);
    // A reclaimed face that gets its start text back needs no triple, since the start lists say it
    // already; with another text it becomes kChanged.
    if (mTripleKinds[k] == kReclaimed) {
        if (text == start) {
            removeTriple(key);
            return;
        }
        mTripleKinds[k] = kChanged;
    }
    mTripleTexts[k] = text;
}

bool TsFwShellInput::editedOverrideTexts(Texts& texts) const
{
    texts.clear();
    FwObjectRead<TsFwHollowFeat> s(editedShell().id());
    if (!s)
        return false;
    ENTITY_LIST faces;
    return s->getOverrideThickness(texts, faces) == Fw::eOk;
}

// In create mode or after a roll-back, a start face gives its start text unless a triple changes
// or reclaims it, and the new faces follow. Start texts 2 and 3, the first changed to 5, and a new
// face at 4 give 5, 3, 4 without tangents. The result counts texts, not faces.
int TsFwShellInput::getAllOverrideThickness(Texts& texts, ENTITY_LIST& faces, bool withTangents) const
{
    texts.clear();
    faces.clear();
    if (mCreateMode || isRollbackEdit()) {
        for (int i = 0; i < mStartOverrideFaces.count(); ++i) {
            auto* f = static_cast<FACE*>(mStartOverrideFaces[i]);
            if (f == nullptr || i >= static_cast<int>(mStartTexts.size()))
                continue;
            const int key = isKey(f);
            if (key >= 0 && mTripleKinds[static_cast<std::size_t>(key)] == kReclaimed)
                continue;
            const std::string& t = key >= 0 && mTripleKinds[static_cast<std::size_t>(key)] == kChanged
                                       ? mTripleTexts[static_cast<std::size_t>(key)]
                                       : mStartTexts[static_cast<std::size_t>(i)];
            addWithTangents(f, t, withTangents, texts, faces);
        }
        for (std::size_t i = 0; i < mTripleFaces.size(); ++i)
            if (mTripleKinds[i] == kNew)
                addWithTangents(mTripleFaces[i], mTripleTexts[i], withTangents, texts, faces);
        return static_cast<int>(texts.size());
    }
    // A plain edit: the start texts as edited (an empty one was deleted).
    for (std::size_t i = 0; i < mStartTexts.size(); ++i) {
        if (mStartTexts[i].empty())
            continue;
        if (static_cast<int>(i) < mStartOverrideFaces.count() && mStartOverrideFaces[static_cast<int>(i)] != nullptr)
            addWithTangents(static_cast<FACE*>(mStartOverrideFaces[static_cast<int>(i)]), mStartTexts[i],
                            withTangents, texts, faces);
        else
            texts.push_back(mStartTexts[i]);
    }
    return static_cast<int>(texts.size());
}

bool TsFwShellInput::getOverrideThickness(FACE* face, std::string& text) const
{
    Texts texts;
    ENTITY_LIST faces;
    // Tangents are asked for, so a face that only follows an overridden neighbour reports that
    // thickness too.
    getAllOverrideThickness(texts, faces, true);
    const int at = face != nullptr ? faces.lookup(face) : -1;
    if (at < 0 || static_cast<std::size_t>(at) >= texts.size())
        return false;
    text = texts[static_cast<std::size_t>(at)];
    return true;
}

// True with an empty list is a valid answer: the text is known but no face carries it. Callers
// that need faces must look at the list as well, as changeOverrideThickness does.
bool TsFwShellInput::getOverrideThickness(const std::string& text, ENTITY_LIST& faces, bool withTangents) const
{
    faces.clear();
    if (contains(mUnapplied, text))
        return true;
    if (!mStartTexts.empty() && mStartOverrideFaces.iteration_count() == 0)
        return contains(mStartTexts, text);
    if (mCreateMode || isRollbackEdit()) {
        for (int i = 0; i < mStartOverrideFaces.count() && i < static_cast<int>(mStartTexts.size()); ++i) {
            auto* f = static_cast<FACE*>(mStartOverrideFaces[i]);
            // A start face with a triple is left to the loop over the triples, since its start
            // text no longer decides.
            if (f == nullptr || mStartTexts[static_cast<std::size_t>(i)] != text || isKey(f) >= 0)
                continue;
            faces.add(f);
        }
        for (std::size_t i = 0; i < mTripleFaces.size(); ++i)
            if ((mTripleKinds[i] == kChanged || mTripleKinds[i] == kNew) && mTripleTexts[i] == text)
                faces.add(mTripleFaces[i]);
    } else {
        for (int i = 0; i < mStartOverrideFaces.count() && i < static_cast<int>(mStartTexts.size()); ++i)
            if (mStartOverrideFaces[i] != nullptr && mStartTexts[static_cast<std::size_t>(i)] == text)
                faces.add(mStartOverrideFaces[i]);
    }
    if (withTangents)
        addTangentFaces(faces);
    return faces.iteration_count() > 0;
}

bool TsFwShellInput::doOverrideThicknessExist() const
{
    if (!mUnapplied.empty())
        return true;
    if (!mCreateMode && !isRollbackEdit())
        return std::any_of(mStartTexts.begin(), mStartTexts.end(), [](const std::string& t) { return !t.empty(); });
    for (int i = 0; i < mStartOverrideFaces.count(); ++i)
        if (auto* f = static_cast<FACE*>(mStartOverrideFaces[i]); f != nullptr && !isThicknessReclaimed(f))
            return true;
    // A changed thickness belongs to a start face and was found by the loop, so only kNew is left
    // to look for.
    return std::find(mTripleKinds.begin(), mTripleKinds.end(), kNew) != mTripleKinds.end();
}

// Takes the thickness off one face. A kNew triple vanishes, a kChanged one becomes kReclaimed, and
// a start face without a triple gets a kReclaimed one, so that the removal of its start text is on
// record.
void TsFwShellInput::reclaimOverrideThickness(FACE* face)
{
    if (face == nullptr)
        return;
    std::string kept;
    const int key = isKey(face);
    if (key < 0) {
        const int start = findFaceOrTangent(face, mStartOverrideFaces);
        if (start < 0 || static_cast<std::size_t>(start) >= mStartTexts.size())
            return;
        kept = mStartTexts[static_cast<std::size_t>(start)];
        addTriple(static_cast<FACE*>(mStartOverrideFaces[start]), kept, kReclaimed);
    } else {
        const auto k = static_cast<std::size_t>(key);
        if (mTripleKinds[k] == kReclaimed)
            return; // reclaimed already: nothing more to take back
        // Copied before removeTriple can erase it, as the check at the end needs the text.
        kept = mTripleTexts[k];
        if (mTripleKinds[k] == kChanged)
            mTripleKinds[k] = kReclaimed;
        else
            removeTriple(key);
    }
    // A text that lost its last face is kept waiting. With 3 on faces A and B, reclaiming A adds
    // nothing here, and reclaiming B moves 3 to mUnapplied.
    ENTITY_LIST still;
    if (!getOverrideThickness(kept, still, true) && !contains(mUnapplied, kept))
        mUnapplied.push_back(kept);
}

void TsFwShellInput::reclaimOverrideThickness(const std::string& text)
{
    if (text.empty())
        return;
    if (contains(mUnapplied, text)) {
        mUnapplied.erase(std::remove(mUnapplied.begin(), mUnapplied.end(), text), mUnapplied.end());
        return;
    }
    if (mCreateMode || isRollbackEdit()) {
        ENTITY_LIST faces;
        getOverrideThickness(text, faces, false);
        for (int i = 0; i < faces.count(); ++i)
            reclaimOverrideThickness(static_cast<FACE*>(faces[i]));
        // The text named no face any more: it leaves the list it was moved to.
        mUnapplied.erase(std::remove(mUnapplied.begin(), mUnapplied.end(), text), mUnapplied.end());
        return;
    }
    // The texts are emptied, not erased, so that index i still means the shell's text i when the
    // reclaimed and changed ones are worked out.
    for (std::string& t : mStartTexts)
        if (t == text)
            t.clear();
}

void TsFwShellInput::reclaimAllOverrideThickness()
{
    mUnapplied.clear();
    mTripleFaces.clear();
    mTripleTexts.clear();
    mTripleKinds.clear();
    if (!isRollbackEdit())
        return;
    // The earlier triples are gone by now, so a start face cannot end up with a second one beside
    // its kReclaimed entry.
    for (int i = 0; i < mStartOverrideFaces.count() && i < static_cast<int>(mStartTexts.size()); ++i)
        if (mStartOverrideFaces[i] != nullptr)
            addTriple(static_cast<FACE*>(mStartOverrideFaces[i]), mStartTexts[static_cast<std::size_t>(i)], kReclaimed);
}

// Gives 1 when something took the new text, and 0 when the old one was not found or, after a
// roll-back, is on no face. A waiting text is replaced where it stands. In a plain edit equal
// start texts change together: 2, 3, 2 with 2 changed to 4 becomes 4, 3, 4.
int TsFwShellInput::changeOverrideThickness(const std::string& oldText, const std::string& newText)
{
    if (auto it = std::find(mUnapplied.begin(), mUnapplied.end(), oldText); it != mUnapplied.end()) {
        *it = newText;
        return 1;
    }
    if (mCreateMode || isRollbackEdit()) {
        ENTITY_LIST faces;
        if (!getOverrideThickness(oldText, faces, false) || faces.iteration_count() == 0)
            return 0;
        for (int i = 0; i < faces.count(); ++i)
            applyOverrideThickness(newText, static_cast<FACE*>(faces[i]));
        return 1;
    }
    if (!contains(mStartTexts, oldText))
        return 0;
    for (std::string& t : mStartTexts)
        if (t == oldText)
            t = newText;
    return 1;
}

bool TsFwShellInput::isThicknessReclaimed(FACE* face) const
{
    const int key = isKey(face);
    return key >= 0 && mTripleKinds[static_cast<std::size_t>(key)] == kReclaimed;
}

bool TsFwShellInput::isThicknessChanged(FACE* face, std::string& oldText, std::string& newText) const
{
    const int key = isKey(face);
    if (key < 0 || mTripleKinds[static_cast<std::size_t>(key)] != kChanged)
        return false;
    getOriginalThickness(face, oldText);
    newText = mTripleTexts[static_cast<std::size_t>(key)];
    return true;
}

// A face that has an override already passes, unlike in isValidForExclusion, because
// applyOverrideThickness can change its text.
bool TsFwShellInput::isValidForThicknessOverride(FACE* face, const std::string& text, InvalidStat& reason,
                                                 ENTITY_LIST& faces) const
{
    faces.clear();
    if (text.empty()) {
        reason = kEmptyText;
        return false;
    }
    if (isExcludedFace(face)) {
        reason = kIsExcluded;
        return false;
    }
    int count = 0;
    if (!isFaceOnPartBody(face, count)) {
        reason = kNotOnBody;
        return false;
    }
    getTangentFaces(face, faces);
    return true;
}

bool TsFwShellInput::isValidForThicknessReclaim(FACE* face, InvalidStat& reason, ENTITY_LIST& faces) const
{
    faces.clear();
    std::string text;
    if (!getOverrideThickness(face, text)) {
        reason = kNoOverride;
        return false;
    }
    int count = 0;
    if (!isFaceOnPartBody(face, count)) {
        reason = kNotOnBody;
        return false;
    }
    getTangentFaces(face, faces);
    return true;
}

int TsFwShellInput::getNewOverrideThickness(Texts& texts, ENTITY_LIST& faces, bool withTangents) const
{
    texts.clear();
    faces.clear();
    for (std::size_t i = 0; i < mTripleFaces.size(); ++i)
        if (mTripleKinds[i] == kNew)
            addWithTangents(mTripleFaces[i], mTripleTexts[i], withTangents, texts, faces);
    return static_cast<int>(texts.size());
}

int TsFwShellInput::getReclaimedOverrideThickness(Texts& texts, ENTITY_LIST& faces, bool withTangents) const
{
    texts.clear();
    faces.clear();
    if (mCreateMode || isRollbackEdit()) {
        for (std::size_t i = 0; i < mTripleFaces.size(); ++i) {
            if (mTripleKinds[i] != kReclaimed)
                continue;
            std::string start;
            // The triple may hold a text given before the reclaim: a face changed from 2 to 3 and
            // then reclaimed is reported with 2.
            getOriginalThickness(mTripleFaces[i], start);
            addWithTangents(mTripleFaces[i], start, withTangents, texts, faces);
        }
        return static_cast<int>(texts.size());
    }
    Texts shell;
    if (!editedOverrideTexts(shell))
        return 0;
    // An emptied start text marks a deletion, and the shell still knows what stood there. Equal
    // texts are reported once.
    for (std::size_t i = 0; i < mStartTexts.size() && i < shell.size(); ++i)
        if (mStartTexts[i].empty() && !contains(texts, shell[i]))
            texts.push_back(shell[i]);
    return static_cast<int>(texts.size());
}

int TsFwShellInput::getChangedOverrideThickness(ENTITY_LIST& faces, Texts& oldTexts, Texts& newTexts,
                                                bool withTangents) const
{
    faces.clear();
    oldTexts.clear();
    newTexts.clear();
    if (mCreateMode || isRollbackEdit()) {
        for (std::size_t i = 0; i < mTripleFaces.size(); ++i) {
            if (mTripleKinds[i] != kChanged)
                continue;
            std::string start;
            getOriginalThickness(mTripleFaces[i], start);
            const int before = faces.count();
            faces.add(mTripleFaces[i]);
            oldTexts.push_back(start);
            newTexts.push_back(mTripleTexts[i]);
            if (!withTangents || faces.count() == before)
                continue;
            ENTITY_LIST t;
            getTangentFaces(mTripleFaces[i], t);
            for (int k = 0; k < t.count(); ++k)
                if (t[k] != nullptr && faces.lookup(t[k]) < 0) {
                    faces.add(t[k]);
                    oldTexts.push_back(start);
                    newTexts.push_back(mTripleTexts[i]);
                }
        }
        return static_cast<int>(newTexts.size());
    }
    Texts shell;
    if (!editedOverrideTexts(shell))
        return 0;
    // Shell texts 2, 2, 3 edited to 4, 4, 3 give the single pair 2 and 4. An emptied text is a
    // deletion and is reported by getReclaimedOverrideThickness instead.
    for (std::size_t i = 0; i < mStartTexts.size() && i < shell.size(); ++i)
        if (!mStartTexts[i].empty() && mStartTexts[i] != shell[i] && !contains(oldTexts, shell[i])) {
            oldTexts.push_back(shell[i]);
            newTexts.push_back(mStartTexts[i]);
        }
    return static_cast<int>(newTexts.size());
}

int TsFwShellInput::getUnappliedOverrideThickness(Texts& texts) const
{
    texts = mUnapplied;
    return static_cast<int>(texts.size());
}

// Compares the input with the stored shell and stops at the first difference; create mode and an
// unreadable shell count as one. Default texts are compared exactly, so 1.5 against 1.50 is a
// difference here. Texts in mUnapplied are not looked at, as they are on no face.
bool TsFwShellInput::needUpdating() const
{
    FwObjectRead<TsFwHollowFeat> s(editedShell().id());
    if (mCreateMode || !s || mOffsetType != s->offsetType())
        return true;
    DbRef<TsFwParam> inner, outer;
    s->getDefaultOffsets(inner, outer);
    if ((mOffsetType == kInside || mOffsetType == kMidPlane) && mInnerText != expressionOf(inner))
        return true;
    if (mOffsetType == kOutside && mOuterText != expressionOf(outer))
        return true;
    ENTITY_LIST faces, old;
    Texts texts, newTexts;
    return getReclaimedExcludedFaces(faces, true) > 0 || getNewExcludedFaces(faces, true) > 0 ||
           getNewOverrideThickness(texts, faces, true) > 0 || getReclaimedOverrideThickness(texts, faces, true) > 0 ||
           getChangedOverrideThickness(faces, texts, newTexts, true) > 0;
}

// Turns a plain edit into one whose changes are held per face, on the body as it was before the
// shell. It does nothing in create mode or when rolled back already, so it can be called at each
// entry to a field.
Fw::Status TsFwShellInput::rollbackEdit()
{
    if (mCreateMode || isRollbackEdit())
        return Fw::eOk;
    // The shell's own part goes back to just before the shell, also when the edit
    // started in a part that this one was combined into (the chain's owner is then
    // the combine, not a feature of this part).
    const TsDbObjectId shellId = editedShell().id();
    if (const Fw::Status st = rollPartBack(DbRef__TsFwFeature(shellId)); st != Fw::eOk)
        return st;
    FwObjectRead<TsFwHollowFeat> s(shellId);
    if (!s)
        return kRefused;
    // The faces of the rolled-back body: what the shell holds now, with the texts
    // changed as texts in the plain edit turned into bulletins.
    Texts shellTexts;
    ENTITY_LIST faces;
    if (const Fw::Status st = s->getOverrideThickness(shellTexts, faces); st != Fw::eOk)
        return st;
    // The edited texts are saved before the shell's own replace them, and the differences become
    // triples. Shell texts 2 and 3, edited to an empty text and 4, give kReclaimed with 2 and
    // kChanged with 4.
    const Texts edited = mStartTexts;
    mStartOverrideFaces = faces;
    mStartTexts = shellTexts;
    for (int i = 0; i < faces.count() && static_cast<std::size_t>(i) < shellTexts.size(); ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (k >= edited.size())
            break;
        if (edited[k].empty())
            addTriple(static_cast<FACE*>(faces[i]), shellTexts[k], kReclaimed);
        else if (edited[k] != shellTexts[k])
            addTriple(static_cast<FACE*>(faces[i]), edited[k], kChanged);
    }
    s->getOpenFaces(mStartExcluded);
    mExclFaces.clear();
    mExclKinds.clear();
    return Fw::eOk;
}
