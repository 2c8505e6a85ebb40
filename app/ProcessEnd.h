#pragma once

// Ends the process at once with exit code 0 and runs nothing more: no
// destructor of a static object, no function registered to run at exit, no
// flush of buffered output. Every other thread stops where it is, also one
// that waits in the kernel on a file system that does not answer. For the
// end of a program that has nothing left to save, when another thread may
// still be at work in code that the normal end would tear down under it.
[[noreturn]] void EndProcessNow();

// The end of the program, once the application object is gone: on Linux it
// gives `status` back for main() to return, and the C run-time ends the
// program as usual. On Windows it ends the process with `status` there and
// then, after flushing buffered output, without the C run-time's exit: there
// the destructor of the C++ run-time's per-thread exception data deletes its
// thread key, which waits on the thread library's key lock, and that lock
// could be left taken by a thread that had ended just before, so the end hung
// for good (under Wine in about one end in three after a large plan had
// been read). Nothing is left to save or flush by then.
int EndProgram(int status);
