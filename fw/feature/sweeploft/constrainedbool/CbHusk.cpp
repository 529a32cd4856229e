/*
 * Supplies the error numbers, message texts, trace output and options of the constrained boolean.
 * The message module is registered with the kernel once, on demand, and cb_husk_errmod stays null
 * until then; the functions that need an error number or text register it first. When the kernel
 * later asks for a text, kernelText turns the number into an entry and reads the message file.
 */
#include "feature/sweeploft/constrainedbool/CbHusk.h"

#include "app/msgfile/MessageFile.h"

#include <gkr/message_module.h>
#include <gkr/options.h>

#include <cstring>

CbMessageModule* cb_husk_errmod = nullptr;
CbDebugModule cb_husk_module_header;

namespace {
// Indexed by CbHuskMessage, so the order here must match the enum's values.
const char* const kIdentifiers[CbMessageModule::kCount] = {
    "FEATURE_MUST_CROSS_TERMINATION_FACE",
    "FEATURE_NO_EFFECT",
    "INVALID_BOOLEAN",
    "INVALID_INTERSECTION_LOOPS",
    "NUMBER_START_INTS_CHANGED",
    "SAME_INTERSECTION_WIRE_FROM_TO",
    "TERMINATION_FACE_COINCIDENT_WITH_FEATURE",
    "TERM_ON_FACE_COVERING_HOLE",
};
constexpr int kMessageModule = 206;

option_header gMerge("merge", 1);
option_header gTrimFaces("trim#_faces", 1);
} // namespace

int CbMessageModule::entryOf(err_mess_type e) const
{
    // 206003 gives entry 3; 206008 lies past the eight entries and gives -1.
    const int i = e - kBase;
    return i >= 0 && i < kCount ? i : -1;
}

const char* CbMessageModule::identifier(int i) const { return i >= 0 && i < kCount ? kIdentifiers[i] : ""; }

std::string CbMessageModule::text(int i) const
{
    if (i < 0 || i >= kCount)
        return {};
    // The default is empty so that a missing text can be told apart and replaced by the identifier
    // below.
    const char* t = messageOrDefault("", kMessageModule, i + 1, nullptr);
    std::string s = t != nullptr ? t : "";
    while (!s.empty() && (s.front() == '\n'))
        s.erase(s.begin());
    return s.empty() ? kIdentifiers[i] : s;
}

namespace {
// The kernel asks for a text by number; it is looked up in the message file
// each time (a file opened later is seen) and kept until the next ask.
const char* kernelText(err_mess_type e)
{
    // One slot per message, because the kernel receives a bare pointer: asking for another message
    // leaves this text in place.
    static std::string texts[CbMessageModule::kCount];
    const int i = cb_husk_errmod != nullptr ? cb_husk_errmod->entryOf(e) : -1;
    if (i < 0)
        return nullptr;
    texts[i] = cb_husk_errmod->text(i);
    return texts[i].c_str();
}
} // namespace

int registerConstrainedBooleanMessages()
{
    // Static, since the global pointer refers to it after this function returns.
    static CbMessageModule module;
    if (cb_husk_errmod == nullptr) {
        cb_husk_errmod = &module;
        register_message_module(module.message_code(0), module.message_code(CbMessageModule::kCount - 1),
                                &kernelText);
    }
    return 1;
}

int initConstrainedBooleanModule() { return registerConstrainedBooleanMessages(); }

err_mess_type cbHuskError(CbHuskMessage m)
{
    if (cb_husk_errmod == nullptr)
        registerConstrainedBooleanMessages();
    return cb_husk_errmod->message_code(m);
}

std::string cbHuskErrorText(const outcome& o)
{
    if (o.ok())
        return {};
    registerConstrainedBooleanMessages();
    return find_err_mess(o.error_number());
}

void cbTrace(int level, const char* line)
{
    // The default level 0 lets no line of level 10 or 30 through; level 10 admits the first kind
    // but not the second.
    if (cb_husk_module_header.level >= level && cb_husk_module_header.file != nullptr) {
        std::fputs(line, cb_husk_module_header.file);
        std::fflush(cb_husk_module_header.file);
    }
}

option_header* cbOption(const char* name)
{
    if (name == nullptr)
        return nullptr;
    if (std::strcmp(name, gMerge.name()) == 0)
        return &gMerge;
    if (std::strcmp(name, gTrimFaces.name()) == 0)
        return &gTrimFaces;
    return nullptr;
}
