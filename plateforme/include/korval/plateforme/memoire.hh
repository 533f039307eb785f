// How the process's allocator treats large, short-lived blocks. The host parses every
// publication (a few megabytes of text, a tree several times that size) while the previous one
// is still held; with glibc's defaults the text's buffers and the parser's were fresh mappings
// each time, handed back on release and faulted in again page by page at the next publication,
// which then took about twice its usual time.
#pragma once

namespace korval::plateforme {

// Called first thing in main, before the large blocks: later calls do not move the blocks
// already mapped. Freed memory stays in the process for the next large parse, so the resident
// size stays near its high-water mark, which a running host reaches at its first publications.
void garderMemoireLiberee();

} // namespace korval::plateforme
