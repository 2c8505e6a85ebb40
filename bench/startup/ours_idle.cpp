// The tool's own start-up for the Windows benchmark against a plain Win32
// window (bench/wine-startup.sh): the application wrapped by the idle probe, which ends
// the program once its window has rested and its standard input has ended.

#include "IdleProbe.h"

#include "WinMain.h"

int main(int argc, char **argv)
{
    return WinMain<bench::IdleProbe<TApplication>>(argc, argv);
}
