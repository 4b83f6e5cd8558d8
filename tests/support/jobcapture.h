// A test double of the spooler: a test program's print jobs kept in memory
// instead of the spooler's queue, and writes that fail on demand.
//
// The library defines the spooler client's document calls (StartDocPrinterW,
// StartPagePrinter, WritePrinter, EndPagePrinter, EndDocPrinter,
// AbortPrinter). Linked into an executable built with ENABLE_EXPORTS, its
// definitions come first for the whole process, drivers included. While
// capture is off every call goes on to the spooler client's own function;
// while it is on, documents, pages and bytes stay here.
#pragma once
#include <string>
#include <vector>

#include "win/types.h"

namespace t65::test::jobcapture {

// Turns capture on; false when this library's calls are not the ones the
// process uses (the executable does not export them).
bool Start();
void Stop();

// Forgets the bytes and calls kept so far and any injected failure; an open
// document stays open.
void Reset();
// The bytes written while capturing, since Reset, in order.
std::vector<BYTE> Bytes();
// The captured calls since Reset, in order: "StartDocPrinter",
// "WritePrinter", ... plus whatever Note added.
std::vector<std::string> Calls();
// Adds an entry to Calls (a test driver records its callbacks here, so one
// list shows the engine's and the driver's order together).
void Note(const std::string& call);
// Makes every captured WritePrinter from now on fail with this error (0: succeed).
void FailWrites(DWORD error);

}  // namespace t65::test::jobcapture
