/*
 * Holds callbacks in two process-wide queues and runs them when the host reports the end of a
 * command or of a deep clone. Queuing a callback first attaches the reactor, which counts command
 * depth and drains the queues. The pending counts and the run functions work on the same two
 * queues.
 */
#include "TsMeQueues.h"

#include <tsdb/TsDbObject.h>
#include <tsrn/TsEditorReactor.h>
#include <tsrn/TsRnCommandRunner.h>

#include <vector>

namespace {

std::vector<std::function<void()>>& commandQueue()
{
    static std::vector<std::function<void()>> q;
    return q;
}

std::vector<std::function<void()>>& cloneQueue()
{
    static std::vector<std::function<void()>> q;
    return q;
}

int runQueue(std::vector<std::function<void()>>& q)
{
    std::vector<std::function<void()>> now;
    // The swap empties the queue before anything runs, so a callback that queues more work cannot
    // grow the vector being walked.
    now.swap(q);
    for (auto& f : now)
        if (f)
            f();
    return static_cast<int>(now.size());
}

int gCommandDepth = 0;

// The end of the outermost command, however it ends. A rejected command never
// started, so it changes nothing.
void commandGone()
{
    // The reactor may be attached in the middle of a command whose start it did not see. The depth
    // is then 0 at that command's end and must not go negative, yet the queue still runs.
    if (gCommandDepth > 0)
        --gCommandDepth;
    // With one command nested in another, the inner end takes the depth from 2 to 1 and runs
    // nothing; the outer end reaches 0 and drains the queue.
    if (gCommandDepth == 0)
        tsmeRunEndOfCommandQueue();
}

// Ends of commands and of deep clones.
class QueueReactor : public TsEditorReactor {
public:
    void commandWillStart(const char*) override { ++gCommandDepth; }
    void commandEnded(const char*) override { commandGone(); }
    void commandCancelled(const char*) override { commandGone(); }
    void commandFailed(const char*) override { commandGone(); }
    void endDeepClone(TsDbIdMapping&) override { tsmeRunEndOfDeepCloneQueue(); }
    // An aborted clone drains the queue too, otherwise its callbacks would run at the end of some
    // later clone.
    void abortDeepClone(TsDbIdMapping&) override { tsmeRunEndOfDeepCloneQueue(); }
};

} // namespace

void processAtEndOfCommand(std::function<void()> callback)
{
    tsmeWatchHostEditor();
    commandQueue().push_back(std::move(callback));
}

void processAtEndOfDeepClone(std::function<void()> callback)
{
    tsmeWatchHostEditor();
    cloneQueue().push_back(std::move(callback));
}

int TsMeInternalEditorReactor::commandDepth() { return gCommandDepth; }

bool TsMeInternalEditorReactor::isOOPScommand() { return TsRnCommandRunner::current() == "OOPS"; }

void TsMeInternalEditorReactor::keepObjectErased(const TsDbObjectId& id)
{
    if (id.isNull())
        return;
    // The id is captured by value because the callback runs after this call has returned, when the
    // caller's reference may be gone.
    processAtEndOfCommand([id]() {
        TsDbObject* obj = nullptr;
        if (tsdbOpenObject(obj, id, TsDb::kForWrite, true) != Tsrn::eOk)
            return;
        if (!obj->isErased())
            obj->erase(true);
        obj->close();
    });
}

int tsmeRunEndOfCommandQueue() { return runQueue(commandQueue()); }
int tsmeRunEndOfDeepCloneQueue() { return runQueue(cloneQueue()); }
int tsmePendingEndOfCommand() { return static_cast<int>(commandQueue().size()); }
int tsmePendingEndOfDeepClone() { return static_cast<int>(cloneQueue().size()); }

void tsmeWatchHostEditor()
{
    static QueueReactor* reactor = nullptr;
    if (reactor)
        return;
    reactor = new QueueReactor; // attached for the life of the process
    tsedEditor()->addReactor(reactor);
}
