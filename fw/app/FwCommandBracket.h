#pragma once
// The frame of a modeller command on the current drawing. A command runs only
// when a drawing with modeller data is open and its application object lets it
// run (TsFwAppl::beginCommand); otherwise the user is told why and nothing
// changes. A command that began ends once: end() when it ran to its end or was
// cancelled, abort() when it failed (its changes are undone).
namespace FwCommandBracket {

// True when a drawing is open and has an application object; otherwise says
// which is missing on the command line and answers false.
bool haveModel();
// haveModel() and the application object's permission for the command (null:
// the command running now). False when the command may not run.
bool begin(const char* cmdName = nullptr);
// The ends of a command that began. abort() with refused false: the user chose to
// take the command back (an answer No), which is no refusal.
void end();
void abort(bool refused = true);
// Whether the command that tried to begin last could not begin or was refused
// (abort()): a front end that calls a whole command learns from it that the
// command was refused.
bool lastRefused();

} // namespace FwCommandBracket
