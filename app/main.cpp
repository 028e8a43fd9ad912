/*
 * Prepares the environment before the application object exists, then starts up inside run's
 * guard.
 */
#include "application.h"
#include "tvedurazaravaza.h"

int main(int argc, char *argv[])
{
    Application::prepareEnvironment(argc, argv);
    Application app(argc, argv);
    return app.run([&app] {
        app.setRequireStoredLayout(true);
        app.initialize();
        app.createForm<TVedurazaravaza>();
    });
}
