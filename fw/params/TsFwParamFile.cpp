/*
 * Reads and writes a drawing's global parameters as text. The writer asks the global scope for its
 * parameters and builds the whole text before handing it to the file layer. The reader checks the
 * file, loads it in one piece, splits it into lines and gives them to readLine one at a time.
 * readLine parses name, expression and comment, and touches the drawing only after the expression
 * has evaluated. Lines take effect in file order, so a parameter has to stand above the lines
 * whose expressions use it, unless the drawing already holds it.
 */
#include "params/TsFwParamFile.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamMgr.h"
#include "params/TsFwParamScope.h"

#include "app/TsFwAppl.h"
#include "app/msgfile/CharClass.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwErrorMgr.h"

#include <fileio/FileIoCheck.h>
#include <fileio/FileIoReplace.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace TsFwParamFile {
namespace {

constexpr std::size_t kNameLimit = 133;
constexpr std::size_t kTextLimit = 132;

const char* msg(unsigned id) { return TsFwAppl::getMessage(id).c_str(); }

template <class... A>
void print(unsigned id, A... args)
{
    tsutPrintf(msg(id), args...);
}

bool isWhite(const std::string& s, std::size_t i) { return isSpaceChar(static_cast<unsigned char>(s[i])); }

// Answers the index of the first character at or after i that is not white space, or s.size(). A
// lead byte is judged together with the byte after it, so a double-byte space is passed as two
// bytes and its trail byte is not tested by itself.
std::size_t skipWhite(const std::string& s, std::size_t i)
{
    while (i < s.size()) {
        const int c = static_cast<unsigned char>(s[i]);
        if (isLeadByte(c) && i + 1 < s.size()) {
            if (!isSpaceChar(c * 256 + static_cast<unsigned char>(s[i + 1])))
                break;
            i += 2;
        } else if (isSpaceChar(c)) {
            ++i;
        } else {
            break;
        }
    }
    return i;
}

std::string tidy(std::string s)
{
    // Tabs become spaces over the whole text, not just at its ends; a text of white space alone
    // comes back empty.
    for (char& c : s)
        if (c == '\t')
            c = ' ';
    std::size_t b = 0, e = s.size();
    while (b < e && isWhite(s, b))
        ++b;
    while (e > b && isWhite(s, e - 1))
        --e;
    return s.substr(b, e - b);
}

// Cuts a field from i up to (not including) any of `stops`, at most `limit` bytes
// (one more when a double-byte character starts at the last byte).
std::string cut(const std::string& s, std::size_t& i, std::size_t limit, const std::vector<std::string>& stops,
                bool* cutShort)
{
    std::string out;
    *cutShort = false;
    while (i < s.size() && s[i] != '\n') {
        bool stop = false;
        for (const std::string& t : stops)
            stop = stop || s.compare(i, t.size(), t) == 0;
        if (stop)
            break;
        // The limit is tested before a character is taken, so a field that fills it exactly and is
        // followed by a stop counts as complete. When cut short, i stays on the first character
        // left out.
        if (out.size() >= limit) {
            *cutShort = true;
            break;
        }
        const int c = static_cast<unsigned char>(s[i]);
        if (isLeadByte(c) && i + 1 < s.size()) {
            out.append(s, i, 2);
            i += 2;
        } else {
            out += s[i++];
        }
    }
    return out;
}

DbRef<TsFwParamScope> globalScopeOf(TsDbDatabase* db)
{
    const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(db).id()));
    return mgr != nullptr ? mgr->globalScope() : DbRef<TsFwParamScope>();
}

// One line of the file (line break excluded); false when it was rejected.
bool readLine(const std::string& line, int number, const DbRef<TsFwParamScope>& global, TsDbDatabase* db, bool* stopped)
{
    std::size_t i = skipWhite(line, 0);
    if (i >= line.size() || line.compare(i, 2, "/*") == 0 || line.compare(i, 2, "//") == 0)
        return true;
    bool longField = false;
    // For "width = 2*5 // door" the name is cut at the space, skipWhite moves to '=', the
    // expression is cut before "//" and tidied to "2*5", and the comment becomes "door".
    std::string name = cut(line, i, kNameLimit, {" ", "\t", "="}, &longField);
    if (TsFwParam::validateName(name) != Fw::eOk) {
        print(1279, number);
        print(1269, name.c_str());
        return false;
    }
    i = skipWhite(line, i);
    if (i >= line.size() || line[i] != '=') {
        print(1279, number);
        print(1270, line.c_str());
        return false;
    }
    i = skipWhite(line, i + 1);
    bool exprCut = false;
    std::string expression = tidy(cut(line, i, kTextLimit, {"//", "/*"}, &exprCut));
    std::string comment;
    if (!exprCut && line.compare(i, 2, "/*") == 0) {
        i = skipWhite(line, i + 2);
        comment = tidy(cut(line, i, kTextLimit, {"*/"}, &longField));
    } else if (!exprCut && line.compare(i, 2, "//") == 0) {
        i = skipWhite(line, i + 2);
        comment = tidy(cut(line, i, kNameLimit, {}, &longField));
    }
    double value = 0.0;
    // Evaluated before anything is looked up or made: a text that fails here makes no parameter
    // and leaves one of the same name as it was.
    if (TsFwParam::evaluate(value, expression, global) != Fw::eOk) {
        print(1279, number);
        print(1271, expression.c_str());
        return false;
    }
    const auto* scope = TsFwParamScope::cast(tsmePeekObject(global.id()));
    const TsDbObjectId existing = scope != nullptr ? scope->lookup(name).id() : TsDbObjectId();
    if (existing.isNull()) {
        DbRef<TsFwParam> made;
        if (TsFwParam::make(made, name, global, expression) != Fw::eOk) {
            print(1279, number);
            print(1272, name.c_str());
            return false;
        }
        {
            // The block ends this write access before the dependency manager is opened for write
            // below.
            TsMeWriteAccess access(made.id());
            if (auto* p = TsFwParam::cast(access.object())) {
                p->setComment(comment);
                p->setUserDefined(1);
            }
        }
        TsMeWriteAccess graph(TsFwAppl::getDepMgr(db).id());
        if (auto* m = TsFwDepMgr::cast(graph.object()))
            m->cleanDepNode(DbRef__TsFwDepNode(made.id()));
        print(1273, name.c_str());
        print(1274, expression.c_str());
        return true;
    }
    TsMeWriteAccess access(existing);
    auto* p = TsFwParam::cast(access.object());
    if (p == nullptr)
        return false;
    print(1275, p->name().c_str());
    print(1276, p->valueString().c_str());
    print(1277, expression.c_str());
    // An unchanged text skips both setNewValue and recursiveCompute; comment and user flag are
    // still taken from the line.
    if (p->valueString() != expression) {
        // A refusal here ends the whole read, unlike the other failures in this function, which
        // cost only their own line.
        const Fw::Status st = p->setNewValue(expression, 1);
        if (st != Fw::eOk) {
            tsutPrintf("\n%s", TsFwErrorMgr::getErrorMessage(st).c_str());
            *stopped = true;
            return false;
        }
        p->recursiveCompute();
    }
    p->setComment(comment);
    p->setUserDefined(1);
    return true;
}

TsDbDatabase* orCurrent(TsDbDatabase* db) { return db != nullptr ? db : TsMeService::currentDoc().workingDatabase(); }

} // namespace

int writeParameterFile(const std::string& path, TsDbDatabase* db)
{
    db = orCurrent(db);
    const auto* scope = TsFwParamScope::cast(tsmePeekObject(globalScopeOf(db).id()));
    // The first flag asks for dependency order, the second for user-defined ones only. Without the
    // order, reading the file into an empty drawing would meet names not yet made.
    std::vector<TsDbObjectId> params;
    if (scope != nullptr)
        scope->listParams(params, 1, 1);
    std::string text = "/* " + TsFwAppl::getMessage(1267) + " */\n";
    for (const TsDbObjectId& id : params)
        if (const auto* p = TsFwParam::cast(tsmePeekObject(id)))
            text += p->name() + " = " + p->valueString() + " /* " + p->getComment() + " */\n";
    std::string why;
    if (!FileIoReplace::write(path, text, &why)) {
        print(1265, path.c_str());
        return 1000;
    }
    print(1266, path.c_str());
    return 0;
}

int readParameterFile(const std::string& path, TsDbDatabase* db)
{
    db = orCurrent(db);
    std::string why;
    // The size limit is applied before the file is opened, as the code below takes the whole
    // content into memory.
    if (FileIoCheck::check(path, kMaxFileBytes, &why) != FileIoCheck::kOk) {
        print(1281, path.c_str(), why.c_str());
        return 1000;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        print(1268, path.c_str());
        return 1000;
    }
    std::ostringstream all;
    all << in.rdbuf();
    const std::string data = all.str();
    const DbRef<TsFwParamScope> global = globalScopeOf(db);
    int rejected = 0;
    int number = 0;
    for (std::size_t start = 0; start < data.size();) {
        // A lead byte takes the byte after it, even a line break.
        std::size_t end = start;
        while (end < data.size() && data[end] != '\n')
            end += isLeadByte(static_cast<unsigned char>(data[end])) && end + 1 < data.size() ? 2 : 1;
        std::string line = data.substr(start, end - start);
        // On a last line without a break, end equals data.size(), so start passes it and the loop
        // ends.
        start = end + 1;
        ++number;
        // Taken off before the length test, so a line ending in CR LF may hold as many bytes as
        // one ending in LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > static_cast<std::size_t>(kMaxLineBytes)) {
            print(1280, number, kMaxLineBytes);
            ++rejected;
            continue;
        }
        bool stopped = false;
        if (!readLine(line, number, global, db, &stopped)) {
            if (stopped)
                return 1000;
            ++rejected;
        }
    }
    if (rejected > 0)
        print(1278, rejected);
    return 0;
}

} // namespace TsFwParamFile
