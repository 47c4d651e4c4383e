#pragma once

// The program allocates and frees large blocks all the time: a card's two
// photos (5 MB each decoded), the lines of a list, the blocks of a scan. The C
// library hands such blocks back to the system as soon as they are freed and
// asks for them again at the next use, and touching a fresh block costs a page
// fault per 4 KiB. Called first thing in main, before any thread starts:
// freed memory up to a bound is kept for reuse instead.
namespace MemoryReuse {
void keepFreedMemory();
}
