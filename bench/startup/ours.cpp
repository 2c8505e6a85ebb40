// The program under test for the start-up benchmark: the tool's own start-up,
// with the application wrapped by the first-paint probe.

#include "FirstPaintProbe.h"

#include "WinMain.h"

int main(int argc, char **argv)
{
    bench::settled = [] { return !FloorPlanFileBeingRead(); };
    WinMain<bench::FirstPaintProbe<TApplication>>(argc, argv);
    return 1; // the probe ends the program at the first paint
}
