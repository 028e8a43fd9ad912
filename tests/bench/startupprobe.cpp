// The program's start-up exactly as its main() runs it, with a probe that reports the first painted frame
// (and, with --idle, what happens while nobody does anything). Benchmarks only.

#include "frameprobe.h"
#include "app/startup.h"

using namespace vz::toolkit;

int main(int argc, char *argv[])
{
    FrameProbe::mark("main");
    Application::prepareEnvironment(argc, argv);
    Application app(argc, argv);
    FrameProbe::mark("application");
    FrameProbe probe(argc, argv);
    return app.run([&app, &probe] {
        probe.watch(startProgram(app));
        FrameProbe::mark("window-built");
    });
}
