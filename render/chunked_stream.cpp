/*
 * Implements the block-chained byte stream. ChunkedStreamCreate sets up the object in caller
 * memory with one zeroed block. Append writes at the position and links a new block as each one
 * fills; Rewind returns to the start, and ReadNext hands out runs that never cross a block
 * boundary. Seek keeps current, offset and cursor in step, and size is the highest position ever
 * written. Free releases the whole chain and zeroes the object, so later calls see no current
 * block.
 */
#include "render/chunked_stream.h"

#include <algorithm>
#include <cstring>

#include "render/memory.h"

namespace t65::render {

namespace {

StreamBlock* NewBlock() { return static_cast<StreamBlock*>(AllocZeroed(sizeof(StreamBlock))); }

void FreeChain(StreamBlock* b) {
  while (b) {
    StreamBlock* next = b->next;
    FreeBlock(b);
    b = next;
  }
}

void Seek(ChunkedStream* s, StreamBlock* block, DWORD offset) {
  s->current = block;
  s->offset = offset;
  s->cursor = block ? block->payload + offset : nullptr;
}

// The bytes of `block` that hold data, given where the stream ends.
DWORD UsableIn(const ChunkedStream* s, DWORD blockStart) {
  // With size 70000 and capacity 65532, the first block holds 65532 bytes, the one starting at
  // 65532 holds 4468, and a block starting past the end holds 0.
  return s->size > blockStart ? std::min(s->capacity, s->size - blockStart) : 0;
}

// Moves to the block after a full current one, allocating it when needed.
bool StepToNextBlock(ChunkedStream* s, bool allocate) {
  // Called only when the current block is full, so position sits at the next block's start.
  StreamBlock* next = s->current->next;
  if (!next) {
    // Reads pass false and so never grow the chain.
    if (!allocate || !(next = NewBlock())) return false;
    s->current->next = next;
  }
  Seek(s, next, 0);
  s->usable = UsableIn(s, s->position);
  return true;
}

}  // namespace

BOOL ChunkedStreamCreate(void* target, DWORD cbTarget, LPCWSTR name, LONG creator, DWORD* pcbNeeded) {
  int length = 0;
  if (name)
    while (name[length]) ++length;
  if (length > kStreamNameMax) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  if (pcbNeeded) *pcbNeeded = sizeof(ChunkedStream);
  // *pcbNeeded is set before the size check, so a first call with no target learns the size.
  if (!target || cbTarget < sizeof(ChunkedStream)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  StreamBlock* first = NewBlock();
  if (!first) {
    SetLastError(ERROR_OUTOFMEMORY);
    return FALSE;
  }
  auto* s = static_cast<ChunkedStream*>(target);
  std::memset(s, 0, sizeof *s);
  s->first = first;
  s->capacity = kStreamBlockPayload;
  s->creator = creator;
  // The target was zeroed and the name has at most 259 units, so the copied name is always
  // terminated.
  if (length) std::memcpy(s->name, name, length * sizeof(WCHAR));
  Seek(s, first, 0);
  return TRUE;
}

DWORD ChunkedStreamAppend(ChunkedStream* s, const void* bytes, DWORD cb) {
  if (!s->current) {
    SetLastError(ERROR_INVALID_DATA);
    return 0;
  }
  const BYTE* from = static_cast<const BYTE*>(bytes);
  DWORD stored = 0;
  while (stored < cb) {
    // With offset 65530 and 10 bytes to store, 2 go into this block and a new block takes the
    // other 8.
    if (s->offset == s->capacity && !StepToNextBlock(s, true)) {
      SetLastError(ERROR_OUTOFMEMORY);
      break;
    }
    DWORD n = std::min(cb - stored, s->capacity - s->offset);
    std::memcpy(s->cursor, from + stored, n);
    stored += n;
    s->position += n;
    Seek(s, s->current, s->offset + n);
    // Writing behind the end overwrites data and leaves size unchanged.
    s->size = std::max(s->size, s->position);
    s->usable = std::max(s->usable, s->offset);
  }
  return stored;
}

void ChunkedStreamRewind(ChunkedStream* s) {
  s->position = 0;
  Seek(s, s->first, 0);
  s->usable = UsableIn(s, 0);
}

BOOL ChunkedStreamReadNext(ChunkedStream* s, const BYTE** run, DWORD* cb) {
  if (!s->current || s->position >= s->size) return FALSE;
  // At a block end, reading moves to the existing next block and stops if there is none.
  if (s->offset == s->capacity && !StepToNextBlock(s, false)) return FALSE;
  DWORD n = std::min(s->capacity - s->offset, s->size - s->position);
  *run = s->cursor;
  *cb = n;
  s->position += n;
  Seek(s, s->current, s->offset + n);
  return TRUE;
}

void ChunkedStreamReset(ChunkedStream* s) {
  if (s->first) {
    // The first block's bytes are kept as they were; with size 0 they are never read.
    FreeChain(s->first->next);
    s->first->next = nullptr;
  }
  s->size = 0;
  s->position = 0;
  s->usable = 0;
  Seek(s, s->first, 0);
}

void ChunkedStreamFree(ChunkedStream* s) {
  FreeChain(s->first);
  std::memset(s, 0, sizeof *s);
}

}  // namespace t65::render
