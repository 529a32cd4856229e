#pragma once
// Message lookup of the module: texts by (message module, message number) from the
// compiled message file "fw.xmx", with the caller's default text standing in when
// the file is not available or has no such message.
//
// Texts returned here are owned by the reader and stay valid until their block is
// dropped (memory budget) or the file is closed: use them at once or copy them.
// Host command thread only; the reader's state is process-wide.

// Receives each error text of the reader, formatted "XMFLIB :%2d <text>\n".
using MessageErrorCallback = void (*)(const char* text);

// Start-up step: finds "fw.xmx" on the host's support paths and hands it to the
// reader. Answers 5100, or -5001 when the file cannot be found (the load then ends).
// A file that is found but rejected still answers 5100: lookups fall back to defaults.
int loadMessageFile();

// True once loadMessageFile handed the file to the reader in this process (until
// closeMessageFile).
bool messageFileOpen();

// Opens and validates a compiled message file. Answers 0, or -1 after reporting the
// error through onError (which is also kept for the errors of later lookups).
int openMessageFile(const char* path, MessageErrorCallback onError);

// The text of a message: 8-bit text, or 16-bit units for a record of the wide type.
// Number 0 answers nullptr, number -1 and every error the empty text. lengthOut,
// when given, receives the text's length (bytes, or units for wide text).
const char* getMessageText(int module, int number, int* lengthOut = nullptr);

// Frees every loaded block and the tables and closes the file; no-op when the
// reader is not initialised.
void closeMessageFile();

// The text of (module, number) when the reader is initialised, both numbers are
// non-negative and the file has that message; otherwise defaultText (and then
// lengthOut is left untouched).
const char* messageOrDefault(const char* defaultText, int module, int number, int* lengthOut = nullptr);
