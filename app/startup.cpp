/*
 * Prepares the environment, constructs the application, then runs startProgram inside run's guard.
 */
#include "app/startup.h"

using vz::toolkit::Application;

int runProgram(int argc, char **argv)
{
    Application::prepareEnvironment(argc, argv);
    Application app(argc, argv);
    return app.run([&app] { startProgram(app); });
}
