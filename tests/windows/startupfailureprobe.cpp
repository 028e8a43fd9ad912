// The program's real start-up with one window class whose layout was never stored: start-up fails before
// the event loop, and the real error box shows it. The user's answer decides the exit code (217 after OK,
// 0 after Cancel), which the Wine tests read.

#include "app/startup.h"
#include "toolkit/widgets/form.h"

using namespace vz::toolkit;

namespace {

class TMissingLayout : public Form
{
    Q_OBJECT

public:
    using Form::Form;

protected:
    Handler resolveHandler(std::string_view) override { return {}; }
};

} // namespace

int main(int argc, char *argv[])
{
    Application::prepareEnvironment(argc, argv);
    Application app(argc, argv);
    return app.run([&app] { startProgram<TMissingLayout>(app); });
}

#include "startupfailureprobe.moc"
