/*
 * Turns a status code into its enumerator's name through one switch whose cases are generated by a
 * macro.
 */
#include <tsdb/TsrnErrorStatus.h>

namespace Tsrn {

const char* errorStatusText(ErrorStatus status)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a status that is in the enum but not listed here.
    switch (status) {
// #name makes a string of the argument: TSRN_CASE(eOk) becomes case eOk: return "eOk"; so text and
// enumerator cannot drift apart. The literals live as long as the program, and callers must not
// free them.
#define TSRN_CASE(name) \
    case name:          \
        return #name;
        TSRN_CASE(eOk) TSRN_CASE(eNotImplemented) TSRN_CASE(eNotApplicable) TSRN_CASE(eInvalidInput)
        TSRN_CASE(eAmbiguousInput) TSRN_CASE(eAmbiguousOutput) TSRN_CASE(eOutOfMemory)
        TSRN_CASE(eBufferTooSmall) TSRN_CASE(eInvalidOpenState) TSRN_CASE(eEntityInInactiveLayout)
        TSRN_CASE(eHandleExists) TSRN_CASE(eNullHandle) TSRN_CASE(eBrokenHandle) TSRN_CASE(eNullObjectId)
        TSRN_CASE(eInvalidIndex) TSRN_CASE(eDuplicateKey) TSRN_CASE(eKeyNotFound) TSRN_CASE(eInvalidKey)
        TSRN_CASE(eIsReading) TSRN_CASE(eIsWriting) TSRN_CASE(eNotThatKindOfClassForWrite)
        TSRN_CASE(eWrongDatabase) TSRN_CASE(eNoDatabase) TSRN_CASE(eNotInDatabase) TSRN_CASE(eAlreadyInDb)
        TSRN_CASE(eNullObjectPointer) TSRN_CASE(eNotAnXref) TSRN_CASE(eInvalidOwnerObject)
        TSRN_CASE(eNotInList) TSRN_CASE(eWasErased) TSRN_CASE(eWasNotErased) TSRN_CASE(eWasOpenForWrite)
        TSRN_CASE(eWasOpenForRead) TSRN_CASE(eWasOpenForNotify) TSRN_CASE(eNotThatKindOfClass)
        TSRN_CASE(eNotOpenForWrite) TSRN_CASE(eNotOpenForRead) TSRN_CASE(eAtMaxReaders)
        TSRN_CASE(eWasNotOpen) TSRN_CASE(eSelfReference) TSRN_CASE(eCannotNestUndo)
        TSRN_CASE(eNothingToUndo) TSRN_CASE(eNothingToRedo) TSRN_CASE(eNoActiveTransactions)
        TSRN_CASE(eFileNotFound) TSRN_CASE(eFileAccessErr) TSRN_CASE(eFileWriteErr) TSRN_CASE(eBadDwgFile)
        TSRN_CASE(eDwgObjectCorrupt) TSRN_CASE(eUnknownClass) TSRN_CASE(eDanglingReference)
        TSRN_CASE(eEndOfFile) TSRN_CASE(eFileExists) TSRN_CASE(eFilerError) TSRN_CASE(eDuplicateRecordName)
        TSRN_CASE(eInvalidSymbolTableName) TSRN_CASE(eIllegalReplacement) TSRN_CASE(eVetoed)
        TSRN_CASE(eInvalidData) TSRN_CASE(eMakeMeProxy) TSRN_CASE(eInvalidExtents) TSRN_CASE(eNotSupported)
#undef TSRN_CASE
    }
    // Reached for a value with no case above, such as an out-of-range integer cast to ErrorStatus,
    // so the result is never null.
    return "eUnknownStatus";
}

} // namespace Tsrn
