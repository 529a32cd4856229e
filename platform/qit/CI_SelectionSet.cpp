#include "CI_SelectionSet.h"

#include <tsdb/TdsName.h>
#include <tsdb/TsDbObject.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsUtil.h>

#include <algorithm>

namespace {
std::vector<CI_SelectionSet::EntityType>& registeredTypes()
{
    static std::vector<CI_SelectionSet::EntityType> list;
    return list;
}
} // namespace

bool CI_SelectionSet::registerEntityType(int type, const TsRxClass* cls, SelectionFactory factory)
{
    if (!cls || !factory)
        return false;
    auto& list = registeredTypes();
    auto it = std::find_if(list.begin(), list.end(), [&](const EntityType& t) { return t.type == type; });
    if (it != list.end())
        *it = EntityType{type, cls, factory};
    else
        list.push_back(EntityType{type, cls, factory});
    return true;
}

bool CI_SelectionSet::unregisterEntityType(int type)
{
    auto& list = registeredTypes();
    auto it = std::find_if(list.begin(), list.end(), [&](const EntityType& t) { return t.type == type; });
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

const CI_SelectionSet::EntityType* CI_SelectionSet::entityType(int type)
{
    for (const EntityType& t : registeredTypes())
        if (t.type == type)
            return &t;
    return nullptr;
}

const std::vector<CI_SelectionSet::EntityType>& CI_SelectionSet::entityTypes() { return registeredTypes(); }

int CI_Selection::verifyCB(CI_SelectionSet*, int& keep)
{
    keep = 1;
    return 1;
}

void CI_Selection::highlightCB(int on, CI_SelectionSet*)
{
    TsDbEntity* e = nullptr;
    if (tsdbOpenObject(e, entity, TsDb::kForRead) != Tsrn::eOk)
        return;
    if (on != 0)
        e->highlight();
    else
        e->unhighlight();
    e->close();
}

CI_SelectionSet::CI_SelectionSet(const char* prompt, const char* name, int, int, CI_Bitfield types, int, int)
    : mPrompt(prompt != nullptr ? prompt : ""), mName(name != nullptr ? name : ""), mTypes(types)
{}

CI_SelectionSet::~CI_SelectionSet() = default;

void CI_SelectionSet::getFilterMessages(std::vector<std::string>&, int) {}

CI_Selection* CI_SelectionSet::newSelection(const EntityType*) { return new CI_Selection; }

void CI_SelectionSet::highlightSelections(int on)
{
    for (const auto& s : mSelections)
        s->highlightCB(on, this);
}

int CI_SelectionSet::input()
{
    for (;;) {
        resetFilterStats();
        tds_name name{};
        double point[3] = {0, 0, 0};
        double xform[4][4];
        resbuf* refs = nullptr;
        const int rc = tsedNEntSelP(mPrompt.c_str(), name, point, 0, xform, &refs);
        if (rc == TSRT_NONE || rc == TSRT_CANCEL || (rc == TSRT_ERROR && TsRnInput::instance().exhausted())) {
            tsutRelRb(refs);
            return 0;
        }
        TsDbObjectId hit;
        if (rc != TSRT_NORM || tsdbGetObjectId(hit, name) != Tsrn::eOk) {
            tsutRelRb(refs);
            continue;
        }
        std::vector<TsDbObjectId> innermostFirst;
        for (const resbuf* rb = refs; rb != nullptr; rb = rb->rbnext) {
            TsDbObjectId c;
            if (rb->restype == TSRT_ENAME && tsdbGetObjectId(c, rb->resval.rlname) == Tsrn::eOk)
                innermostFirst.push_back(c);
        }
        tsutRelRb(refs);
        const TsDbObjectId top = innermostFirst.empty() ? hit : innermostFirst.back();
        const EntityType* type = nullptr;
        TsDbObject* object = nullptr;
        if (tsdbOpenObject(object, top, TsDb::kForRead) == Tsrn::eOk) {
            for (const EntityType& t : entityTypes())
                if ((mTypes.bits() & static_cast<unsigned>(t.type)) != 0 && t.cls != nullptr && object->isKindOf(t.cls)) {
                    type = &t;
                    break;
                }
            object->close();
        }
        std::unique_ptr<CI_Selection> sel(newSelection(type));
        if (!sel)
            continue;
        sel->entity = top;
        sel->subEntity = hit;
        sel->containers.assign(innermostFirst.rbegin(), innermostFirst.rend());
        for (int i = 0; i < 3; ++i)
            sel->pickPoint[i] = point[i];
        int keep = 1;
        if (sel->verifyCB(this, keep) != 0 && keep != 0) {
            sel->highlightCB(1, this);
            mSelections.push_back(std::move(sel));
            return 1;
        }
        std::vector<std::string> messages;
        getFilterMessages(messages, 1);
        for (const std::string& m : messages)
            tsutPrintf("\n%s", m.c_str());
    }
}
