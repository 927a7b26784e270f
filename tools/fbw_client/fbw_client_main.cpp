// fbw_client: a fly-by-wire test program as a user of the module would have one. It sends 256-byte records
// of air data to the module's "FBW_DataExchange" pipe and reads the 24-byte guidance reply to each.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os/named_pipe.h"

namespace {

// The defaults named here repeat the initial values in main; change both together.
const char* kHelp = R"(usage: fbw_client [options]

Sends records to the "FBW_DataExchange" pipe of a running module and prints the replies: roll command and
autopilot flag.

options:
  --pipes DIR      the folder of the pipe sockets (default: the platform's)
  --count N        records to send (default 20)
  --altitude FT    altitude of the records (default 5000; 0 makes the module ignore their air data)
  --cas KT         calibrated airspeed (default 250)
  --heading DEG    heading (default 90)
  --nan            put a NaN into the Mach field (the module refuses such records)
)";

// Writes the double's bits lowest byte first by shifting, so the layout does not depend on the
// host's byte order. There is no bounds check: offset + 8 must stay within the record.
void Put(uint8_t* record, int offset, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 8; ++i) record[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
}

// The reverse of Put: starts at the highest byte and shifts the others in below it.
double Get(const uint8_t* bytes, int offset) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[offset + i];
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 20;
  double altitude = 5000, cas = 250, heading = 90;
  bool nan = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Advances i past the value so that the loop does not take it for an option.
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "fbw_client: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (a == "--pipes") {
      os::SetPipeFolder(value());
    } else if (a == "--count") {
      // Text that is not a number gives 0: no records are sent, only the closing message.
      count = std::atoi(value());
    } else if (a == "--altitude") {
      altitude = std::atof(value());
    } else if (a == "--cas") {
      cas = std::atof(value());
    } else if (a == "--heading") {
      heading = std::atof(value());
    } else if (a == "--nan") {
      nan = true;
    } else {
      std::fprintf(stderr, "fbw_client: unknown option %s (see --help)\n", a.c_str());
      return 2;
    }
  }
  os::PipeClient pipe;
  const os::PipeStatus status = pipe.Connect("FBW_DataExchange");
  if (status != os::PipeStatus::Ok) {
    std::fprintf(stderr, "fbw_client: cannot connect to FBW_DataExchange: %s\n", os::PipeStatusText(status));
    return 1;
  }
  for (int n = 0; n < count; ++n) {
    // Starts at zero, so every field not set below is sent as 0.
    uint8_t record[256] = {};
    Put(record, 40, 0.0);                    // bank
    Put(record, 64, cas);                    // calibrated airspeed
    Put(record, 72, nan ? NAN : cas / 600);  // Mach
    Put(record, 80, altitude);
    Put(record, 88, 0.0);  // vertical speed
    Put(record, 152, heading);
    // A rough rise with altitude: 250 knots at 5000 feet gives about 270.8.
    Put(record, 168, cas * (1 + altitude / 60000.0));  // true airspeed
    const uint32_t active = 1;
    std::memcpy(record + 184, &active, 4);
    uint8_t reply[24];
    // Strictly one reply per record: the next is not sent until all 24 bytes are in. As n starts
    // at 0, it equals the number of records already answered when this fails.
    if (pipe.Write(record, sizeof record) != os::PipeStatus::Ok ||
        pipe.ReadExactly(reply, sizeof reply) != os::PipeStatus::Ok) {
      std::fprintf(stderr, "fbw_client: the module went away after %d records\n", n);
      return 1;
    }
    std::printf("record %d: roll command %.3f, autopilot %d\n", n + 1, Get(reply, 8), reply[16]);
  }
  const uint8_t close_message[] = {255, 0};
  // The result is ignored because the program ends here either way.
  pipe.Write(close_message, sizeof close_message);
  return 0;
}
