#include <tsrn/TsRnUndoNames.h>

#include <tsdb/TsDbDatabase.h>

#include <map>

namespace {

struct Names {
    std::vector<std::string> undo, redo;
};

std::map<const TsDbDatabase*, Names>& all()
{
    static std::map<const TsDbDatabase*, Names> m;
    return m;
}

// The database may keep fewer steps than were named (a limit drops the oldest).
void trim(TsDbDatabase* db, Names& n)
{
    const size_t steps = static_cast<size_t>(db->numUndoSteps());
    if (n.undo.size() > steps)
        n.undo.erase(n.undo.begin(), n.undo.begin() + static_cast<std::ptrdiff_t>(n.undo.size() - steps));
}

} // namespace

namespace TsRnUndoNames {

void recorded(TsDbDatabase* db, const std::string& command)
{
    Names& n = all()[db];
    n.undo.push_back(command);
    n.redo.clear();
    trim(db, n);
}

std::vector<std::string> undone(TsDbDatabase* db, int count)
{
    Names& n = all()[db];
    std::vector<std::string> r;
    for (int i = 0; i < count; ++i) {
        const std::string name = n.undo.empty() ? std::string("GROUP") : n.undo.back();
        if (!n.undo.empty())
            n.undo.pop_back();
        n.redo.push_back(name);
        r.push_back(name);
    }
    trim(db, n);
    return r;
}

std::vector<std::string> redone(TsDbDatabase* db, int count)
{
    Names& n = all()[db];
    std::vector<std::string> r;
    for (int i = 0; i < count; ++i) {
        const std::string name = n.redo.empty() ? std::string("GROUP") : n.redo.back();
        if (!n.redo.empty())
            n.redo.pop_back();
        n.undo.push_back(name);
        r.push_back(name);
    }
    trim(db, n);
    return r;
}

void forget(TsDbDatabase* db) { all().erase(db); }

} // namespace TsRnUndoNames
