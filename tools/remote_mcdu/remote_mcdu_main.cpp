// remote_mcdu: a remote MCDU display as a user of the module would have one. It sends key codes to the
// module's "MCDU_Input" pipe and reads back the screen image "MCDU_Dspl.png".
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/draw/png_image.h"
#include "platform/os/named_pipe.h"

namespace {

const char* kHelp = R"(usage: remote_mcdu [options] KEY...

Sends MCDU key codes (0-68, one byte each, all in one write) to the "MCDU_Input" pipe of a running module,
then the close message (255, 0), and reads the screen image back.

options:
  --pipes DIR     the folder of the pipe sockets (default: the platform's)
  --image FILE    the screen image to read afterwards (MCDU_Dspl.png in the Documents folder's Tessaro folder)
  --wait MS       milliseconds to wait for the image to change (default 2000)
  --out FILE      copy the image read to FILE
)";

// Callers need no reason for a failure: a picture that cannot be read just counts as not there
// yet, both before the keys are sent and while polling.
bool ReadImage(const std::string& path, draw::RgbaImage* image) {
  return draw::ReadPng(path, image, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  std::string image_path, out;
  int wait_ms = 2000;
  std::vector<uint8_t> keys;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option given last, without its value, fails this test and drops through to the key
    // parser, which rejects it with exit code 2.
    if ((a == "--pipes" || a == "--image" || a == "--wait" || a == "--out") && i + 1 < argc) {
      const std::string v = argv[++i];
      if (a == "--pipes") os::SetPipeFolder(v);
      if (a == "--image") image_path = v;
      if (a == "--wait") wait_ms = std::atoi(v.c_str());
      if (a == "--out") out = v;
    } else if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    } else {
      char* end;
      const long code = std::strtol(a.c_str(), &end, 10);
      // Anything left over after the number, as in 12x, refuses the argument; the upper limit also
      // keeps 255, the first byte of the close message, from being sent as a key.
      if (*end || code < 0 || code > 68) {
        std::fprintf(stderr, "remote_mcdu: '%s' is not a key code 0-68 (see --help)\n", a.c_str());
        return 2;
      }
      keys.push_back(static_cast<uint8_t>(code));
    }
  }
  if (image_path.empty()) {
    const char* home = std::getenv("HOME");
    image_path = std::string(home ? home : ".") + "/Documents/Kestrane/Tessaro/MCDU_Dspl.png";
  }

  draw::RgbaImage before;
  // Read before anything is sent, because the polling below recognises the answer by its
  // difference from this picture.
  const bool had_image = ReadImage(image_path, &before);
  os::PipeClient pipe;
  const os::PipeStatus status = pipe.Connect("MCDU_Input");
  if (status != os::PipeStatus::Ok) {
    std::fprintf(stderr, "remote_mcdu: cannot connect to MCDU_Input: %s\n", os::PipeStatusText(status));
    return 1;
  }
  if (!keys.empty() && pipe.Write(keys.data(), keys.size()) != os::PipeStatus::Ok) {
    std::fprintf(stderr, "remote_mcdu: the module went away\n");
    return 1;
  }
  draw::RgbaImage after;
  bool changed = false;
  // With 2000 ms this reads the file up to 101 times, at 0, 20 and so on to 2000; the time the
  // reads themselves take is not counted. Without an earlier picture the first readable one counts
  // as a change, while a redraw with equal pixels does not.
  for (int waited = 0; waited <= wait_ms && !changed; waited += 20) {
    changed = ReadImage(image_path, &after) && (!had_image || after.pixels != before.pixels);
    if (!changed) ::usleep(20000);
  }
  // Sent after the wait, whether or not the picture changed; its status is ignored because the
  // exit code depends on the picture.
  const uint8_t close_message[] = {255, 0};
  pipe.Write(close_message, sizeof close_message);
  if (!changed) {
    std::fprintf(stderr, "remote_mcdu: the screen image did not change within %d ms\n", wait_ms);
    return 1;
  }
  std::printf("screen image %dx%d read from %s\n", after.width, after.height, image_path.c_str());
  std::string error;
  if (!out.empty() && !draw::WritePng(out, after, &error)) {
    std::fprintf(stderr, "remote_mcdu: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
