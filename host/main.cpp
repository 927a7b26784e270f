// simhost: the simulator stand-in. Loads gauge modules, drives their gauges and plays a scenario.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "host/scenario.h"
#include "host/sim_host.h"
#include "platform/os/clock.h"
#include "platform/os/named_pipe.h"
#include "platform/os/paths.h"

namespace {

// Raw string, so the line breaks and columns below reach the terminal exactly as typed. The
// defaults it quotes, such as a rate of 1 and 18 frames per second, are set separately in main, so
// the two places have to be changed together.
const char* kHelp = R"(usage: simhost [options] --scenario FILE

Plays the simulator for the cockpit's gauge modules: loads each module library (lib<name>.so) with dlopen,
fills its ImportTable with the panel services, calls module init, installs the gauges the scenario names and
drives them with the panel-service numbers in the simulator's order (install; per frame update and draw;
kill), while it advances simulated time. Token 604 is the elapsed simulated time.

options:
  --modules a,b,...   modules to load before the scenario starts (fmgs, mapdeck, monitordeck, crewlink)
  --module-dir DIR    folder of the module libraries (default: the folder of simhost, then ../modules)
  --scenario FILE     the scenario to play (commands in the README)
  --out DIR           where PNG pictures go (default: out)
  --documents DIR     the user's Documents folder (default: $HOME/Documents)
  --simulator DIR     the simulator's folder (default: the working folder)
  --pipes DIR         the folder of the named pipes' sockets (default: the platform's; a run of its own
                      keeps another simhost's modules from answering its fly-by-wire records)
  --rate R            simulation rate: 1, 0.25, 0.125 ... (default 1)
  --realtime          run the platform clock at wall-clock speed (default: as fast as possible)
  --frame-rate HZ     gauge frames per second of platform time (default 18)
  --max-step S        the longest simulated time of a frame (default 0.25; 0 for no bound): a rate that
                      would make frames longer runs at the rate that keeps them to S instead, so that the
                      guidance flies the host's aircraft on the same track at any rate
  --verbose           print every passed check
  --help              this text

Exit status: 0 when every check passed, 1 when a check failed, 2 when the scenario could not be played.
)";

// Takes the folder part of the running program's path and steps to its sibling "modules":
// /opt/sim/bin/simhost gives /opt/sim/bin/../modules. Where /proc/self/exe cannot be read, argv[0]
// stands in, and a path without a slash counts as the working folder, giving ./../modules.
std::string DefaultModuleFolder(const char* argv0) {
  char buf[4096];
  // readlink writes no terminating null, so the string is built from the returned length. A
  // negative result means failure and leads to argv[0].
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string exe = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string(argv0);
  const size_t slash = exe.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : exe.substr(0, slash);
  return dir + "/../modules";
}

}  // namespace

// Parses the options, prepares folders, settings and clock, then loads the modules and plays the
// scenario. The folders come first because the settings path and the loading below depend on them.
int main(int argc, char** argv) {
  // An empty string means that the option was not given, and the platform's default is then left
  // alone.
  std::string modules, module_dir, scenario, documents, simulator, pipes;
  host::ScenarioOptions options;
  double rate = 1.0, frame_rate = 18.0, max_step = host::SimHost::kDefaultMaxStep;
  bool realtime = false;
  // Ends the process with status 2 on text that is not wholly a finite number. That happens during
  // parsing, before any folder is made or module loaded.
  auto number = [](const char* name, const std::string& text) {
    double v = 0;
    if (!host::ParseDouble(text, &v)) {
      std::fprintf(stderr, "simhost: %s needs a finite number, not %s\n", name, text.c_str());
      std::exit(2);
    }
    return v;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the following word whatever it looks like and moves i past it, so the loop does not
    // read the value as an option. With "--rate --verbose", "--verbose" becomes the rate's text
    // and number refuses it.
    auto value = [&](const char* name) -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "simhost: %s needs a value\n", name);
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (a == "--modules")
      modules = value("--modules");
    else if (a == "--module-dir")
      module_dir = value("--module-dir");
    else if (a == "--scenario")
      scenario = value("--scenario");
    else if (a == "--out")
      options.out_folder = value("--out");
    else if (a == "--documents")
      documents = value("--documents");
    else if (a == "--simulator")
      simulator = value("--simulator");
    else if (a == "--pipes")
      pipes = value("--pipes");
    else if (a == "--rate")
      rate = number("--rate", value("--rate"));
    else if (a == "--frame-rate")
      frame_rate = number("--frame-rate", value("--frame-rate"));
    else if (a == "--max-step")
      max_step = number("--max-step", value("--max-step"));
    else if (a == "--realtime")
      realtime = true;
    else if (a == "--verbose")
      options.verbose = true;
    else {
      std::fprintf(stderr, "simhost: unknown option %s (see --help)\n", a.c_str());
      return 2;
    }
  }
  if (scenario.empty()) {
    std::fprintf(stderr, "simhost: --scenario is required (see --help)\n");
    return 2;
  }
  // ParseDouble has already refused infinities and NaN, so comparing with zero is enough here.
  if (rate <= 0 || frame_rate <= 0) {
    std::fprintf(stderr, "simhost: --rate and --frame-rate must be positive\n");
    return 2;
  }
  if (!(max_step >= 0)) {
    std::fprintf(stderr, "simhost: --max-step must be 0 or positive\n");
    return 2;
  }

  // These overrides have to precede the first use of DocumentsFolder below, or the settings would
  // be made in the default folder.
  if (!documents.empty()) os::SetDocumentsFolder(documents);
  if (!simulator.empty()) os::SetSimulatorFolder(simulator);
  if (!pipes.empty()) os::SetPipeFolder(pipes);
  // The installer's part: the modules expect their folder in the Documents folder to exist. This aircraft's
  // panel gives the wind drift ("WindDriftVal"), so its settings have the inertial unit take the simulator's
  // heading with that drift, not the heading-source L:var without it (a scenario may write its own).
  os::MakeFolders(os::DocumentsFolder() + "/Kestrane/Tessaro");
  // Settings that already exist are kept, so the default text is written on the first run in a
  // Documents folder. The access test needs the mapped host path, while WriteFileAtomically is
  // given the backslash form.
  const std::string settings = os::DocumentsFolder() + "\\Kestrane\\Tessaro\\FMGS.ini";
  if (::access(os::MapPath(settings).c_str(), F_OK) != 0)
    os::WriteFileAtomically(settings, "[Common]\r\nAlternateHeading=false\r\n");

  // The clock is chosen before this thread attaches and before a module is loaded, so that nothing
  // starts on one clock and continues on another.
  os::SetClockMode(realtime ? os::ClockMode::Real : os::ClockMode::Virtual);
  os::AttachThreadRunningLast();  // this thread is the simulator's gauge thread

  // Declared outside the block so that the player and the host are destroyed, in that order,
  // before this thread detaches from the platform.
  int status;
  {
    host::SimHost sim;
    // The module folder has to be known before the first LoadModule, both for the list below and
    // for a scenario's own load command.
    sim.SetModuleFolder(module_dir.empty() ? DefaultModuleFolder(argv[0]) : module_dir);
    sim.SetRate(rate);
    sim.SetFrameRate(frame_rate);
    sim.SetMaxStep(max_step);
    std::istringstream list(modules);
    std::string name;
    std::string error;
    // Empty names between commas are skipped: "fmgs,,crewlink" loads two modules, and an empty
    // list loads none. The first failure ends the run with status 2.
    while (std::getline(list, name, ',')) {
      if (!name.empty() && !sim.LoadModule(name, &error)) {
        std::fprintf(stderr, "simhost: %s\n", error.c_str());
        return 2;
      }
    }
    host::ScenarioPlayer player(sim, options);
    const int failed = player.PlayFile(scenario);
    // The scenario's unload command may have called Shutdown already, so Shutdown has to bear a
    // second call.
    sim.Shutdown();
    std::printf("simhost: %d check(s) passed, %d failed; simulated time %.2f s\n", player.checks_passed(),
                player.checks_failed(), sim.SimTime());
    // A scenario that stopped early gives a negative result and outranks failed checks: three
    // failed checks followed by an unknown command exit with 2, not 1.
    status = failed < 0 ? 2 : failed > 0 ? 1 : 0;
  }
  os::DetachThread();
  return status;
}
