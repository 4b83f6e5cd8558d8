// The renderer's growable byte store: a chain of fixed blocks, so that a whole
// card's panel data never needs one large allocation.
#pragma once
#include "win/types.h"

namespace t65::render {

constexpr DWORD kStreamBlockPayload = 65532;
constexpr int kStreamNameMax = 259;

struct StreamBlock {
  StreamBlock* next;
  BYTE payload[kStreamBlockPayload];
};

struct ChunkedStream {
  DWORD size;      // bytes in the stream
  DWORD position;  // read/write position
  StreamBlock* first;
  StreamBlock* current;
  DWORD capacity;  // payload bytes of every block
  DWORD usable;    // bytes of the current block that hold data
  DWORD offset;    // position inside the current block
  BYTE* cursor;    // &current->payload[offset]
  LONG creator;
  WCHAR name[kStreamNameMax + 1];
};

// Builds an empty stream with its first block in `target` (cbTarget bytes).
// A name over 259 units fails with ERROR_BUFFER_OVERFLOW; a target smaller
// than the object with ERROR_INSUFFICIENT_BUFFER and *pcbNeeded set.
BOOL ChunkedStreamCreate(void* target, DWORD cbTarget, LPCWSTR name, LONG creator, DWORD* pcbNeeded);
// Copies cb bytes at the position, linking new blocks as needed; returns the
// number of bytes stored (less than cb only when memory ran out).
DWORD ChunkedStreamAppend(ChunkedStream* s, const void* bytes, DWORD cb);
void ChunkedStreamRewind(ChunkedStream* s);
// The next contiguous run from the position (inside one block); FALSE at the end.
BOOL ChunkedStreamReadNext(ChunkedStream* s, const BYTE** run, DWORD* cb);
inline DWORD ChunkedStreamLength(const ChunkedStream* s) { return s->size; }
// Keeps the first block, frees the rest, empties the stream.
void ChunkedStreamReset(ChunkedStream* s);
void ChunkedStreamFree(ChunkedStream* s);

}  // namespace t65::render
