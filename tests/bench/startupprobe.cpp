// The program's start-up exactly as its main() runs it, with a probe that reports the first painted frame
// (and, with --idle, what happens while nobody does anything). Benchmarks only.

#include "application.h"
#include "frameprobe.h"
#include "tvedurazaravaza.h"

int main(int argc, char *argv[])
{
    FrameProbe::mark("main");
    Application::prepareEnvironment(argc, argv);
    Application app(argc, argv);
    FrameProbe::mark("application");
    FrameProbe probe(argc, argv);
    return app.run([&app, &probe] {
        app.setRequireStoredLayout(true);
        app.initialize();
        FrameProbe::mark("initialised");
        probe.watch(app.createForm<TVedurazaravaza>());
        FrameProbe::mark("window-built");
    });
}
