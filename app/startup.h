#pragma once

#include "toolkit/widgets/application.h"
#include "unit1/tvedurazaravaza.h"

// The program's start-up, as main() runs it inside the application's guarded start: stored layouts are
// required, the application is initialised (icon, key repeat), and the main window is built from its
// layout. Test programs that need the real start-up call this too, naming another window class only to
// try a start-up that fails.
template <typename MainWindow = TVedurazaravaza>
MainWindow *startProgram(vz::toolkit::Application &app)
{
    app.setRequireStoredLayout(true);
    app.initialize();
    return app.createForm<MainWindow>();
}

// The whole program: prepares the environment, creates the application object, starts up, shows the
// main window and runs the event loop. Returns the process exit code.
int runProgram(int argc, char **argv);
