// Qt's pool starts a thread only as work comes, and where it cannot start
// one (the address space used up under `ulimit -v`, say) it hands the work
// to a thread that never runs: a picture converted on the window's thread,
// which waits for the pool to convert its parts, waits for ever, and so
// does the pool at the program's end. Its threads start at the program's
// start instead, while there is room, and stay, so that no later work
// waits for a thread to be made.
#pragma once

// Starts every thread of Qt's global pool and keeps them for the program's
// life; before any other work goes to the pool.
void StartPoolThreads();
