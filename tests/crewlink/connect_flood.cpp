// A hostile peer of our own, in a process of its own so that its memory is not the module's: from one
// loopback address it opens stream connections to a server end as fast as the library lets it, holds those
// that are taken (or closes each at once) and reports how many were made. Usage:
//   crewlink_connect_flood FROM_ADDRESS SERVER_ADDRESS PORT ATTEMPTS hold|close
#include <arpa/inet.h>
#include <udt/udt.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

sockaddr_in Ipv4(const char* address, int port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  inet_pton(AF_INET, address, &sa.sin_addr);
  sa.sin_port = htons(static_cast<uint16_t>(port));
  return sa;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s FROM_ADDRESS SERVER_ADDRESS PORT ATTEMPTS hold|close\n", argv[0]);
    return 2;
  }
  const sockaddr_in from = Ipv4(argv[1], 0), server = Ipv4(argv[2], std::atoi(argv[3]));
  const int attempts = std::atoi(argv[4]);
  const bool hold = std::string(argv[5]) == "hold";
  UDT::startup();
  // Blocking connects, several at once (a refused non-blocking one ends this version of the library's
  // process: its handshake thread throws where it may not).
  constexpr int kThreads = 8;
  std::vector<std::vector<UDTSOCKET>> held(kThreads);
  std::atomic<int> next{0}, made{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      while (next++ < attempts) {
        const UDTSOCKET s = UDT::socket(AF_INET, SOCK_STREAM, 0);
        UDT::bind(s, reinterpret_cast<const sockaddr*>(&from), sizeof from);
        const bool connected =
            UDT::connect(s, reinterpret_cast<const sockaddr*>(&server), sizeof server) == 0;
        made += connected;
        if (hold && connected)
          held[t].push_back(s);
        else
          UDT::close(s);
      }
    });
  for (std::thread& t : threads) t.join();
  std::printf("attempts %d connected %d\n", attempts, made.load());
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // held while the other side looks
  for (const auto& sockets : held)
    for (UDTSOCKET s : sockets) UDT::close(s);
  // The process ends without the library's clean-up: what it still holds goes with the process.
  std::_Exit(0);
}
