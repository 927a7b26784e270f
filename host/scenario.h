#pragma once
// Scenario files: a plain list of commands that the host plays in order, one per line. They are the demo,
// the end-to-end tests and the way to reproduce a fault. The README lists the commands.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/sd_page_selector.h"
#include "host/sim_host.h"

namespace host {

struct ScenarioOptions {
  std::string out_folder = "out";
  bool verbose = false;
};

class ScenarioPlayer {
 public:
  // A command gets its words (after the command name) and returns false with a message on failure.
  using Command = std::function<bool(const std::vector<std::string>& args, std::string* error)>;

  ScenarioPlayer(SimHost& sim, ScenarioOptions options);

  // Adds a command (a subsystem's own panel logic, say). Names are unique.
  void AddCommand(const std::string& name, Command command);

  // Plays a file; returns the number of failed checks, or -1 when the file cannot be played (bad command,
  // bad arguments, a module that will not load): the message says which line.
  int PlayFile(const std::string& path);
  int PlayText(const std::string& text, const std::string& source_name);

  int checks_passed() const { return checks_passed_; }
  int checks_failed() const { return checks_failed_; }

  // Splits a line into words; double quotes group words, with \" \\ and \n inside them.
  static bool SplitLine(const std::string& line, std::vector<std::string>* words, std::string* error);

  // Records the outcome of a check (commands that check call this).
  void Check(bool ok, const std::string& what);
  const ScenarioOptions& options() const { return options_; }
  SimHost& sim() { return sim_; }

 private:
  void AddBuiltins();

  SimHost& sim_;
  ScenarioOptions options_;
  std::map<std::string, Command> commands_;
  int checks_passed_ = 0;
  int checks_failed_ = 0;
  std::string location_;
  std::unique_ptr<SdPageSelector> sd_pages_;  // the aircraft's lower ECAM page choice, once switched on
  bool sd_pages_on_ = false;
};

// Splits "KEY=VALUE" words of a command into a map; the other words stay in order.
void SplitOptions(const std::vector<std::string>& args, std::vector<std::string>* plain,
                  std::map<std::string, std::string>* options);
// A finite number in the C locale, the whole word; false for anything else (nan, inf, 1e999, "5x").
bool ParseDouble(const std::string& s, double* out);
// Compares with OP, one of == != < <= > >= (equality within 1e-9); false for another OP.
bool Compare(double a, const std::string& op, double b, bool* ok);

// Resolves a file named in a scenario: absolute as is, else under the given folder.
std::string ResolveIn(const std::string& folder, const std::string& name);

}  // namespace host
