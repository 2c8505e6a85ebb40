// Qt's Windows platform asks Direct3D 9 to describe the graphics card each
// time it creates a top-level window: a work-around that moves OpenGL windows
// to the screen of the card driving them on laptops with two cards. This
// window is painted by the raster engine and has no use for the answer, but
// the question loads d3d9.dll and the graphics driver beneath it at every
// start (under Wine: wined3d, OpenGL and Mesa's LLVM, some 30 MB and a large
// part of the start-up time). This Direct3DCreate9, linked into every program
// built on the window in place of the system's, says that Direct3D 9 is not
// there, which Qt takes as a card it cannot describe: no screen is forced.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

struct IDirect3D9;

extern "C" IDirect3D9 *WINAPI Direct3DCreate9(UINT)
{
    return nullptr;
}
