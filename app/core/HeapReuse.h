#pragma once

namespace fennick {

// Keeps memory the allocator got back from a composition for the next one,
// in a process that composes again and again (the program's preview, a
// batch, the benchmarks). Call once, early in main.
//
// Left alone, glibc gives the top of the heap back to the system whenever
// more than 128 KiB of it is free, and serves blocks over 128 KiB with a
// mapping of their own: each composition of a 50-row document then faulted
// its pages in afresh: fourteen page faults, a tenth of what an edit cost.
// At most a few MiB stay held that way. Does nothing where the C library is
// not glibc.
void reuseFreedHeap();

} // namespace fennick
