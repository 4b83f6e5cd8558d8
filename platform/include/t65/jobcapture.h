// The spooler's document calls (StartDocPrinterW, StartPagePrinter,
// WritePrinter, EndPagePrinter, EndDocPrinter, AbortPrinter) kept in this
// process: what a driver writes is held in memory for the caller to take.
// It stands in for spooler jobs while the spooler service keeps none.
#pragma once
#include <string>
#include <vector>

#include "win/types.h"

namespace t65::jobcapture {

// Forgets the bytes and calls kept so far and any injected failure; an open
// document stays open.
void Reset();
// The bytes written since Reset, in order, over every job.
std::vector<BYTE> Bytes();
// The calls since Reset, in order: "StartDocPrinter", "WritePrinter", ...
// plus whatever Note added.
std::vector<std::string> Calls();
// Adds an entry to Calls (a test driver records its callbacks here, so one
// list shows the engine's and the driver's order together).
void Note(const std::string& call);
// Makes every WritePrinter from now on fail with this error (0: succeed).
void FailWrites(DWORD error);

}  // namespace t65::jobcapture
