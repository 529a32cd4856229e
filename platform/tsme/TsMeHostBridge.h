#pragma once
// The engine's reactors on the host: document events go to the modules'
// document-manager reactors and drop the per-document information of a
// closing document; every host command runs inside an engine transaction of
// the current document's database. Installed once, when the first service or
// information factory is registered, for the rest of the process.
class TsMeDocManagerReactor;

namespace TsMeHostBridge {
void install();
// Sends documentCreated for every open document to the reactor.
void announceOpenDocuments(TsMeDocManagerReactor* reactor);
} // namespace TsMeHostBridge
