#pragma once
#include <string>
#include <vector>

class TsImService;
class TsMeEditorReactor;
class TsMeDocManagerReactor;
class TsMeAuditInfo;

// Services of the product's modules, registered by name with the engine library.
class TsMeServiceRegistry {
public:
    using ServiceFn = void (*)(TsImService*);
    using AuditFn = void (*)(TsImService*, TsMeAuditInfo*);
    using QueryFn = int (*)(int);

    struct Entry {
        std::string name;
        TsImService* service = nullptr;
        int type = 0;
        std::string appName;
        std::string version;
        TsMeEditorReactor* editorReactor = nullptr;
        TsMeDocManagerReactor* docManagerReactor = nullptr;
        ServiceFn init = nullptr;
        ServiceFn clear = nullptr;
        AuditFn audit = nullptr;
        QueryFn query = nullptr;
        std::vector<int> dependencies; // sibling module numbers
    };

    // Registers (or replaces) the service under `name`. False for a null
    // service or an empty name.
    static bool registerService(const char* name, TsImService* service, int type, const char* appName,
                                const char* version, TsMeEditorReactor* editorReactor,
                                TsMeDocManagerReactor* docManagerReactor, ServiceFn init, ServiceFn clear,
                                AuditFn audit, QueryFn query);
    // Records that the service depends on sibling module `moduleId`.
    static bool registerDependency(TsImService* service, int moduleId);
    static bool removeService(TsImService* service);

    static TsImService* service(const char* name);
    static const Entry* entry(const char* name);
    static const Entry* entry(const TsImService* service);
    static TsMeEditorReactor* editorReactor(const TsImService* service);
    static TsMeDocManagerReactor* docManagerReactor(const TsImService* service);
    static std::vector<std::string> serviceNames();

    // The engine's own entry "TsMeServices" in the host's service dictionary,
    // present while the engine's service module is loaded.
    static void publishEngineServiceEntry(bool present);
    static bool engineServiceEntryPublished();
};
