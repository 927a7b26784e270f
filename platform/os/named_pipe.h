#pragma once
// Named pipes as local stream sockets. Every pipe name is one socket in a folder that only the user can
// enter (mode 0700); a server serves one client at a time and refuses a client of another user id. A pending
// connect or read can be cancelled from another thread, so that a shutdown never waits on a peer.
//
// Byte streams keep no message boundaries: a reader frames what it reads itself.
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace os {

// The folder of the pipe sockets (host path). Default: $XDG_RUNTIME_DIR/tessaro-pipes when that is set,
// else /tmp/tessaro-pipes-<uid>. The host, the tools and the tests may set their own.
std::string PipeFolder();
void SetPipeFolder(const std::string& host_path);

// The user id whose clients a server accepts: the process's own unless a test names another.
uid_t PipeUser();
void SetPipeUserForTesting(uid_t uid);

// The socket path of a pipe ("\\.\pipe\NAME" or "NAME"); empty when the name is not a plain name or the
// path would not fit a socket address.
std::string PipeSocketPath(const std::string& pipe_name);

enum class PipeStatus {
  Ok,
  Busy,       // another server holds the name (ERROR_PIPE_BUSY)
  BadName,    // not a plain pipe name, or the path is too long
  Unsafe,     // the folder is not a folder of this user with mode 0700
  NotFound,   // no server listens (client side)
  Cancelled,  // Cancel was called
  Refused,    // a client of another user id was turned away
  Closed,     // the peer has gone
  Failed,     // any other system error (errno holds it)
};
const char* PipeStatusText(PipeStatus status);
// The Windows error code the modules log for a status (231 for Busy, 995 for Cancelled, ...).
uint32_t PipeStatusCode(PipeStatus status);

class PipeServer {
 public:
  PipeServer();
  ~PipeServer();
  PipeServer(const PipeServer&) = delete;
  PipeServer& operator=(const PipeServer&) = delete;

  // Creates the pipe's one instance.
  PipeStatus Create(const std::string& pipe_name);
  bool Valid() const { return listen_fd_ >= 0; }

  // Waits for a client. A client that connected before the call counts; one of another user id is closed
  // at once and Refused comes back (call again to wait for the next).
  PipeStatus Connect();
  bool Connected() const { return client_fd_ >= 0; }

  // Reads what has come, up to size bytes (blocking until at least one byte, the end of the client or a
  // cancel). Ok with *got > 0; Closed when the client has gone. Meanwhile every other client that connects
  // is turned away at once, so that nothing it sends is read after the served one leaves. With a timeout
  // (milliseconds of real time, 0 or more): Ok with *got 0 when nothing came within it.
  PipeStatus Read(void* buffer, size_t size, size_t* got, int timeout_ms = -1);
  // Writes every byte; Closed when the client has gone.
  PipeStatus Write(const void* data, size_t size);

  // Ends the connection with the current client; the pipe stays and may connect the next one.
  void Disconnect();
  // Removes the pipe.
  void Close();

  // Any thread: the pending Connect or Read and every later one return Cancelled at once.
  void Cancel();
  bool CancelRequested() const { return cancelled_.load(); }
  // The clients turned away since the last call.
  uint32_t TakeTurnedAway() { return turned_away_.exchange(0); }

 private:
  // Ok with *timed_out set when timeout_ms (negative: none) passed first.
  PipeStatus WaitReadable(int fd, int timeout_ms = -1, bool* timed_out = nullptr);

  int listen_fd_ = -1;
  int client_fd_ = -1;
  int lock_fd_ = -1;  // held while the pipe exists: the one-instance rule
  int cancel_fd_ = -1;
  std::atomic<bool> cancelled_{false};
  std::atomic<uint32_t> turned_away_{0};
  std::string socket_path_;
};

class PipeClient {
 public:
  PipeClient() = default;
  ~PipeClient();
  PipeClient(const PipeClient&) = delete;
  PipeClient& operator=(const PipeClient&) = delete;

  PipeStatus Connect(const std::string& pipe_name);
  bool Connected() const { return fd_ >= 0; }
  PipeStatus Write(const void* data, size_t size);
  // Reads exactly size bytes; Closed when the server ends first.
  PipeStatus ReadExactly(void* buffer, size_t size);
  // The same for a peer that answers at once (a reply to a record just written): the caller stays on the
  // platform clock, so virtual time does not run on while it waits; Failed after timeout_ms of real time.
  PipeStatus ReadReply(void* buffer, size_t size, int timeout_ms);
  void Close();

 private:
  int fd_ = -1;
};

}  // namespace os
