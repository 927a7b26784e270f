/*
 * Plays a scenario text against a SimHost: each line is split into words, the first word picks a
 * function from a table and the others become its arguments. The constructor fills that table;
 * PlayFile then reads the file and hands its text to PlayText, which runs the lines in order. Two
 * kinds of trouble are kept apart: a command that returns false ends the play with -1, while a
 * condition that does not hold goes through Check, which counts it and lets the play continue.
 * Commands such as run, press and wait advance the simulated time.
 */
#include "host/scenario.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/flight_commands.h"
#include "host/mcdu_reader.h"
#include "host/weather_commands.h"
#include "host/world_commands.h"
#include "platform/os/clock.h"
#include "platform/os/paths.h"

namespace host {

// The whole string has to be one finite number: "0.5" passes, while "0.5x", "0.5 " and "1e999" are
// refused. The classic locale keeps the point as the decimal sign whatever the process locale is.
// *out may be overwritten even when the result is false, so a caller must not count on its old
// value.
bool ParseDouble(const std::string& s, double* out) {
  std::istringstream in(s);
  in.imbue(std::locale::classic());
  in >> *out;
  // fail is asked before peek because peek on a stream already at its end sets the fail bit
  // itself, which would refuse a good number.
  return !in.fail() && in.peek() == EOF && std::isfinite(*out);
}

namespace {

// A whole number an int holds.
bool ParseInt(const std::string& s, int* out) {
  // Going through a double accepts "2.0" and "1e3" as 2 and 1000 and refuses "2.5". The range is
  // tested before the cast because converting a double outside int's range is undefined. *out is
  // left untouched on failure.
  double d;
  if (!ParseDouble(s, &d) || d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0) return false;
  *out = static_cast<int>(d);
  return true;
}

// Limits that keep a scenario line finite: a rate far below real time would never finish a run, and the
// longest run is a week of simulated time.
constexpr double kMinRate = 1e-3;
// Together with the lower bound this limits the rate command.
constexpr double kMaxRate = 1e5;
// 604800 seconds; the maxstep and wait commands use the same bound as run.
constexpr double kMaxRunSeconds = 7 * 86400.0;
// Surfaces are at most this wide and high; cell checks stay within it.
constexpr double kMaxPixels = 8192.0;
// The longest pattern that "check picture ... cells" takes, at one cell per character.
constexpr size_t kMaxCells = 256;

// Returns the bytes unchanged. A file that cannot be opened gives an empty text with *found false;
// an empty file gives the same text with *found true, so callers that care about the difference
// have to look at *found.
std::string ReadWholeFile(const std::string& host_path, bool* found) {
  std::ifstream in(host_path, std::ios::binary);
  *found = static_cast<bool>(in);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The module's folder in the Documents folder, as a host path.
std::string TessaroHostFolder() { return os::MapPath(os::DocumentsFolder() + "\\Kestrane\\Tessaro"); }

}  // namespace

// Splits "KEY=VALUE" words of a command into a map; the other words stay in order.
void SplitOptions(const std::vector<std::string>& args, std::vector<std::string>* plain,
                  std::map<std::string, std::string>* options) {
  // The first '=' divides the word, so "param=a=b" has the value "a=b", and a word that begins
  // with '=' stays plain. A repeated key keeps its last value. Neither output is cleared first.
  for (const std::string& a : args) {
    const size_t eq = a.find('=');
    if (eq != std::string::npos && eq > 0)
      (*options)[a.substr(0, eq)] = a.substr(eq + 1);
    else
      plain->push_back(a);
  }
}

// The result goes to *ok, while the return value tells whether the operator is known; for an
// unknown one *ok is not written. Equality, <= and >= allow 1e-9 of rounding, so a sum of 0.1 and
// 0.2 equals 0.3. Strict < and > have no such margin: a value 5e-10 above b is both == b and > b.
bool Compare(double a, const std::string& op, double b, bool* ok) {
  constexpr double eps = 1e-9;
  if (op == "==")
    *ok = std::fabs(a - b) <= eps;
  else if (op == "!=")
    *ok = std::fabs(a - b) > eps;
  else if (op == "<")
    *ok = a < b;
  else if (op == "<=")
    *ok = a <= b + eps;
  else if (op == ">")
    *ok = a > b;
  else if (op == ">=")
    *ok = a >= b - eps;
  else
    return false;
  return true;
}

// An absolute name is used as it is and leaves the folder altogether; any other name is appended
// to the folder.
std::string ResolveIn(const std::string& folder, const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  return folder + "/" + name;
}

// The player keeps a reference to the host, and the built-in commands capture this, so the host
// has to outlive the player and the player must stay where it was constructed. The built-ins are
// registered first.
ScenarioPlayer::ScenarioPlayer(SimHost& sim, ScenarioOptions options)
    : sim_(sim), options_(std::move(options)) {
  AddBuiltins();
  AddWorldCommands(*this);
  AddWeatherCommands(*this);
  AddFlightCommands(*this);
}

// A second registration under the same name replaces the first without notice, so the later one
// wins.
void ScenarioPlayer::AddCommand(const std::string& name, Command command) {
  commands_[name] = std::move(command);
}

// Counts the result under the line being played and never stops the play. Failures are printed
// regardless; passes are printed when verbose is set.
void ScenarioPlayer::Check(bool ok, const std::string& what) {
  if (ok) {
    ++checks_passed_;
    if (options_.verbose) std::printf("%s: ok: %s\n", location_.c_str(), what.c_str());
  } else {
    ++checks_failed_;
    std::printf("%s: CHECK FAILED: %s\n", location_.c_str(), what.c_str());
  }
}

// Words are separated by white space, and quotes may open in the middle of a word: param="a b"
// becomes the single word param=a b. Returns false for a quote still open at the line's end; words
// found before it may then already be in the output.
bool ScenarioPlayer::SplitLine(const std::string& line, std::vector<std::string>* words, std::string* error) {
  words->clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    // '#' starts a comment where a word would begin. Inside a word it is an ordinary character, so
    // "a#b" stays whole.
    if (i >= line.size() || line[i] == '#') break;
    std::string word;
    // Remembers that quotes were seen, so that "" gives an empty argument instead of vanishing.
    bool quoted_any = false;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
      if (line[i] == '"') {
        quoted_any = true;
        ++i;
        bool closed = false;
        while (i < line.size()) {
          char c = line[i++];
          if (c == '"') {
            closed = true;
            break;
          }
          // A backslash turns n, r and t into control characters and makes any other character
          // stand for itself, which is how a quote or a backslash gets into quoted text. Outside
          // quotes a backslash has no special meaning.
          if (c == '\\' && i < line.size()) {
            char n = line[i++];
            c = n == 'n' ? '\n' : n == 'r' ? '\r' : n == 't' ? '\t' : n;
          }
          word.push_back(c);
        }
        if (!closed) {
          *error = "unterminated quote";
          return false;
        }
      } else {
        word.push_back(line[i++]);
      }
    }
    if (!word.empty() || quoted_any) words->push_back(word);
  }
  return true;
}

// An unreadable file returns -1, the same result as a scenario that stops at a bad line.
int ScenarioPlayer::PlayFile(const std::string& path) {
  bool found = false;
  const std::string text = ReadWholeFile(path, &found);
  if (!found) {
    std::printf("%s: cannot read the scenario\n", path.c_str());
    return -1;
  }
  return PlayText(text, path);
}

// Returns -1 at the first line that cannot be played, otherwise the number of failed checks. That
// number belongs to the player, so playing a second text adds to the first one's count.
int ScenarioPlayer::PlayText(const std::string& text, const std::string& source_name) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Set before the line is split or run, because both the error messages here and the results
    // printed by Check begin with it.
    location_ = source_name + ":" + std::to_string(number);
    std::vector<std::string> words;
    std::string error;
    if (!SplitLine(line, &words, &error)) {
      std::printf("%s: %s\n", location_.c_str(), error.c_str());
      return -1;
    }
    // Blank lines and lines holding just a comment still count in the line number.
    if (words.empty()) continue;
    auto it = commands_.find(words[0]);
    if (it == commands_.end()) {
      std::printf("%s: unknown command '%s'\n", location_.c_str(), words[0].c_str());
      return -1;
    }
    const std::vector<std::string> args(words.begin() + 1, words.end());
    // False means that the command could not be carried out, and the lines after it are not
    // played. A command whose check failed returns true.
    if (!it->second(args, &error)) {
      std::printf("%s: %s: %s\n", location_.c_str(), words[0].c_str(), error.c_str());
      return -1;
    }
  }
  return checks_failed_;
}

// The lambdas report errors with a comma expression: (*e = "text", false) stores the message and
// yields false as the return value.
void ScenarioPlayer::AddBuiltins() {
  AddCommand("load", [this](const auto& a, std::string* e) {
    if (a.empty()) return (*e = "usage: load MODULE...", false);
    // Loading stops at the first failure; modules named before it have been loaded by then.
    for (const auto& m : a)
      if (!sim_.LoadModule(m, e)) return false;
    return true;
  });

  AddCommand("gauge", [this](const auto& a, std::string* e) {
    std::vector<std::string> plain;
    std::map<std::string, std::string> opt;
    SplitOptions(a, &plain, &opt);
    // Options may stand anywhere among the three names, since SplitOptions has already taken them
    // out.
    if (plain.size() != 3 || !opt.count("size"))
      return (*e = "usage: gauge NAME MODULE GAUGE size=WxH [param=TEXT] [format=rgb555|argb32]", false);
    GaugeSpec spec;
    spec.name = plain[0];
    spec.module = plain[1];
    spec.gauge_name = plain[2];
    // An empty "param=" still sets has_parameters, which keeps it distinct from a gauge installed
    // without parameters.
    if (opt.count("param")) {
      spec.has_parameters = true;
      spec.parameters = opt["param"];
    }
    const std::string& size = opt["size"];
    // "512x384" splits at position 3 into width 512 and height 384. Each half has to be a whole
    // number by itself.
    const size_t x = size.find('x');
    if (x == std::string::npos || !ParseInt(size.substr(0, x), &spec.width) ||
        !ParseInt(size.substr(x + 1), &spec.height))
      return (*e = "size must be WxH", false);
    const std::string format = opt.count("format") ? opt["format"] : "argb32";
    if (format == "rgb555")
      spec.format = gauge::PixelFormat::Rgb555;
    else if (format == "argb32")
      spec.format = gauge::PixelFormat::Argb32;
    else
      return (*e = "format must be rgb555 or argb32", false);
    return sim_.InstallGauge(spec, e);
  });

  AddCommand("kill", [this](const auto& a, std::string* e) {
    if (a.size() != 1) return (*e = "usage: kill NAME", false);
    return sim_.KillGauge(a[0], e);
  });

  // Ends the modules in the middle of a scenario, so that later lines can check what they left
  // behind, such as a log.
  AddCommand("unload", [this](const auto& a, std::string* e) {
    if (!a.empty()) return (*e = "usage: unload", false);
    sim_.Shutdown();
    return true;
  });

  AddCommand("rate", [this](const auto& a, std::string* e) {
    double r;
    if (a.size() != 1 || !ParseDouble(a[0], &r) || r < kMinRate || r > kMaxRate)
      return (*e = "usage: rate R (0.001 to 100000)", false);
    sim_.SetRate(r);
    return true;
  });

  AddCommand("maxstep", [this](const auto& a, std::string* e) {
    double s;
    if (a.size() != 1 || !ParseDouble(a[0], &s) || s < 0 || s > kMaxRunSeconds)
      return (*e = "usage: maxstep SECONDS (0 for no bound)", false);
    sim_.SetMaxStep(s);
    return true;
  });

  // Zero is accepted and handed on as a run of no length.
  AddCommand("run", [this](const auto& a, std::string* e) {
    double s;
    if (a.size() != 1 || !ParseDouble(a[0], &s) || s < 0 || s > kMaxRunSeconds)
      return (*e = "usage: run SECONDS (at most a week)", false);
    sim_.Run(s);
    return true;
  });

  // The aircraft's automatic lower ECAM page: "sdpages auto" or "sdpages off".
  AddCommand("sdpages", [this](const auto& a, std::string* e) {
    if (a.size() != 1 || (a[0] != "auto" && a[0] != "off")) return (*e = "usage: sdpages auto|off", false);
    // The selector is created once, even by "off", and its hook is added with it; repeating the
    // command must not add a second hook, which would step the selector twice in a frame. The hook
    // stays installed, so the flag is what switches it.
    if (!sd_pages_) {
      sd_pages_ = std::make_unique<SdPageSelector>(sim_.panel(), sim_.world());
      sim_.AddFrameHook([this] {
        if (sd_pages_on_) sd_pages_->Step();
      });
    }
    // Resume is called on the change from off to auto, before the flag lets the hook step again. A
    // second "auto" in a row has no effect.
    if (a[0] == "auto" && !sd_pages_on_) sd_pages_->Resume();
    sd_pages_on_ = a[0] == "auto";
    return true;
  });

  AddCommand("lvar", [this](const auto& a, std::string* e) {
    double v;
    if (a.size() != 2 || !ParseDouble(a[1], &v)) return (*e = "usage: lvar NAME VALUE", false);
    sim_.panel().SetLVar(a[0], v);
    return true;
  });

  // An MCDU key pressed the way the panel does: the key L:var goes to 1; once the module has taken it
  // ("MCDU_KeysClear" 1) the key goes back to 0, then "MCDU_KeysClear" too. A key not taken within 2 s of
  // simulated time is a failed check.
  AddCommand("press", [this](const auto& a, std::string* e) {
    if (a.empty()) return (*e = "usage: press KEY_LVAR...", false);
    gauge::PanelStore& panel = sim_.panel();
    // The keys are pressed one after another, each released before the next goes down. A key that
    // is not taken does not keep the others from being pressed.
    for (const std::string& key : a) {
      panel.SetLVar(key, 1);
      // A shared cockpit's link may release the taken key and the acknowledgement within the same frame.
      auto taken_now = [&] { return panel.GetLVar("MCDU_KeysClear") != 0 || panel.GetLVar(key) == 0; };
      // Frames run in steps of 0.05 s until the key is taken, about 40 steps at most. A key taken
      // at the first step costs 0.05 s of simulated time.
      for (double waited = 0; !taken_now() && waited < 2.0; waited += 0.05) sim_.Run(0.05);
      // Kept in a variable because the code below clears the key, after which taken_now would be
      // true in any case.
      const bool taken = taken_now();
      // A running link relays a taken key and releases it itself, but it polls: releasing the key here at
      // once could hide it from the link's sender. Keys the link does not hold stay the panel's to release.
      if (taken && panel.GetLVar("MP_START") != 0)
        for (double waited = 0; panel.GetLVar(key) != 0 && waited < 1.0; waited += 0.05) sim_.Run(0.05);
      panel.SetLVar(key, 0);
      // A leftover acknowledgement would make the next key seem taken before a frame had run.
      panel.SetLVar("MCDU_KeysClear", 0);
      // A taken key adds nothing to the passed checks; a missed one counts as a failure.
      if (!taken) Check(false, "the MCDU takes " + key);
    }
    return true;
  });

  AddCommand("token", [this](const auto& a, std::string* e) {
    int id;
    double v;
    if (a.size() != 2 || !ParseInt(a[0], &id) || !ParseDouble(a[1], &v))
      return (*e = "usage: token ID VALUE", false);
    // These tokens are derived from the host's time, so they are refused here rather than set to a
    // value at odds with it.
    if (SimHost::IsWorldClockToken(id))
      return (*e = "token " + std::to_string(id) + " follows the host's clocks: set the world's time instead",
              false);
    sim_.panel().SetToken(id, v);
    return true;
  });

  AddCommand("avar", [this](const auto& a, std::string* e) {
    int id, index;
    double v;
    if ((a.size() != 3 && a.size() != 4) || !ParseInt(a[0], &id) || !ParseInt(a[1], &index) ||
        !ParseDouble(a[2], &v))
      return (*e = "usage: avar ID INDEX VALUE [UNITS]", false);
    // Without a fourth word the value is stored in the unit "number".
    sim_.panel().SetAircraftVar(id, index, v, a.size() == 4 ? a[3] : "number");
    return true;
  });

  // A variable of the user aircraft in the simulated world, as the simulator connection reads it, in the
  // units given; the names are the simulator's ("PLANE LATITUDE", "EXIT OPEN:1").
  AddCommand("simvar", [this](const auto& a, std::string* e) {
    double v;
    if (a.size() != 3 || !ParseDouble(a[1], &v)) return (*e = "usage: simvar NAME VALUE UNITS", false);
    // A false result is reported as unknown units, and the scenario stops there.
    if (!sim_.world().SetVariable(a[0], v, a[2])) return (*e = "unknown units '" + a[2] + "'", false);
    // The aircraft's place has views beyond the world (the inertial unit's tokens, the GPS variables): one
    // move sets them all.
    if (SimHost::IsPlacementVariable(a[0])) {
      // All four values are read back from the world in fixed units, so the units on the command
      // line do not matter and the three values not named keep their place. Setting "PLANE
      // ALTITUDE" to 1000 meters moves the aircraft to about 3280.8 feet at the same position and
      // heading.
      sim::World& w = sim_.world();
      sim_.MoveAircraft(w.GetVariable("PLANE LATITUDE", "degrees"),
                        w.GetVariable("PLANE LONGITUDE", "degrees"), w.GetVariable("PLANE ALTITUDE", "feet"),
                        w.GetVariable("PLANE HEADING DEGREES TRUE", "degrees"));
    }
    return true;
  });

  // A text variable of the user aircraft ("simtext \"NAV2 IDENT\" FFM").
  AddCommand("simtext", [this](const auto& a, std::string* e) {
    if (a.size() != 2) return (*e = "usage: simtext NAME TEXT", false);
    sim_.world().SetText(a[0], a[1]);
    return true;
  });

  // Places the user aircraft; every view of its position (tokens, aircraft variables, the world) follows.
  AddCommand("aircraft", [this](const auto& a, std::string* e) {
    // An altitude or heading left out becomes 0; the aircraft's present one is not kept.
    double lat, lon, alt = 0, hdg = 0;
    if (a.size() < 2 || a.size() > 4 || !ParseDouble(a[0], &lat) || !ParseDouble(a[1], &lon) ||
        (a.size() > 2 && !ParseDouble(a[2], &alt)) || (a.size() > 3 && !ParseDouble(a[3], &hdg)) ||
        std::fabs(lat) > 90 || std::fabs(lon) > 180)
      return (*e = "usage: aircraft LAT LON [ALTITUDE_FT [HEADING_DEG]]", false);
    sim_.MoveAircraft(lat, lon, alt, hdg);
    return true;
  });

  // A key pressed on the computer keyboard, delivered to the simulator's main window at the next frame:
  // a letter or digit, or a virtual-key number; "lctrl", "rctrl" and "shift" are held with it.
  AddCommand("keyboard", [this](const auto& a, std::string* e) {
    // -1 marks anything invalid, including an unknown modifier, so one test below covers all the
    // errors. A single letter or digit becomes its upper-case character code: "a" is 65 and "5" is
    // 53, while longer text is taken as a key number, so "112" is 112.
    int key = -1;
    if (!a.empty() && a[0].size() == 1 && std::isalnum(static_cast<unsigned char>(a[0][0])))
      key = std::toupper(static_cast<unsigned char>(a[0][0]));
    else if (!a.empty() && !ParseInt(a[0], &key))
      key = -1;
    os::KeyModifiers mods;
    for (size_t i = 1; i < a.size(); ++i) {
      if (a[i] == "lctrl")
        mods.leftCtrl = true;
      else if (a[i] == "rctrl")
        mods.rightCtrl = true;
      else if (a[i] == "shift")
        mods.shift = true;
      else
        key = -1;
    }
    if (key <= 0 || key > 255) return (*e = "usage: keyboard KEY [lctrl] [rctrl] [shift]", false);
    // The message is queued here and no frame is run, so the scenario needs a later command that
    // advances time before the key has an effect.
    os::PostWindowMessage(sim_.main_window(), os::kWmKeyDown, static_cast<uintptr_t>(key), 0, mods);
    return true;
  });

  AddCommand("write", [](const auto& a, std::string* e) {
    if (a.size() != 2)
      return (*e = "usage: write FILE TEXT (FILE under the Documents folder's Tessaro folder)", false);
    // A name that SafeBaseName would alter is refused rather than corrected, so the file written
    // is the one the scenario names.
    const std::string name = os::SafeBaseName(a[0]);
    if (name.empty() || name != a[0]) return (*e = "FILE must be a plain file name", false);
    // Opening an output stream creates a file but not its folder. An existing file of that name is
    // emptied first.
    os::MakeFolders(TessaroHostFolder());
    std::ofstream out(TessaroHostFolder() + "/" + name, std::ios::binary | std::ios::trunc);
    out << a[1];
    return static_cast<bool>(out) || (*e = "cannot write " + name, false);
  });

  // FOLDER/FILE too: a file the module keeps in a folder there (a company route), which a scenario played
  // again in the same Documents folder must not find.
  AddCommand("remove", [](const auto& a, std::string* e) {
    // With any other number of words there is no slash and the file name is empty, so the test
    // below refuses the line without reading a[0]. Folder and file are split at the first slash
    // because each has to pass SafeBaseName separately.
    const size_t slash = a.size() == 1 ? a[0].find('/') : std::string::npos;
    const std::string folder = slash == std::string::npos ? "" : a[0].substr(0, slash);
    const std::string file = slash == std::string::npos ? (a.size() == 1 ? a[0] : "") : a[0].substr(slash + 1);
    if (a.size() != 1 || file.empty() || os::SafeBaseName(file) != file ||
        (slash != std::string::npos && (folder.empty() || os::SafeBaseName(folder) != folder)))
      return (*e = "usage: remove FILE or FOLDER/FILE", false);
    // The result is ignored on purpose of cleaning up: a file that is not there leaves the same
    // state, so a scenario can begin with remove in a fresh folder.
    std::remove((TessaroHostFolder() + "/" + a[0]).c_str());
    return true;
  });

  AddCommand("rename", [](const auto& a, std::string* e) {
    if (a.size() != 2 || a[0].empty() || a[1].empty() || os::SafeBaseName(a[0]) != a[0] ||
        os::SafeBaseName(a[1]) != a[1])
      return (*e = "usage: rename FILE NEWNAME (in the Tessaro folder, as a writer puts a finished file in place)",
              false);
    const std::string folder = TessaroHostFolder() + "/";
    // On POSIX an existing NEWNAME is replaced in one step, so a reader finds either the old file
    // or the new one, not a part.
    return std::rename((folder + a[0]).c_str(), (folder + a[1]).c_str()) == 0 ||
           (*e = "cannot rename " + a[0], false);
  });

  // A copy of a file in the Tessaro folder, to compare a later state of the file with.
  AddCommand("copy", [](const auto& a, std::string* e) {
    if (a.size() != 2 || a[0].empty() || a[1].empty() || os::SafeBaseName(a[0]) != a[0] ||
        os::SafeBaseName(a[1]) != a[1])
      return (*e = "usage: copy FILE NEWNAME (in the Tessaro folder)", false);
    const std::string folder = TessaroHostFolder() + "/";
    bool found = false;
    // The source is read completely before the target is opened, because opening the target
    // empties it.
    const std::string text = ReadWholeFile(folder + a[0], &found);
    if (!found) return (*e = "cannot read " + a[0], false);
    std::ofstream out(folder + a[1], std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out) || (*e = "cannot write " + a[1], false);
  });

  // Modules loaded into this process share its environment and see the change when they next ask
  // for the variable. An existing value is replaced, and an empty VALUE sets an empty variable
  // rather than removing it.
  AddCommand("env", [](const auto& a, std::string* e) {
    // The simulator process's environment, as an outside program in it would set it.
    if (a.size() != 2 || a[0].empty() || a[0].find('=') != std::string::npos)
      return (*e = "usage: env NAME VALUE", false);
    ::setenv(a[0].c_str(), a[1].c_str(), 1);
    return true;
  });

  AddCommand("png", [this](const auto& a, std::string* e) {
    if (a.size() != 2) return (*e = "usage: png GAUGE FILE", false);
    GaugeInstanceHost* g = sim_.FindGauge(a[0]);
    if (!g) return (*e = "no gauge " + a[0], false);
    // The picture is taken as the gauge has it at this moment; no frame is run for it.
    const draw::RgbaImage& picture = g->Picture();
    os::MakeFolders(options_.out_folder);
    // An absolute FILE is written where it says, outside the output folder.
    const std::string path = ResolveIn(options_.out_folder, a[1]);
    if (!draw::WritePng(path, picture, e)) return false;
    std::printf("picture of %s: %s\n", a[0].c_str(), path.c_str());
    return true;
  });

  AddCommand("echo", [](const auto& a, std::string*) {
    for (size_t i = 0; i < a.size(); ++i) std::printf("%s%s", i ? " " : "", a[i].c_str());
    std::printf("\n");
    return true;
  });

  // Wrong usage, an unknown operator or an unknown gauge makes the command return false and ends
  // the scenario. A condition that does not hold is passed to Check, and the scenario goes on.
  AddCommand("check", [this](const auto& a, std::string* e) {
    if (a.empty()) return (*e = "usage: check lvar|simvar|log|nolog|same|near|picture|mcdu ...", false);
    const std::string& what = a[0];
    if (what == "lvar") {
      double v;
      bool ok;
      if (a.size() != 4 || !ParseDouble(a[3], &v)) return (*e = "usage: check lvar NAME OP VALUE", false);
      const double actual = sim_.panel().GetLVar(a[1]);
      if (!Compare(actual, a[2], v, &ok)) return (*e = "OP is one of == != < <= > >=", false);
      char buf[64];
      // Nine significant digits show small differences from the wanted value; a difference near
      // the tolerance of Compare can still be hidden by the rounding.
      std::snprintf(buf, sizeof buf, "%.9g", actual);
      Check(ok, "L:" + a[1] + " " + a[2] + " " + a[3] + " (is " + buf + ")");
      return true;
    }
    if (what == "simvar") {
      double v;
      bool ok;
      if (a.size() != 5 || !ParseDouble(a[3], &v))
        return (*e = "usage: check simvar NAME OP VALUE UNITS", false);
      const double actual = sim_.world().GetVariable(a[1], a[4]);
      if (!Compare(actual, a[2], v, &ok)) return (*e = "OP is one of == != < <= > >=", false);
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.9g", actual);
      Check(ok, a[1] + " " + a[2] + " " + a[3] + " " + a[4] + " (is " + buf + ")");
      return true;
    }
    if (what == "log") {
      if (a.size() < 3)
        return (*e = "usage: check log FILE TEXT [TEXT...] (each found after the previous)", false);
      bool found = false;
      const std::string text = ReadWholeFile(TessaroHostFolder() + "/" + os::SafeBaseName(a[1]), &found);
      // A missing file is a failed check here, not an error that stops the play.
      if (!found) {
        Check(false, a[1] + " exists");
        return true;
      }
      // The search for each text starts where the previous match ended, so the same text given
      // twice needs two separate occurrences. In "A B A" the first A is found at 0 and the second
      // at 4. The first text not found ends the check, so one line counts as one result.
      size_t pos = 0;
      for (size_t i = 2; i < a.size(); ++i) {
        const size_t at = text.find(a[i], pos);
        if (at == std::string::npos) {
          Check(false, a[1] + " has \"" + a[i] + "\"" + (i > 2 ? " after \"" + a[i - 1] + "\"" : ""));
          return true;
        }
        pos = at + a[i].size();
      }
      Check(true, a[1] + " has " + std::to_string(a.size() - 2) + " text(s) in order");
      return true;
    }
    if (what == "nolog") {
      if (a.size() != 2 && a.size() != 3) return (*e = "usage: check nolog FILE [TEXT]", false);
      bool found = false;
      const std::string text = ReadWholeFile(TessaroHostFolder() + "/" + os::SafeBaseName(a[1]), &found);
      // With TEXT the file has to exist and lack it, so a missing file fails. Without TEXT the
      // condition is the reverse: the file must not be there.
      if (a.size() == 3)
        Check(found && text.find(a[2]) == std::string::npos, a[1] + " exists without \"" + a[2] + "\"");
      else
        Check(!found, a[1] + " does not exist");
      return true;
    }
    if (what == "same") {
      // Two files alike after their first SKIP lines (a revision header, say).
      int skip = 0;
      if ((a.size() != 3 && a.size() != 4) || (a.size() == 4 && (!ParseInt(a[3], &skip) || skip < 0)))
        return (*e = "usage: check same FILE OTHER [SKIP_LINES]", false);
      // Moves past SKIP line ends and returns the rest: "r1\nA\nB" with a skip of 1 continues at
      // position 3 with "A\nB". A file with fewer line ends than SKIP gives an empty body.
      auto body = [skip](const std::string& name, bool* found) {
        std::string text = ReadWholeFile(TessaroHostFolder() + "/" + os::SafeBaseName(name), found);
        size_t at = 0;
        for (int i = 0; i < skip && at != std::string::npos; ++i) {
          at = text.find('\n', at);
          if (at != std::string::npos) ++at;
        }
        return at == std::string::npos ? std::string() : text.substr(at);
      };
      bool found1 = false, found2 = false;
      const std::string one = body(a[1], &found1), two = body(a[2], &found2);
      // Both files have to be found, since two missing ones would otherwise compare equal as empty
      // texts.
      Check(found1 && found2 && one == two, a[1] + " is the same as " + a[2]);
      return true;
    }
    if (what == "near") {
      // The position written right after a text ("lat,lon") lies within NM of a point on the sphere: where a
      // pseudo waypoint of the export file sits, say.
      double lat, lon, nm;
      if (a.size() != 6 || a[2].empty() || !ParseDouble(a[3], &lat) || !ParseDouble(a[4], &lon) ||
          !ParseDouble(a[5], &nm) || nm < 0)
        return (*e = "usage: check near FILE TEXT LAT LON NM", false);
      bool found = false;
      const std::string text = ReadWholeFile(TessaroHostFolder() + "/" + os::SafeBaseName(a[1]), &found);
      // The first occurrence of the text is the one measured; later ones are not tried.
      const size_t at = found ? text.find(a[2]) : std::string::npos;
      double plat = 0.0, plon = 0.0;
      bool parsed = false;
      if (at != std::string::npos) {
        // Reading starts directly after the text. The string's terminating null stops strtod at
        // the end of the file, and an unmoved end pointer shows that no number was there. The
        // comma has to follow the latitude at once.
        const char* p = text.c_str() + at + a[2].size();
        char* end = nullptr;
        plat = std::strtod(p, &end);
        if (end != p && *end == ',') {
          const char* q = end + 1;
          plon = std::strtod(q, &end);
          parsed = end != q && std::isfinite(plat) && std::isfinite(plon);
        }
      }
      // Shown in the failure when the file, the text or a readable position after it is missing.
      char buf[64] = "not found";
      bool ok = false;
      if (parsed) {
        constexpr double kRad = M_PI / 180.0;
        // The haversine formula, which stays accurate for the short distances tested here. One
        // degree of latitude at equal longitude gives h of about 0.0000762 and a distance of about
        // 60.04 NM.
        const double h =
            std::pow(std::sin((plat - lat) * kRad / 2), 2) +
            std::cos(lat * kRad) * std::cos(plat * kRad) * std::pow(std::sin((plon - lon) * kRad / 2), 2);
        // Rounding can lift h slightly above 1 for points on opposite sides of the sphere, and
        // asin would then return NaN; the limit of 1.0 prevents that.
        const double dist = 2.0 * 3440.065 * std::asin(std::sqrt(std::min(1.0, h)));
        ok = dist <= nm;
        std::snprintf(buf, sizeof buf, "%.6f,%.6f is %.3f NM off", plat, plon, dist);
      }
      Check(ok, a[1] + " has " + a[2] + " within " + a[5] + " NM of " + a[3] + "," + a[4] + " (" + buf + ")");
      return true;
    }
    if (what == "mcdu") {
      // The text on a row of the MCDU's main screen, read off the gauge's picture; "_" stands for a blank.
      int row, column;
      // The text has to fit in the row's 24 columns: five characters may start at column 19 but
      // not at 20. A negative column is refused before the sum, which is unsigned and would wrap.
      if (a.size() != 5 || !ParseInt(a[2], &row) || !ParseInt(a[3], &column) || row < 0 || row >= 14 ||
          column < 0 || column + a[4].size() > 24 || a[4].empty())
        return (*e = "usage: check mcdu GAUGE ROW COLUMN TEXT (row 0-13, columns 0-23, _ a blank)", false);
      GaugeInstanceHost* g = sim_.FindGauge(a[1]);
      if (!g) return (*e = "no gauge " + a[1], false);
      const draw::RgbaImage& pic = g->Picture();
      std::string want = a[4];
      // The reader returns blanks as spaces, so the wanted text is put in the same form. An
      // underscore on the screen itself can therefore not be asked for.
      std::replace(want.begin(), want.end(), '_', ' ');
      const std::string seen = ReadMcduText(pic, row, column, static_cast<int>(want.size()));
      Check(seen == want, "MCDU " + a[1] + " row " + a[2] + " column " + a[3] + " reads \"" + want + "\"" +
                              (seen == want ? "" : " (reads \"" + seen + "\")"));
      return true;
    }
    // This form and the colour form are tried before the plain picture check, which would refuse
    // their third word. Three words are enough to get here, so an incomplete line is answered with
    // the usage of its own form.
    if (what == "picture" && a.size() >= 3 && a[2] == "cells") {
      // Cells of W x H pixels side by side from (X, Y), one per pattern character: 'X' a cell with a pixel
      // that is not black, '.' a cell without.
      double x0, y0, w, h;
      // The limits keep the cell edges well within an int before they are cast. w times the
      // pattern's length bounds the whole row of cells, not a single one.
      if (a.size() != 8 || !ParseDouble(a[3], &x0) || !ParseDouble(a[4], &y0) || !ParseDouble(a[5], &w) ||
          !ParseDouble(a[6], &h) || w <= 0 || h <= 0 || a[7].find_first_not_of("X.") != std::string::npos ||
          x0 < 0 || y0 < 0 || x0 > kMaxPixels || y0 > kMaxPixels || h > kMaxPixels ||
          w * a[7].size() > kMaxPixels || a[7].size() > kMaxCells)
        return (*e = "usage: check picture GAUGE cells X Y W H PATTERN (X lit, . dark)", false);
      GaugeInstanceHost* g = sim_.FindGauge(a[1]);
      if (!g) return (*e = "no gauge " + a[1], false);
      const draw::RgbaImage& pic = g->Picture();
      std::string seen;
      for (size_t k = 0; k < a[7].size(); ++k) {
        // Both edges are rounded from the row's start, so neighbours share an edge and a
        // fractional width leaves no gap or overlap. With x0 0 and w 10.5 the cells cover pixels
        // 0-9, 10-20 and 21-30.
        const int xa = static_cast<int>(std::floor(x0 + k * w));
        const int xb = static_cast<int>(std::floor(x0 + (k + 1) * w));
        // Pixels outside the picture are passed over, so a cell entirely outside it reads as dark.
        bool lit = false;
        for (int y = static_cast<int>(y0); y < static_cast<int>(y0 + h); ++y)
          for (int x = xa; x < xb; ++x)
            if (x >= 0 && y >= 0 && x < pic.width && y < pic.height) {
              const uint8_t* p = &pic.pixels[(static_cast<size_t>(y) * pic.width + x) * 4];
              lit = lit || p[0] != 0 || p[1] != 0 || p[2] != 0;
            }
        seen += lit ? 'X' : '.';
      }
      Check(seen == a[7],
            "picture of " + a[1] + " has cells " + a[7] + (seen == a[7] ? "" : " (has " + seen + ")"));
      return true;
    }
    if (what == "picture" && a.size() >= 3 && a[2] == "colour") {
      // Some pixel of the box has the colour (RRGGBB); anti-aliased strokes count at a lower brightness.
      double x0, y0, w, h;
      char* end = nullptr;
      // The text is converted when all eight words are present. Otherwise end stays null, and the
      // word count, tested first below, keeps it from being read.
      const unsigned long rgb = a.size() == 8 ? std::strtoul(a[7].c_str(), &end, 16) : 0;
      if (a.size() != 8 || !ParseDouble(a[3], &x0) || !ParseDouble(a[4], &y0) || !ParseDouble(a[5], &w) ||
          !ParseDouble(a[6], &h) || w <= 0 || h <= 0 || x0 < 0 || y0 < 0 || x0 + w > kMaxPixels ||
          y0 + h > kMaxPixels || a[7].size() != 6 || *end != '\0')
        return (*e = "usage: check picture GAUGE colour X Y W H RRGGBB", false);
      GaugeInstanceHost* g = sim_.FindGauge(a[1]);
      if (!g) return (*e = "no gauge " + a[1], false);
      const draw::RgbaImage& pic = g->Picture();
      const int want[3] = {static_cast<int>(rgb >> 16) & 0xFF, static_cast<int>(rgb >> 8) & 0xFF,
                           static_cast<int>(rgb) & 0xFF};
      const int wantMax = std::max({want[0], want[1], want[2], 1});
      bool found = false;
      for (int y = static_cast<int>(y0); y < static_cast<int>(y0 + h) && !found; ++y)
        for (int x = static_cast<int>(x0); x < static_cast<int>(x0 + w) && !found; ++x) {
          if (x >= pic.width || y >= pic.height) continue;
          const uint8_t* p = &pic.pixels[(static_cast<size_t>(y) * pic.width + x) * 4];
          const int have = std::max({int{p[0]}, int{p[1]}, int{p[2]}});
          // Dim pixels are left out: the next step divides by this brightness, and at low levels a
          // small difference in one channel would change the hue a lot.
          if (have < 60) continue;
          bool close = true;
          // Scales the pixel so that its brightest channel meets the wanted colour's, then allows
          // 50 per channel. For 00FF00 a pixel of (10, 120, 5) becomes (21, 255, 10) and matches,
          // while (100, 120, 0) becomes (212, 255, 0) and does not.
          for (int c = 0; c < 3; ++c) close = close && std::abs(p[c] * wantMax / have - want[c]) <= 50;
          found = close;
        }
      Check(found, "picture of " + a[1] + " has colour " + a[7] + " in " + a[3] + "," + a[4] + " " + a[5] + "x" +
                       a[6]);
      return true;
    }
    if (what == "picture") {
      if (a.size() != 3 || (a[2] != "black" && a[2] != "notblack"))
        return (*e = "usage: check picture GAUGE black|notblack", false);
      GaugeInstanceHost* g = sim_.FindGauge(a[1]);
      if (!g) return (*e = "no gauge " + a[1], false);
      const draw::RgbaImage& pic = g->Picture();
      bool black = true;
      // A pixel takes four bytes, and the fourth has no part in the test. The loop ends at the
      // first pixel that is not black; a picture without pixels counts as black.
      for (size_t i = 0; i < pic.pixels.size() && black; i += 4)
        black = pic.pixels[i] == 0 && pic.pixels[i + 1] == 0 && pic.pixels[i + 2] == 0;
      Check(black == (a[2] == "black"), "picture of " + a[1] + " is " + a[2]);
      return true;
    }
    return (*e = "unknown check '" + what + "'", false);
  });

  // Runs frames until a condition holds, at most the given simulated seconds (a failed check then): what
  // another process or a module's thread brings about takes its own time.
  AddCommand("wait", [this](const auto& a, std::string* e) {
    double v, limit;
    std::function<bool()> holds;
    std::string what;
    bool op_known = false;
    // A trial comparison of 0 with 0 finds an unknown operator before any frame runs; just the
    // return value matters. The log form is left out because its third word is the text to look
    // for.
    if (a.size() >= 3 && a[0] != "log" && !Compare(0, a[2], 0, &op_known))
      return (*e = "OP is one of == != < <= > >=", false);
    if (a.size() == 5 && a[0] == "lvar" && ParseDouble(a[3], &v) && ParseDouble(a[4], &limit)) {
      // Each form builds a condition that the loop below can ask repeatedly, and a description for
      // the result. The condition looks up the current value each time it is called.
      holds = [this, a, v] {
        bool ok = false;
        return Compare(sim_.panel().GetLVar(a[1]), a[2], v, &ok) && ok;
      };
      what = "L:" + a[1] + " " + a[2] + " " + a[3];
    } else if (a.size() == 6 && a[0] == "simvar" && ParseDouble(a[3], &v) && ParseDouble(a[5], &limit)) {
      holds = [this, a, v] {
        bool ok = false;
        return Compare(sim_.world().GetVariable(a[1], a[4]), a[2], v, &ok) && ok;
      };
      what = a[1] + " " + a[2] + " " + a[3] + " " + a[4];
    } else if (a.size() == 4 && a[0] == "log" && ParseDouble(a[3], &limit)) {
      // The file is read again at each poll. One that does not exist yet reads as empty, so for an
      // ordinary text the wait goes on until the module has written it.
      holds = [a] {
        bool found = false;
        return ReadWholeFile(TessaroHostFolder() + "/" + os::SafeBaseName(a[1]), &found).find(a[2]) !=
               std::string::npos;
      };
      what = a[1] + " has \"" + a[2] + "\"";
    } else {
      return (*e = "usage: wait lvar NAME OP VALUE SECONDS | wait simvar NAME OP VALUE UNITS SECONDS | "
                   "wait log FILE TEXT SECONDS",
              false);
    }
    if (!(limit >= 0 && limit <= kMaxRunSeconds)) return (*e = "wait: SECONDS is at most a week", false);
    double waited = 0;
    // The condition is asked before the first step, so one that already holds costs no time. Steps
    // are 0.05 s and the last may pass the limit: with a limit of 0.12 the run ends at 0.15.
    for (; !holds() && waited < limit; waited += 0.05) sim_.Run(0.05);
    char buf[32];
    std::snprintf(buf, sizeof buf, " within %.2f s", waited);
    // The loop also ends when time runs out, so the condition is asked again to decide the result.
    // A timeout counts as one failed check and the scenario continues.
    Check(holds(), what + buf);
    return true;
  });
}

}  // namespace host
