// Operations on a part as a whole: its listing, lookups over its features,
// its consistency check, explode, and forgetting a lost history stream.
#include "part/TsFwPart.h"

#include "app/FwPartCreation.h"
#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "depid/ATTRIB_OWNTAG.h"
#include "depid/ATTRIB_STAG.h"
#include "feature/TsFwSketchFeat.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "part/FwPartTags.h"

#include <asm/TsAsmInternalApi.h>
#include <tsdb/entities/TsDb3dSolid.h>
#include <tsdb/entities/TsDbListOutput.h>
#include <tsrn/TsEdDisplay.h>

#include <gkr/api.h>
#include <gkr/topology.h>

#include <cmath>
#include <cstdio>
#include <strings.h>

namespace {
// Answers questions about a whole part and does a few operations on it. The listing goes through
// the part's features several times, for user features, sketch planes and sketches, and prints as
// it goes. The lookups report through a status and an out argument, while the two checks return 1
// or 0. Explode hands out a solid made from a copy of the body, so the part itself is untouched;
// the handler for a lost history stream is the one operation here that changes the part.
bool hasLump(const BODY* body) { return body && body->lump() != nullptr; }

// Every reference of the feature id is set.
bool referencesSet(const TsFwFeatureId& id)
{
    for (const TsFwParentFeatureId* l = id.parentFeatures().start(); l; l = l->next())
        if (l->feature().isNull())
            return false;
    // An id without parent features skips the loop, so its leaf feature alone decides.
    return !id.leafFeature().isNull();
}

// The planes sketches lie on are no user features, yet which planes a part sketches
// on is what its user asks about: origin and normal, in part coordinates.
void listSketchPlanes(const TsFwPart& part)
{
    TsFwFeatureTsMeDbRefArray planes;
    part.getFeature(TsFwDatumOrientedPlane::desc(), planes);
    std::string out;
    for (int i = 0; i < planes.length(); ++i) {
        DbRef<TsFwDatumOrientedPlane> p(planes[i].id(), TsDb::kForRead);
        if (!p.isOpen() || p->isErased())
            continue;
        // The third column of the transform, read below as t(0,2), t(1,2) and t(2,2), is the
        // plane's z axis and so its normal; the translation is its origin.
        const TsGeMatrix3d t = p->getTransform();
        const TsGeVector3d o = t.translation();
        // No "-0.0000" for a value that rounds to nothing.
        auto v = [](double x) { return std::fabs(x) < 5e-5 ? 0.0 : x; };
        char line[200];
        // The cut-off is half of the last printed digit: -0.00003 would print as "-0.0000" and
        // becomes 0.0000, while -0.00006 still prints as -0.0001.
        std::snprintf(line, sizeof line, "\nSketch plane %s: origin %.4f,%.4f,%.4f normal %.4f,%.4f,%.4f",
                      planes[i].id().handle().toString().c_str(), v(o.x), v(o.y), v(o.z), v(t(0, 2)), v(t(1, 2)),
                      v(t(2, 2)));
        out += line;
    }
    if (!out.empty())
        tsdbListPrint("\n" + out);
}
} // namespace

void TsFwPart::list() const
{
    assertReadEnabled();
    tsedTextScr();
    tsdbListPrint(messageOrDefault(
        "\n\n------------------------------------------------------------------------------\n\n", 56, 4));
    char line[96];
    // The message text serves as the format string, so a replacement for it must keep exactly one
    // %s.
    std::snprintf(line, sizeof line, messageOrDefault("\nHandle = %s\n", 56, 5), objectId().handle().toString().c_str());
    tsdbListPrint(line);
    TsDbBody::list();
    std::string features = std::string(messageOrDefault("\nFeatures :", 56, 6)) + "\n";
    for (int i = 0; i < mFeatures.length(); ++i) {
        DbRef__TsFwFeature f(mFeatures[i].id(), TsDb::kForRead);
        if (f.isOpen() && f->isUserCreated())
            features += "\n" + f->userName().str();
    }
    tsdbListPrint(features);
    listSketchPlanes(*this);
    for (int i = 0; i < mFeatures.length(); ++i) {
        // Sketches add their own listing in a separate pass, so it comes after the feature names
        // and the sketch planes. An empty listing prints nothing, not even a blank line.
        const auto* sketch = TsFwSketchFeat::cast(tsmePeekObject(mFeatures[i].id()));
        const std::string listed = sketch != nullptr && !sketch->isErased() ? sketch->partListing() : std::string();
        if (!listed.empty())
            tsdbListPrint("\n" + listed);
    }
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(nullptr);
    if (appl.open(TsDb::kForRead) == Tsrn::eOk && appl->activePart().id() == objectId())
        tsdbListPrint(messageOrDefault("\n\nPart is active.", 56, 7));
    if (isMirrored())
        tsdbListPrint(messageOrDefault("\nPart is mirrored.", 56, 17));
}

// Compares names without regard to case, and the first match in feature order wins. A null name
// skips the loop and ends like a name not found: `out` is reset to a null reference.
Fw::Status TsFwPart::getFeature(const char* name, DbRef__TsFwFeature& out) const
{
    assertReadEnabled();
    for (int i = 0; name && i < mFeatures.length(); ++i) {
        DbRef__TsFwFeature f(mFeatures[i].id(), TsDb::kForRead);
        if (f.isOpen() && strcasecmp(f->name(), name) == 0) {
            out = mFeatures[i];
            return Fw::eOk;
        }
    }
    out = DbRef__TsFwFeature();
    return static_cast<Fw::Status>(5098);
}

// Fw::eOk does not prove that a name was found, so a caller must also test the text for emptiness,
// as listingName does.
Fw::Status TsFwPart::name(TsMeDBString& out) const
{
    // The name belongs to the assembly modeller's definition of the part's
    // block; without that modeller a part has no name and `out` stays as it was.
    auto* api = dynamic_cast<TsAsmInternalApi*>(TsFwAppl::assembliesApi());
    if (api == nullptr)
        return Fw::eOk;
    TsDbObjectId definition;
    if (api->partDefinitionOf(blockId(), definition) != TsMe::eOk || definition.isNull())
        return Fw::eDataNotThere;
    std::string text;
    if (api->definitionName(definition, text) != TsMe::eOk)
        return Fw::eGenericError;
    out = TsMeDBString(std::move(text));
    return Fw::eOk;
}

// Falls back to the handle in lower-case hex when the part does not open or has no name: handle
// value 675 gives "2a3", and a null id gives "0".
std::string TsFwPart::listingName(const TsDbObjectId& part)
{
    TsMeDBString text;
    DbRef<TsFwPart> ref(part, TsDb::kForRead);
    if (ref.isOpen() && ref->name(text) == Fw::eOk && !text.isEmpty())
        return text.str();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(part.isNull() ? 0 : part.handle().value()));
    return buf;
}

// Exactly one feature must remain and the body must have no lump; a part with no features at all
// gives 0.
int TsFwPart::isEmpty() const
{
    assertReadEnabled();
    return mFeatures.length() == 1 && !hasLump(static_cast<const BODY*>(TsDbBody::body())) ? 1 : 0;
}

// Stops at the first null reference among the body's face tags, its owner tags and the feature
// list.
int TsFwPart::isDBValid() const
{
    assertReadEnabled();
    FwPartTags tags(mPhysicalBody, nullptr, 0);
    for (ENTITY* e : tags.faceTags())
        if (!referencesSet(static_cast<ATTRIB_STAG*>(e)->featureId()))
            return 0;
    for (ENTITY* e : tags.ownerTags())
        if (static_cast<ATTRIB_OWNTAG*>(e)->feature().isNull())
            return 0;
    for (int i = 0; i < mFeatures.length(); ++i)
        if (mFeatures[i].isNull())
            return 0;
    return 1;
}

// A part without a lump is no failure: the result is eOk and `entities` stays as it was. Otherwise
// one solid is appended, which this method does not add to a database.
Tsrn::ErrorStatus TsFwPart::explode(std::vector<TsDbEntity*>& entities) const
{
    assertReadEnabled();
    auto* body = static_cast<BODY*>(TsDbBody::body());
    if (!hasLump(body))
        return Tsrn::eOk;
    BODY* copy = nullptr;
    if (!api_copy_body(body, copy).ok() || !copy)
        return Tsrn::eNotApplicable;
    // The attributes tie the faces to this part's features, so they are removed from the copy
    // only; the part's own body keeps its tags.
    FwApp::stripAttributes(copy);
    auto* solid = new TsDb3dSolid;
    if (solid->setBody(copy) != Tsrn::eOk) {
        delete solid;
        return Tsrn::eNotApplicable;
    }
    entities.push_back(solid);
    return Tsrn::eOk;
}

void TsFwPart::notifyHistoryLost(TsFwHistoryStream* stream)
{
    assertReadEnabled();
    // A null stream or one that is not this part's leaves everything unchanged, so write access is
    // asserted only further down.
    if (!stream || stream != mHistoryStream)
        return;
    for (int i = 0; i < mFeatures.length(); ++i) {
        DbRef__TsFwFeature f(mFeatures[i].id(), TsDb::kForWrite);
        if (f.isOpen())
            f->forgetHistoryState();
    }
    assertWriteEnabled();
    // resetClonedHistory also drops the stream and the features' history state, but there the
    // clone keeps its body, while here the body goes too.
    rememberStream(nullptr);
    setBody(nullptr);
}
