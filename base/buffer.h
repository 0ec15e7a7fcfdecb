// Scratch-buffer pools: the device code's short-lived text and record buffers.
//
// Three fixed pools (20 slots of 64 bytes, 10 of 256, 10 of 8192) live for the whole process. Every slot has
// a guard word in front of it and remembers the tag of its owner, so overruns and leaks can be reported with
// the culprit's tag. Usage:
//
//     char* text = AllocBuffer(117, 256);   // zero-filled, at least 256 bytes
//     ...
//     FreeBuffer(&text);                    // back to its pool; text is now NULL
//
// Call InitBufferPools() once at start-up, before anything allocates. A request that fits no free slot (all
// slots busy, or more than 8192 bytes) is reported with the tags of the busy slots and then served from the
// heap, so callers never get NULL; FreeBuffer, BufferSize and ReallocBuffer recognise such blocks too.
// The pools are meant for the main thread, but every function here is safe to call from any thread.
#pragma once

#include <cstdint>

constexpr uint32_t BUF_GUARD = 0xABCD;
constexpr int BUF64_SLOTS = 20;
constexpr int BUF256_SLOTS = 10;
constexpr int BUF8K_SLOTS = 10;

// Writes every guard word and marks every slot free.
void InitBufferPools();

// A zero-filled buffer of at least size bytes; tag names the caller in reports (low 8 bits are kept).
char* AllocBuffer(int tag, int size);

// Returns *bptr to its pool and sets *bptr to NULL. 1 on success, 0 for a NULL pointer. A double free or a
// foreign pointer is reported, and *bptr is cleared all the same.
int FreeBuffer(char** bptr);

// FreeBuffer for a pointer that may be NULL: a NULL pointer is left as it is, without a report.
void FreeBufferIfSet(char** bptr);

// 8192, 256 or 64 for a pointer anywhere inside a slot of that pool; for a pointer inside a heap block handed
// out after exhaustion, that block's size; 0 for anything else.
int BufferSize(const void* p);

// Keeps *bptr when its slot holds size bytes; otherwise frees it and returns AllocBuffer(tag, size). The old
// contents are not copied; the caller stores the result back.
char* ReallocBuffer(char** bptr, int size, int tag);

// 1 when at least one 8 KB slot is free.
int bBuf8kFree();

// Reports and repairs every damaged guard word.
void CheckBufferGuards();
