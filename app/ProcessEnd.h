#pragma once

// Ends the process at once with exit code 0 and runs nothing more: no
// destructor of a static object, no function registered to run at exit, no
// flush of buffered output. Every other thread stops where it is, also one
// that waits in the kernel on a file system that does not answer. For the
// end of a program that has nothing left to save, when another thread may
// still be at work in code that the normal end would tear down under it.
[[noreturn]] void EndProcessNow();
