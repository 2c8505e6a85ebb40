#pragma once

#include "Application.h"
#include "FloorPlanFile.h"
#include "ProcessEnd.h"
#include "Pictures.h"
#include "Unit1.h"

#include <memory>
#include <optional>

// The program: builds the window, runs the loop until the quit request, and
// returns 0 whatever happened; an error while the window is built is shown
// and ends the program. Without a display to show the window on, it says so
// and ends with status 1. `App` is the application class, so a benchmark can
// run the very same start-up with a probe around it.
template<typename App>
static int RunProgram(int argc, char **argv)
{
    std::optional<WindowSystemCheck> check(std::in_place, argc > 0 ? argv[0] : nullptr);
    App app(argc, argv);
    check.reset();
    StartReadingFloorPlanFile(); // while the window is built and shown
    app.setWindowIcon(CompiledPictures::mainIcon.icon());

    std::unique_ptr<TForm1> form;
    try {
        form = std::make_unique<TForm1>();
    } catch (...) {
        app.HandleException(std::current_exception());
        return 0;
    }
    form->show();
    form->activateWindow();
    app.exec();
    return 0;
}

// The program, ended as ProcessEnd.h's EndProgram ends it.
// `static`: MinGW's compiler gives every function named WinMain the plain C
// name of Windows' entry point; kept inside each file that calls it, this one
// cannot take the place of the entry point that Qt provides and that calls main().
template<typename App = TApplication>
static int WinMain(int argc, char **argv)
{
    return EndProgram(RunProgram<App>(argc, argv));
}
