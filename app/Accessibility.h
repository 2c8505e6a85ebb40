#pragma once

// Gives the program's own controls the roles a screen reader announces: a
// station marker is a check box, checked while it is marked; a panel is a
// pane; a picture is a graphic; the splitter is a splitter; the main window
// is a window. Called once, before any window is built.
void registerAccessibleInterfaces();
