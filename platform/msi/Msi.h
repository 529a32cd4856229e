#pragma once
// Windows Installer stand-in: installer packages kept as SQLite files, products and their
// feature states kept in the registry stand-in, installer sessions with properties,
// feature states, actions and the active database with views and records.
#include <win/WinTypes.h>

typedef DWORD MSIHANDLE;
typedef int INSTALLSTATE;
typedef int INT;

#define INSTALLSTATE_UNKNOWN (-1)
#define INSTALLSTATE_ADVERTISED 1
#define INSTALLSTATE_ABSENT 2
#define INSTALLSTATE_LOCAL 3
#define INSTALLSTATE_SOURCE 4
#define INSTALLSTATE_DEFAULT 5
#define INSTALLLEVEL_DEFAULT 0
#define MSI_NULL_INTEGER (static_cast<int>(0x80000000u))

// Summary information property ids and types.
#define PID_TEMPLATE 7
#define PID_REVNUMBER 9
#define VT_EMPTY 0
#define VT_I4 3
#define VT_LPSTR 30

#define ERROR_FUNCTION_FAILED 1627L
#define ERROR_INSTALL_USEREXIT 1602L
#define ERROR_INSTALL_FAILURE 1603L
#define ERROR_UNKNOWN_PRODUCT 1605L
#define ERROR_UNKNOWN_FEATURE 1606L
#define ERROR_UNKNOWN_PROPERTY 1608L
#define ERROR_BAD_QUERY_SYNTAX 1615L
#define ERROR_INSTALL_PACKAGE_OPEN_FAILED 1619L
#define ERROR_INSTALL_PACKAGE_INVALID 1620L
#define ERROR_FUNCTION_NOT_CALLED 1626L
#define ERROR_PATCH_PACKAGE_INVALID 1636L
#define ERROR_PATCH_TARGET_NOT_FOUND 1642L

// Handles of every kind.
UINT MsiCloseHandle(MSIHANDLE handle);

// Summary information of a package file (no open database: db 0). Values are read once.
UINT MsiGetSummaryInformationW(MSIHANDLE db, LPCWSTR packagePath, UINT updateCount, MSIHANDLE* summary);
// Text values come in buffer (cch: capacity in, length out; ERROR_MORE_DATA with the
// length needed when too small); integer values in *intValue. fileTime is not supported.
UINT MsiSummaryInfoGetPropertyW(MSIHANDLE summary, UINT property, UINT* dataType, INT* intValue, void* fileTime,
                                LPWSTR buffer, LPDWORD cch);

// Products registered with the service.
INSTALLSTATE MsiQueryProductStateA(LPCSTR product);
INSTALLSTATE MsiQueryProductStateW(LPCWSTR product);
// "VersionString", "ProductName", "Language" and "Patches" (';'-separated patch codes).
UINT MsiGetProductInfoW(LPCWSTR product, LPCWSTR property, LPWSTR buffer, LPDWORD cch);
INSTALLSTATE MsiQueryFeatureStateA(LPCSTR product, LPCSTR feature);
// Installs the package's product: every feature local, or only those of ADDLOCAL=a,b.
UINT MsiInstallProductA(LPCSTR packagePath, LPCSTR commandLine);
// Registers the package's product as advertised (no feature local).
UINT MsiAdvertiseProductA(LPCSTR packagePath, LPCSTR scriptPath, LPCSTR transforms, WORD language);
// Only patching is supported: the command line must hold PATCH=<patch package>. The patch
// must list the product among its targets; its custom actions run in a session over it,
// then the new version, the patch code and the features of "ADDLOCAL" are recorded.
UINT MsiConfigureProductExW(LPCWSTR product, int installLevel, INSTALLSTATE installState, LPCWSTR commandLine);

// Sessions: MsiOpenPackageA opens one over a package (properties from its Property table,
// features from its Feature table with the registered product's installed states).
UINT MsiOpenPackageA(LPCSTR packagePath, MSIHANDLE* session);
UINT MsiGetPropertyA(MSIHANDLE session, LPCSTR name, LPSTR buffer, LPDWORD cch);
UINT MsiSetPropertyA(MSIHANDLE session, LPCSTR name, LPCSTR value);
// Only "ScheduleReboot" is supported; other actions answer ERROR_FUNCTION_NOT_CALLED.
UINT MsiDoActionA(MSIHANDLE session, LPCSTR action);
UINT MsiSetFeatureStateA(MSIHANDLE session, LPCSTR feature, INSTALLSTATE state);
UINT MsiGetFeatureStateA(MSIHANDLE session, LPCSTR feature, INSTALLSTATE* installed, INSTALLSTATE* action);
MSIHANDLE MsiGetActiveDatabase(MSIHANDLE session);
// Read-only single SELECT statements only.
UINT MsiDatabaseOpenViewA(MSIHANDLE database, LPCSTR query, MSIHANDLE* view);
UINT MsiViewExecute(MSIHANDLE view, MSIHANDLE parameters);
// ERROR_NO_MORE_ITEMS after the last row.
UINT MsiViewFetch(MSIHANDLE view, MSIHANDLE* record);
UINT MsiRecordGetStringA(MSIHANDLE record, UINT field, LPSTR buffer, LPDWORD cch);
// MSI_NULL_INTEGER for a null, text or out-of-range field.
int MsiRecordGetInteger(MSIHANDLE record, UINT field);

// Stand-in extras.
// Runs the export entry of the custom-action library (a path, or a name found as
// lib<name>.so on the module search path of the Windows stand-in) with the session handle.
UINT msiRunCustomAction(MSIHANDLE session, LPCSTR library, LPCSTR entry);
// Whether the session ran "ScheduleReboot".
BOOL msiRebootScheduled(MSIHANDLE session);
// Upper limit of a package file's size.
constexpr unsigned long long kMsiMaxPackageBytes = 1ull << 30;
// Upper limits of one query over a package (a view or a table read): the rows it gives
// and the time spent working on it. A package is outside input, and a view in it may be
// recursive without end; beyond a limit the fetch fails with ERROR_FUNCTION_FAILED and
// the reason is written to standard error.
constexpr unsigned long kMsiMaxQueryRows = 100000;
constexpr unsigned kMsiMaxQuerySeconds = 5;
