/*
 * Answers questions about the active part, its features and its cut lines, break lines and
 * threads, and shows, hides or highlights them. The active instance is looked up again through the
 * current document whenever it is needed, and objects pass between the helpers mostly as ids that
 * are opened where they are read. The three line kinds share one set of helpers, which reach the
 * code of a kind through its FwSectionLines hooks. Where a kind has no hooks, the visibility, show
 * and highlight methods hand the call to the FormwellComApi base, while the searches find nothing.
 */
#include "FwComApi.h"

#include "app/FwSectionLines.h"
#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "feature/TsFwFeature.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/TsFwFeatureDisplay.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"

#include <tsdb/TsRxClass.h>
#include <tsdb/TsrnErrorStatus.h>
#include <tsme/TsImAppReactor.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>

#include <cstring>
#include <vector>

namespace {

// Without document info, or when the application object does not open, the result is a default
// instance. Callers therefore need no error path: they test isValid or the part id, or let the
// next open fail.
TsFwPartInstance activeInstance()
{
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    DbRef<TsFwAppl> appl(info ? info->getHostAppl().id() : TsDbObjectId(), TsDb::kForRead);
    return appl.isOpen() ? appl->activePartInst() : TsFwPartInstance();
}

// The feature an object stands for: a feature display's feature, a feature
// itself; null for anything else.
TsDbObjectId featureOf(const TsDbObject* object)
{
    if (const TsFwFeatureDisplay* display = TsFwFeatureDisplay::cast(object))
        return display->feature().id();
    if (TsFwFeature::cast(object))
        return object->objectId();
    return {};
}

// Gives a null id when the feature does not open, so a caller comparing the result with the active
// part must know that the active id is not null, as isInActivePart does.
TsDbObjectId partOfFeature(const TsDbObjectId& feature)
{
    DbRef<TsFwFeature> f(feature, TsDb::kForRead);
    return f.isOpen() ? f->part().id() : TsDbObjectId();
}

} // namespace

// Work point displays are settled here and never reach the base class. For the other kinds a
// nonzero base answer wins, and only then are cut and break lines searched for.
int FwComApi::isEntityType(const TsRxObject* object, ComEntityType kind)
{
    if (kind == kWorkPointDisplay) {
        if (object == nullptr || object->isA() == nullptr)
            return 0;
        // The class is looked up by its registered name at run time, and the lookup may give null.
        // With the class at hand, derived classes count too; the name comparison below accepts
        // only an exact match.
        const TsRxClass* display = tsrxClassByName("TsFwWorkPointDisplay");
        if (display != nullptr && object->isKindOf(display))
            return 1;
        return std::strcmp(object->isA()->name(), entityTypeName(kind)) == 0 ? 1 : 0;
    }
    if (const int answer = CommonApi::isEntityType(object, kind))
        return answer;
    // The line searches take a non-const entity, hence the const_cast. The id they find is
    // dropped, since only the yes or no matters, and the 0 lets them look beyond the active part.
    auto* entity = dynamic_cast<TsDbEntity*>(const_cast<TsRxObject*>(object));
    if (entity == nullptr)
        return 0;
    TsDbObjectId found;
    if (kind == kCutLine)
        return cutLineOfEntity(entity, found, 0);
    if (kind == kBreakLine)
        return breakLineOfEntity(entity, found, 0);
    return 0;
}

const char* FwComApi::entityTypeName(ComEntityType kind)
{
    switch (kind) {
    case kCutLine:
        return "TsFwCutLine";
    case kPart:
        return "FWPART";
    case kWorkAxisDisplay:
        return "DATUMAXISDISPLAY";
    case kWorkPlaneDisplay:
        return "DATUMPLANEDISPLAY";
    case kWorkPointDisplay:
        return "FWWORKPOINTDISPLAY";
    case kCosmeticThread:
        return "KLVXEXTERNALTHREAD";
    case kBreakLine:
    default:
        return "";
    }
}

int FwComApi::hasValidActivePart() { return activeInstance().isValid() ? 1 : 0; }

// A feature display belongs to the part that owns its feature. Anything else that is not the part
// itself counts only if it is, or shows the sketch of, a cut or break line in the active part.
int FwComApi::isInActivePart(const TsDbObjectId& object)
{
    const TsDbObjectId active = activeInstance().part().id();
    if (object.isNull() || active.isNull())
        return 0;
    // The active part itself belongs to it.
    if (object == active)
        return 1;
    TsDbObject* obj = nullptr;
    if (tsdbOpenObject(obj, object, TsDb::kForRead) != Tsrn::eOk)
        return 0;
    // Both the kind and the feature id are taken while the object is open, because obj must not be
    // read after the close.
    const bool display = TsFwFeatureDisplay::cast(obj) != nullptr;
    const TsDbObjectId feature = display ? featureOf(obj) : TsDbObjectId();
    obj->close();
    if (display)
        return partOfFeature(feature) == active ? 1 : 0;
    TsDbObjectId line;
    return cutLineOf(object, line, 1) || breakLineOf(object, line, 1) ? 1 : 0;
}

// The path is given outermost reference first, the reverse of the active instance's id array, and
// its last element may be any object inside the active part. With three ids, path[0] must equal
// active[2] and path[1] must equal active[1], while path[2] is judged by isInActivePart instead of
// being compared with active[0].
int FwComApi::isActivePartPath(const TsDbObjectIdArray& path)
{
    const TsFwPartInstance instance = activeInstance();
    const std::vector<TsDbObjectId>& active = instance.idArray();
    if (path.empty() || path.size() != active.size())
        return 0;
    if (!isInActivePart(path.back()))
        return 0;
    // The active path runs part first, innermost reference next.
    for (std::size_t i = 0; i + 1 < path.size(); ++i)
        if (path[i] != active[active.size() - 1 - i])
            return 0;
    return 1;
}

// Returns how many reactors were told. The loop runs over a local list, so a reactor that changes
// the registrations during its callback does not disturb the iteration.
int FwComApi::notifySpaceChanged()
{
    const std::vector<TsImAppReactor*> reactors =
        TsFwAppl::notify_begin(TsMeService::currentDoc().workingDatabase());
    for (TsImAppReactor* reactor : reactors)
        reactor->onSpaceChanged(0);
    return static_cast<int>(reactors.size());
}

// Accepts only a feature display; a feature passed directly gets eNotThatKindOfClass. The change
// is made on the feature behind the display, and a failed open for write returns its own status.
int FwComApi::setFeatureShown(TsDbObject* object, int show)
{
    if (object == nullptr)
        return Tsrn::eInvalidInput;
    if (TsFwFeatureDisplay::cast(object) == nullptr)
        return Tsrn::eNotThatKindOfClass;
    const TsDbObjectId featureId = featureOf(object);
    DbRef<TsFwFeature> feature(featureId, TsDb::kForWrite);
    if (!feature.isOpen())
        return feature.openStatus();
    if (show)
        feature->unblank();
    else
        feature->blank();
    // The part is reached through the feature, so it has to be fetched before the release. The
    // release then ends the write access before the redraw, which may need to read the feature.
    const DbRef<TsFwPart> part(feature->part().id());
    feature.release();
    TsFwPartInstance::drawAllInstances(part, 0);
    return Tsrn::eOk;
}

// Unlike setFeatureShown, this takes a display or the feature itself. For any other object
// featureOf gives a null id, the open below fails and nothing happens.
void FwComApi::highlightFeature(const TsDbObjectId& object, int highlight)
{
    TsDbObject* obj = nullptr;
    if (tsdbOpenObject(obj, object, TsDb::kForRead) != Tsrn::eOk)
        return;
    const TsDbObjectId featureId = featureOf(obj);
    // Closed before the feature is opened, since object and feature can be one and the same.
    obj->close();
    TsFwPartInstance instance = activeInstance();
    DbRef<TsFwFeature> feature(featureId, TsDb::kForRead);
    if (!feature.isOpen())
        return;
    if (highlight)
        feature->highlight(instance);
    else
        feature->unhighlight(instance);
}

int FwComApi::isPartMirrored(TsDbObject* object)
{
    const TsFwPart* part = TsFwPart::cast(object);
    return part != nullptr && part->isMirrored() ? 1 : 0;
}

// A part that is not mirrored is left where it is and still reports eOk, so success does not prove
// that anything moved.
int FwComApi::transformMirroredPart(TsDbObject* object, const TsGeMatrix3d& transform)
{
    TsFwPart* part = TsFwPart::cast(object);
    if (part == nullptr)
        return Tsrn::eNotApplicable;
    if (!part->isMirrored())
        return Tsrn::eOk;
    // The host entity's own move: the part's handling of its transform is left out.
    return part->TsDbBody::transformBy(transform);
}

namespace {

// Status for an object that opens but is not a line of the kind asked for. It differs from eOk,
// which lets listActivePartAnnotations try one kind after another.
constexpr int kNotThatKind = 34;

// The line of the kind whose sketch the entity shows: among the active part's
// features, or those of every local part no other part consumes.
int lineOfEntity(FwSectionLines::Kind kind, TsDbEntity* entity, TsDbObjectId& out, int activePartOnly)
{
    const FwSectionLines::Hooks* h = FwSectionLines::hooks(kind);
    if (h == nullptr || entity == nullptr || h->isLine == nullptr || h->holdsEntity == nullptr)
        return 0;
    std::vector<TsDbObjectId> parts;
    if (activePartOnly != 0) {
        parts.push_back(activeInstance().part().id());
    } else {
        // A failure anywhere along the chain from document info to application to dependency
        // manager leaves parts empty, and the search ends with 0.
        TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
        DbRef<TsFwAppl> appl(info ? info->getHostAppl().id() : TsDbObjectId(), TsDb::kForRead);
        DbRef<TsFwDepMgr> mgr(appl.isOpen() ? appl->depMgr().id() : TsDbObjectId(), TsDb::kForRead);
        if (mgr.isOpen()) {
            TsFwDepMgr::PartArray local;
            mgr->getLocalUnconsumedParts(local);
            for (int i = 0; i < local.length(); ++i)
                parts.push_back(local[i].id());
        }
    }
    for (const TsDbObjectId& partId : parts) {
        // The ids are copied so that the part is closed again before any hook runs. The inner
        // block below does the same for each feature: isLine needs it open, holdsEntity receives
        // only its id.
        std::vector<TsDbObjectId> features;
        {
            DbRef<TsFwPart> part(partId, TsDb::kForRead);
            if (!part.isOpen())
                continue;
            for (int i = 0; i < part->getAllFeatures().length(); ++i)
                features.push_back(part->getAllFeatures()[i].id());
        }
        for (const TsDbObjectId& f : features) {
            bool line = false;
            {
                DbRef<TsFwFeature> feature(f, TsDb::kForRead);
                line = feature.isOpen() && h->isLine(feature.get());
            }
            if (line && h->holdsEntity(f, entity->objectId())) {
                out = f;
                return 1;
            }
        }
    }
    return 0;
}

// The line the object is, or whose sketch it shows.
int lineOf(FwSectionLines::Kind kind, const TsDbObjectId& object, TsDbObjectId& out, int activePartOnly)
{
    const FwSectionLines::Hooks* h = FwSectionLines::hooks(kind);
    TsDbObject* obj = nullptr;
    if (h == nullptr || h->isLine == nullptr || tsdbOpenObject(obj, object, TsDb::kForRead) != Tsrn::eOk)
        return 0;
    const bool line = h->isLine(obj);
    auto* entity = dynamic_cast<TsDbEntity*>(obj);
    obj->close();
    if (!line)
        return entity != nullptr ? lineOfEntity(kind, entity, out, activePartOnly) : 0;
    if (activePartOnly != 0 && partOfFeature(object) != activeInstance().part().id())
        return 0;
    out = object;
    return 1;
}

// Whether the object is a line of the kind, with the kind's hooks; the open
// status when the object cannot be opened.
int openAsLine(FwSectionLines::Kind kind, const TsDbObjectId& object, const FwSectionLines::Hooks*& h, bool& line)
{
    TsDbObject* obj = nullptr;
    const Tsrn::ErrorStatus es = tsdbOpenObject(obj, object, TsDb::kForRead);
    if (es != Tsrn::eOk)
        return es;
    h = FwSectionLines::hooks(kind);
    line = h != nullptr && h->isLine != nullptr && h->isLine(obj);
    obj->close();
    return Tsrn::eOk;
}

// The hooks are tested before line, so a kind without a visibility hook answers kNotThatKind even
// for a real line. The value itself comes from the hook.
int lineVisibility(FwSectionLines::Kind kind, const TsDbObjectId& object, int& visibility)
{
    const FwSectionLines::Hooks* h = nullptr;
    bool line = false;
    if (const int es = openAsLine(kind, object, h, line); es != Tsrn::eOk)
        return es;
    if (h == nullptr || h->visibility == nullptr)
        return kNotThatKind;
    return line ? h->visibility(object, visibility) : kNotThatKind;
}

// An object of another kind, or a kind without a highlight hook, gives 0 here and not
// kNotThatKind, so a caller cannot tell it from success. showLine follows the same rule.
int highlightLine(FwSectionLines::Kind kind, const TsDbObjectId& object, int flag)
{
    const FwSectionLines::Hooks* h = nullptr;
    bool line = false;
    if (const int es = openAsLine(kind, object, h, line); es != Tsrn::eOk)
        return es;
    return line && h->highlight != nullptr ? h->highlight(object, flag) : 0;
}

int showLine(FwSectionLines::Kind kind, const TsDbObjectId& object, int flag)
{
    const FwSectionLines::Hooks* h = nullptr;
    bool line = false;
    if (const int es = openAsLine(kind, object, h, line); es != Tsrn::eOk)
        return es;
    return line && h->show != nullptr ? h->show(object, flag) : 0;
}

} // namespace

int FwComApi::cutLineOfEntity(TsDbEntity* entity, TsDbObjectId& cutLine, int activePartOnly)
{
    return lineOfEntity(FwSectionLines::kCutLine, entity, cutLine, activePartOnly);
}

// Has no base class fallback: without hooks for the kind, lineOf answers 0 and cutLine stays
// untouched.
int FwComApi::cutLineOf(const TsDbObjectId& object, TsDbObjectId& cutLine, int activePartOnly)
{
    return lineOf(FwSectionLines::kCutLine, object, cutLine, activePartOnly);
}

// The hooks are looked up on each call, so the base class answers only until the kind installs
// them. The other visibility, show and highlight methods below choose in the same way.
int FwComApi::cutLineVisibility(const TsDbObjectId& object, int& visibility)
{
    if (FwSectionLines::hooks(FwSectionLines::kCutLine) == nullptr)
        return FormwellComApi::cutLineVisibility(object, visibility);
    return lineVisibility(FwSectionLines::kCutLine, object, visibility);
}

int FwComApi::showCutLine(const TsDbObjectId& cutLine, int show)
{
    if (FwSectionLines::hooks(FwSectionLines::kCutLine) == nullptr)
        return FormwellComApi::showCutLine(cutLine, show);
    return showLine(FwSectionLines::kCutLine, cutLine, show);
}

int FwComApi::breakLineOfEntity(TsDbEntity* entity, TsDbObjectId& breakLine, int activePartOnly)
{
    return lineOfEntity(FwSectionLines::kBreakLine, entity, breakLine, activePartOnly);
}

int FwComApi::breakLineOf(const TsDbObjectId& object, TsDbObjectId& breakLine, int activePartOnly)
{
    return lineOf(FwSectionLines::kBreakLine, object, breakLine, activePartOnly);
}

int FwComApi::breakLineVisibility(const TsDbObjectId& object, int& visibility)
{
    if (FwSectionLines::hooks(FwSectionLines::kBreakLine) == nullptr)
        return FormwellComApi::breakLineVisibility(object, visibility);
    return lineVisibility(FwSectionLines::kBreakLine, object, visibility);
}

// Once hooks are installed, an object that opens but is no break line gives 0 and nothing is
// changed.
int FwComApi::showBreakLine(const TsDbObjectId& breakLine, int show)
{
    if (FwSectionLines::hooks(FwSectionLines::kBreakLine) == nullptr)
        return FormwellComApi::showBreakLine(breakLine, show);
    return showLine(FwSectionLines::kBreakLine, breakLine, show);
}

int FwComApi::highlightCutLine(const TsDbObjectId& cutLine, int highlight)
{
    if (FwSectionLines::hooks(FwSectionLines::kCutLine) == nullptr)
        return FormwellComApi::highlightCutLine(cutLine, highlight);
    return highlightLine(FwSectionLines::kCutLine, cutLine, highlight);
}

int FwComApi::highlightBreakLine(const TsDbObjectId& breakLine, int highlight)
{
    if (FwSectionLines::hooks(FwSectionLines::kBreakLine) == nullptr)
        return FormwellComApi::highlightBreakLine(breakLine, highlight);
    return highlightLine(FwSectionLines::kBreakLine, breakLine, highlight);
}

// With activePartOnly set, a thread in another part gives 0, whether it is passed itself or
// through one of its displays.
int FwComApi::threadOf(const TsDbObjectId& object, TsDbObjectId& thread, int activePartOnly)
{
    return lineOf(FwSectionLines::kThread, object, thread, activePartOnly);
}

int FwComApi::threadDisplayed(const TsDbObjectId& thread, int& hidden)
{
    if (FwSectionLines::hooks(FwSectionLines::kThread) == nullptr)
        return FormwellComApi::threadDisplayed(thread, hidden);
    return lineVisibility(FwSectionLines::kThread, thread, hidden);
}

// Does not go through showLine, because an object that is no thread must give kNotThatKind here
// instead of 0. The flag reaches the show hook unchanged, so for threads 1 means hide, the
// opposite of showCutLine's argument.
int FwComApi::setThreadDisplayed(const TsDbObjectId& thread, int hide)
{
    if (FwSectionLines::hooks(FwSectionLines::kThread) == nullptr)
        return FormwellComApi::setThreadDisplayed(thread, hide);
    const FwSectionLines::Hooks* h = nullptr;
    bool isThread = false;
    if (const int es = openAsLine(FwSectionLines::kThread, thread, h, isThread); es != Tsrn::eOk)
        return es;
    return isThread && h->show != nullptr ? h->show(thread, hide) : kNotThatKind;
}

// The two lists run in parallel: visibility[i] belongs to objects[i], so every push to one needs a
// push to the other. They are cleared first, so a failure leaves both empty.
int FwComApi::listActivePartAnnotations(TsDbObjectIdArray& objects, std::vector<int>& visibility, int flags)
{
    objects.clear();
    visibility.clear();
    const TsDbObjectId partId = activeInstance().part().id();
    TsFwFeatureTsMeDbRefArray features;
    {
        DbRef<TsFwPart> part(partId, TsDb::kForRead);
        if (!part.isOpen())
            return Tsrn::eNotApplicable;
        part->getFeature(TsFwFeature::desc(), features);
    }
    for (int i = 0; i < features.length(); ++i) {
        const TsDbObjectId id = features[i].id();
        // Stays empty when kAnnotationsOnly is set, so the loop over displays below adds nothing
        // and only lines and threads are listed.
        DbRefTsMeValSet<TsDbEntity> displays;
        {
            DbRef<TsFwFeature> f(id, TsDb::kForRead);
            if (!f.isOpen() || f->visibilitySuppressed())
                continue;
            if ((flags & kAnnotationsOnly) == 0)
                f->collectDisplayEntities(displays);
        }
        // A cut line, break line or thread answers with its own hidden state.
        int hidden = 0;
        // The kinds are tried in turn and the first eOk ends the chain, leaving that kind's answer
        // in hidden. The continue keeps the line's own display entities out of the list.
        if (cutLineVisibility(id, hidden) == Tsrn::eOk || breakLineVisibility(id, hidden) == Tsrn::eOk ||
            threadDisplayed(id, hidden) == Tsrn::eOk) {
            objects.push_back(id);
            visibility.push_back(hidden);
            continue;
        }
        for (int k = 0; k < displays.length(); ++k) {
            // A display entity that does not open is left out of both lists, which keeps them the
            // same length.
            DbRef<TsDbEntity> e(displays[k].id(), TsDb::kForRead);
            if (!e.isOpen())
                continue;
            objects.push_back(displays[k].id());
            visibility.push_back(e->visibility() == TsDb::kInvisible ? 1 : 0);
        }
    }
    return Tsrn::eOk;
}
