// tsrn: the headless host. Loads modules, opens a drawing (or a new one), runs a script
// of commands and answers as a person would type them, and prints the command line.
//
//   tsrn [--module FILE]... [--support DIR]... [--script FILE | -] [DRAWING]
//
// Exit status: 0 when the script ran to its end (or QUIT); 1 when a command failed, a
// prompt had no answer, an answer could not be read or a file could not be read; 2 for
// a bad command line.
#include <gkrbridge/gkrbridge.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdFindFile.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnHost.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnModules.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnScript.h>
#include <tsrn/TsUtil.h>
#include <win/WinRes.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int usage(const char* why)
{
    std::cerr << "tsrn: " << why << "\n"
              << "usage: tsrn [--module FILE]... [--support DIR]... [--script FILE | -] [DRAWING]\n";
    return 2;
}

std::string programDir()
{
    char buf[4096];
    if (GetModuleFileNameA(nullptr, buf, sizeof buf) == 0)
        return ".";
    return fs::path(buf).parent_path().string();
}

// Reports an error on the command line and on standard error.
void error(const std::string& message)
{
    TsRnOutput::instance().write("*** " + message + "\n");
    std::cerr << "tsrn: " << message << "\n";
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> modules, supports;
    std::string script, drawing;
    bool haveScript = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--module" || a == "--support" || a == "--script") {
            if (i + 1 >= argc)
                return usage((a + " needs a value").c_str());
            const std::string v = argv[++i];
            if (a == "--module")
                modules.push_back(v);
            else if (a == "--support")
                supports.push_back(v);
            else {
                if (haveScript)
                    return usage("only one --script");
                script = v;
                haveScript = true;
            }
        } else if (a == "--help" || a == "-h") {
            usage("help");
            return 0;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return usage(("unknown option " + a).c_str());
        } else if (a == "-") {
            if (haveScript)
                return usage("only one --script");
            script = "-";
            haveScript = true;
        } else {
            if (!drawing.empty())
                return usage("only one drawing");
            drawing = a;
        }
    }

    TsRnOutput::instance().setEcho(true);
    // The program carries the solid modeller, as a CAD host does; the host library does not.
    gkrbridge_install_host_hooks();
    tsrnInitialize();
    for (const auto& s : supports)
        tsrnAddSupportPath(fs::absolute(s).string());
    // Modules and the support files (message file, resource libraries) sit beside the
    // program.
    const std::string bin = programDir();
    tsrnAddSupportPath(bin);
    for (const auto& s : supports)
        winAddModuleSearchPath(fs::absolute(s).c_str());
    winAddModuleSearchPath(bin.c_str());

    // The script is read whole before anything runs: a script that cannot be read
    // changes nothing.
    std::string text;
    if (haveScript) {
        std::stringstream ss;
        if (script == "-") {
            ss << std::cin.rdbuf();
        } else {
            std::ifstream in(script);
            if (!in) {
                error("cannot read script " + script);
                return 1;
            }
            ss << in.rdbuf();
        }
        text = ss.str();
        std::string why;
        if (!TsRnInput::instance().loadScript(text, &why)) {
            error("script " + script + ": " + why);
            return 1;
        }
    }

    // The modules load before the drawing is read, so that the objects of their classes
    // come back as themselves rather than as proxies; they learn of the drawing as it opens.
    for (const auto& m : modules) {
        std::string why;
        if (TsRnModules::instance().load(m, &why) == nullptr) {
            error(why);
            TsRnModules::instance().unloadAll();
            return 1;
        }
    }
    int status = 0;
    if (!drawing.empty()) {
        std::string why;
        if (TsApDocManager::instance().openDocument(drawing, &why) == nullptr) {
            error(why);
            TsRnModules::instance().unloadAll();
            return 1;
        }
    } else {
        TsApDocManager::instance().newDocument();
    }
    // Expressions the modules queued while loading.
    std::string qmsg;
    if (status == 0 && !TsRnScript::runQueued(&qmsg)) {
        error("queued expression failed: " + qmsg);
        status = 1;
    }

    TsRnInput& in = TsRnInput::instance();
    TsRnInputItem item;
    while (status == 0 && !tsrnQuitRequested() && in.next(item)) {
        switch (item.kind) {
        case TsRnInputItem::kDirective: {
            std::string why;
            if (!in.runDirective(item.text, &why)) {
                error("line " + std::to_string(item.line) + ": " + why);
                status = 1;
            }
            break;
        }
        case TsRnInputItem::kExpression: {
            TsRnOutput::instance().prompt("Command: " + item.text + "\n");
            TsRnScript::Result r = TsRnScript::evaluate(item.text);
            if (r.status != TSRT_NORM) {
                error("line " + std::to_string(item.line) + ": " + r.message);
                status = 1;
            } else {
                const std::string v = TsRnScript::toText(r.value);
                if (!v.empty())
                    TsRnOutput::instance().write(v + "\n");
            }
            tsutRelRb(r.value);
            std::string q;
            if (status == 0 && !TsRnScript::runQueued(&q)) {
                error("queued expression failed: " + q);
                status = 1;
            }
            break;
        }
        case TsRnInputItem::kAnswer: {
            if (item.text.empty())
                break;   // Enter at the command prompt does nothing here
            TsRnOutput::instance().prompt("Command: " + item.text + "\n");
            std::string why;
            const bool expectFailure = in.takeExpectFailure();
            const TsRnCommandRunner::Outcome o = TsRnCommandRunner::run(item.text, &why);
            const bool failed = o == TsRnCommandRunner::kUnknown || o == TsRnCommandRunner::kFailed ||
                                o == TsRnCommandRunner::kRejected;
            if (failed && expectFailure) {
                TsRnOutput::instance().write("Failed as expected: " + (why.empty() ? item.text : why) + "\n");
            } else if (failed) {
                error("line " + std::to_string(item.line) + ": " + (why.empty() ? item.text + " failed" : why));
                status = 1;
            } else if (expectFailure) {
                error("line " + std::to_string(item.line) + ": " + item.text + " was meant to fail");
                status = 1;
            }
            break;
        }
        }
    }

    // Dialog lines no dialog took are named, so that a script sees them unused.
    for (const std::string& line : in.dialogLines())
        TsRnOutput::instance().write("*** warning: dialog line not used: @dialog " + line + "\n");

    // Close the drawings (the modules are told), then unload the modules.
    TsApDocManager::instance().closeAll();
    TsRnModules::instance().unloadAll();
    return status;
}
