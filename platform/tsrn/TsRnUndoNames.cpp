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

// Moves count names from the top of one stack to the other; a step recorded without a
// name (or beyond what was named) is called "GROUP".
std::vector<std::string> shift(TsDbDatabase* db, Names& n, std::vector<std::string>& from,
                               std::vector<std::string>& to, int count)
{
    std::vector<std::string> r;
    for (int i = 0; i < count; ++i) {
        const std::string name = from.empty() ? std::string("GROUP") : from.back();
        if (!from.empty())
            from.pop_back();
        to.push_back(name);
        r.push_back(name);
    }
    trim(db, n);
    return r;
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
    return shift(db, n, n.undo, n.redo, count);
}

std::vector<std::string> redone(TsDbDatabase* db, int count)
{
    Names& n = all()[db];
    return shift(db, n, n.redo, n.undo, count);
}

void forget(TsDbDatabase* db) { all().erase(db); }

} // namespace TsRnUndoNames
