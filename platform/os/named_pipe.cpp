/*
 * Carries byte streams between local processes over Unix stream sockets, each named by a file in
 * one folder. A server takes the name's lock in Create, then goes round Connect, Read and Write,
 * and Disconnect for one client after another, until Close gives the name back. Its sockets do not
 * block: it tries the call first and polls only when the kernel has nothing to give, with the
 * cancel descriptor in the same poll. The client's socket does block, and its calls simply loop
 * until every byte has moved. Server waits and ReadExactly sit in an IdleScope, so virtual time
 * can pass while the peer is silent.
 */
#include "platform/os/named_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "platform/os/clock.h"
#include "platform/os/paths.h"

namespace os {
namespace {

// Guards g_folder, since a string must not be read while another thread assigns it.
std::mutex g_folder_mutex;
std::string g_folder;  // empty: the default
// The value -1 means that no user was set; PipeUser then answers with the effective user id.
std::atomic<uid_t> g_pipe_user{static_cast<uid_t>(-1)};

// A relative XDG_RUNTIME_DIR is ignored, as the folder would then depend on the working directory.
// The user id keeps the folders of several users in /tmp apart: user 1000 gets
// /tmp/tessaro-pipes-1000.
std::string DefaultFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') return std::string(runtime) + "/tessaro-pipes";
  return "/tmp/tessaro-pipes-" + std::to_string(::geteuid());
}

// The folder exists, is a folder (not a link) of this user and nobody else may enter it.
bool EnsureFolder(const std::string& folder) {
  const size_t slash = folder.rfind('/');
  // The result of MakeFolders is not needed: without the parent the mkdir below fails. A folder
  // directly under the root has its slash at 0 and no parent to make.
  if (slash != std::string::npos && slash > 0) MakeFolders(folder.substr(0, slash));
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  // lstat looks at the entry itself, so a link fails the folder test even when it points to a good
  // folder. This also judges a folder that mkdir found already there.
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  // 077 covers the rights of group and others. A mode of 0755 leaves 055 and is narrowed to 0700;
  // a mode of 0700 leaves 0 and stays as it is.
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return false;
  return true;
}

// Waits until fd has the events or the cancel descriptor fires, outside the platform clock.
PipeStatus WaitFor(int fd, short events, int cancel_fd, const std::atomic<bool>& cancelled) {
  for (;;) {
    if (cancelled.load()) return PipeStatus::Cancelled;
    pollfd fds[2] = {{fd, events, 0}, {cancel_fd, POLLIN, 0}};
    int n;
    {
      IdleScope idle;
      n = ::poll(fds, cancel_fd >= 0 ? 2 : 1, -1);
    }
    // Asked again after the poll, so that a cancel wins over a descriptor that became ready at the
    // same time.
    if (cancelled.load()) return PipeStatus::Cancelled;
    if (n < 0) {
      if (errno == EINTR) continue;
      return PipeStatus::Failed;
    }
    // Any event ends the wait, a hang-up or an error included; the caller's next accept or send
    // then reports what happened.
    if (fds[0].revents != 0) return PipeStatus::Ok;
  }
}

}  // namespace

std::string PipeFolder() {
  std::lock_guard<std::mutex> lock(g_folder_mutex);
  return g_folder.empty() ? DefaultFolder() : g_folder;
}

void SetPipeFolder(const std::string& host_path) {
  std::lock_guard<std::mutex> lock(g_folder_mutex);
  g_folder = host_path;
}

uid_t PipeUser() {
  // Loaded once, so that the value compared and the value returned are the same.
  const uid_t u = g_pipe_user.load();
  return u == static_cast<uid_t>(-1) ? ::geteuid() : u;
}

void SetPipeUserForTesting(uid_t uid) { g_pipe_user.store(uid); }

// The prefix is optional: \\.\pipe\abc and abc both give the entry abc in the pipe folder.
// Separators and the dot names are refused because the name must stay a single entry of that
// folder, and an empty result is the only sign of a bad name.
std::string PipeSocketPath(const std::string& pipe_name) {
  std::string name = pipe_name;
  static const std::string kPrefix = "\\\\.\\pipe\\";
  if (name.compare(0, kPrefix.size(), kPrefix) == 0) name = name.substr(kPrefix.size());
  if (name.empty() || name.size() > 64 || name == "." || name == "..") return "";
  for (char c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return "";
  const std::string path = PipeFolder() + "/" + name;
  // Linux gives sun_path 108 bytes and the terminating zero needs one, so 107 characters is the
  // longest path that passes. With the folder /run/user/1000/tessaro-pipes (28 characters) even a
  // name of 64 fits: 28 + 1 + 64 = 93.
  if (path.size() >= sizeof(sockaddr_un{}.sun_path)) return "";
  return path;
}

const char* PipeStatusText(PipeStatus status) {
  switch (status) {
    case PipeStatus::Ok:
      return "ok";
    case PipeStatus::Busy:
      return "pipe busy";
    case PipeStatus::BadName:
      return "bad pipe name";
    case PipeStatus::Unsafe:
      return "pipe folder not private";
    case PipeStatus::NotFound:
      return "no such pipe";
    case PipeStatus::Cancelled:
      return "cancelled";
    case PipeStatus::Refused:
      return "client of another user refused";
    case PipeStatus::Closed:
      return "peer gone";
    case PipeStatus::Failed:
      return "system error";
  }
  return "?";
}

uint32_t PipeStatusCode(PipeStatus status) {
  switch (status) {
    case PipeStatus::Ok:
      return 0;
    case PipeStatus::Busy:
      return 231;  // ERROR_PIPE_BUSY
    case PipeStatus::BadName:
      return 123;  // ERROR_INVALID_NAME
    case PipeStatus::Unsafe:
      return 5;  // ERROR_ACCESS_DENIED
    case PipeStatus::NotFound:
      return 2;  // ERROR_FILE_NOT_FOUND
    case PipeStatus::Cancelled:
      return 995;  // ERROR_OPERATION_ABORTED
    case PipeStatus::Refused:
      return 5;
    case PipeStatus::Closed:
      return 109;  // ERROR_BROKEN_PIPE
    case PipeStatus::Failed:
      return 31;  // ERROR_GEN_FAILURE
  }
  return 31;
}

PipeServer::PipeServer() { cancel_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

PipeServer::~PipeServer() {
  Close();
  if (cancel_fd_ >= 0) ::close(cancel_fd_);
}

PipeStatus PipeServer::Create(const std::string& pipe_name) {
  if (Valid()) return PipeStatus::Busy;
  const std::string path = PipeSocketPath(pipe_name);
  if (path.empty()) return PipeStatus::BadName;
  if (!EnsureFolder(PipeFolder())) return PipeStatus::Unsafe;

  // One instance per name: the lock is held for the life of the pipe, and dies with the process.
  lock_fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd_ < 0) return PipeStatus::Failed;
  // The lock must be won before the old socket file is removed, or a second server would delete
  // the socket of a live one. flock belongs to the open file, so a second PipeServer in the same
  // process is told Busy too.
  if (::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    // Kept before the close, which may change errno.
    const bool busy = errno == EWOULDBLOCK;
    ::close(lock_fd_);
    lock_fd_ = -1;
    return busy ? PipeStatus::Busy : PipeStatus::Failed;
  }
  ::unlink(path.c_str());  // left by a server that died
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The address was zeroed and the copy stops one byte short, so the path stays terminated.
  path.copy(addr.sun_path, sizeof addr.sun_path - 1);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
    // Failed promises the caller the errno of the call that failed, so it is saved across the
    // clean-up.
    const int saved = errno;
    if (fd >= 0) ::close(fd);
    ::close(lock_fd_);
    lock_fd_ = -1;
    errno = saved;
    return PipeStatus::Failed;
  }
  ::chmod(path.c_str(), 0600);
  // Set only once the socket listens: Valid() looks at this descriptor, so a half-made pipe never
  // counts as valid.
  listen_fd_ = fd;
  socket_path_ = path;
  return PipeStatus::Ok;
}

PipeStatus PipeServer::Connect() {
  if (!Valid()) return PipeStatus::Failed;
  // The current client is kept; Disconnect must come first to get the next one.
  if (Connected()) return PipeStatus::Ok;
  for (;;) {
    const PipeStatus waited = WaitFor(listen_fd_, POLLIN, cancel_fd_, cancelled_);
    if (waited != PipeStatus::Ok) return waited;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      // The client may have gone between the poll and the accept. The listening socket does not
      // block, so this shows as an error and the wait starts again.
      if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED) continue;
      return PipeStatus::Failed;
    }
    // The kernel recorded these credentials when the client connected. If they cannot be read, the
    // client is refused like one of another user.
    ucred peer{};
    socklen_t len = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != PipeUser()) {
      ::close(fd);
      return PipeStatus::Refused;
    }
    client_fd_ = fd;
    return PipeStatus::Ok;
  }
}

PipeStatus PipeServer::Read(void* buffer, size_t size, size_t* got, int timeout_ms) {
  *got = 0;
  if (!Connected()) return PipeStatus::Closed;
  // A recv of 0 bytes returns 0, which would look like the end of the client below.
  if (size == 0) return PipeStatus::Ok;
  for (;;) {
    const ssize_t n = ::recv(client_fd_, buffer, size, 0);
    if (n > 0) {
      *got = static_cast<size_t>(n);
      return PipeStatus::Ok;
    }
    if (n == 0) return PipeStatus::Closed;
    if (errno == ECONNRESET || errno == EPIPE) return PipeStatus::Closed;
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return PipeStatus::Failed;
    bool timedOut = false;
    const PipeStatus waited = WaitReadable(client_fd_, timeout_ms, &timedOut);
    // After a timeout this is Ok with *got still 0; otherwise the loop goes back to recv for the
    // bytes that arrived.
    if (waited != PipeStatus::Ok || timedOut) return waited;
  }
}

PipeStatus PipeServer::WaitReadable(int fd, int timeout_ms, bool* timed_out) {
  for (;;) {
    if (cancelled_.load()) return PipeStatus::Cancelled;
    // A negative descriptor (no cancel pipe) is left out by poll.
    pollfd fds[3] = {{fd, POLLIN, 0}, {listen_fd_, POLLIN, 0}, {cancel_fd_, POLLIN, 0}};
    int n;
    {
      IdleScope idle;
      n = ::poll(fds, 3, timeout_ms < 0 ? -1 : timeout_ms);
    }
    if (cancelled_.load()) return PipeStatus::Cancelled;
    if (n == 0 && timeout_ms >= 0 && timed_out) {
      *timed_out = true;
      return PipeStatus::Ok;
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      return PipeStatus::Failed;
    }
    // The served client first: when it has gone, the one waiting is the next client, not a second one.
    if (fds[0].revents != 0) return PipeStatus::Ok;
    if (fds[1].revents & POLLIN) {
      // Accepted only to be closed: left in the queue, it would keep the listening socket readable
      // and the poll would return at once each time round.
      const int other = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (other >= 0) {
        ::close(other);
        turned_away_.fetch_add(1);
      }
    }
  }
}

PipeStatus PipeServer::Write(const void* data, size_t size) {
  if (!Connected()) return PipeStatus::Closed;
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    // MSG_NOSIGNAL turns a vanished client into EPIPE; without it SIGPIPE would by default end the
    // process.
    const ssize_t n = ::send(client_fd_, p, size, MSG_NOSIGNAL);
    if (n > 0) {
      // send may take only a part: of 10 bytes with 4 taken, the next round starts at the fifth
      // with 6 left.
      p += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && (errno == EPIPE || errno == ECONNRESET)) return PipeStatus::Closed;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return PipeStatus::Failed;
    // A client that does not read fills the socket: wait, but never past a cancel.
    const PipeStatus waited = WaitFor(client_fd_, POLLOUT, cancel_fd_, cancelled_);
    if (waited != PipeStatus::Ok) return waited;
  }
  return PipeStatus::Ok;
}

void PipeServer::Disconnect() {
  // Makes a call without a client harmless, which Close relies on.
  if (client_fd_ < 0) return;
  ::shutdown(client_fd_, SHUT_RDWR);
  ::close(client_fd_);
  client_fd_ = -1;
}

void PipeServer::Close() {
  Disconnect();
  if (listen_fd_ >= 0) {
    ::close(listen_fd_);
    listen_fd_ = -1;
    ::unlink(socket_path_.c_str());  // before the lock goes, so that a new server never loses its socket
  }
  // Closing the descriptor releases the lock. The lock file itself stays in the folder, and the
  // next Create of that name opens it again.
  if (lock_fd_ >= 0) {
    ::close(lock_fd_);
    lock_fd_ = -1;
  }
}

void PipeServer::Cancel() {
  // The flag comes before the wake-up because the waits decide by the flag alone. Nothing clears
  // it or drains the descriptor, so a cancel lasts for the life of the object, even across Close
  // and Create.
  cancelled_.store(true);
  if (cancel_fd_ >= 0) {
    const uint64_t one = 1;
    // The result does not matter: the write is refused only when the counter is full, and then the
    // descriptor is readable anyway.
    [[maybe_unused]] const ssize_t n = ::write(cancel_fd_, &one, sizeof one);
  }
}

PipeClient::~PipeClient() { Close(); }

PipeStatus PipeClient::Connect(const std::string& pipe_name) {
  Close();
  const std::string path = PipeSocketPath(pipe_name);
  if (path.empty()) return PipeStatus::BadName;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return PipeStatus::Failed;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  path.copy(addr.sun_path, sizeof addr.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    // ENOENT means no socket file, ECONNREFUSED a file whose server no longer listens; for the
    // caller both mean that there is no server.
    return saved == ENOENT || saved == ECONNREFUSED ? PipeStatus::NotFound
           : saved == EACCES                        ? PipeStatus::Unsafe
                                                    : PipeStatus::Failed;
  }
  fd_ = fd;
  return PipeStatus::Ok;
}

PipeStatus PipeClient::Write(const void* data, size_t size) {
  if (fd_ < 0) return PipeStatus::Closed;
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::send(fd_, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno == EPIPE || errno == ECONNRESET ? PipeStatus::Closed : PipeStatus::Failed;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return PipeStatus::Ok;
}

// When the server ends midway, the bytes read so far are in the buffer, but their number is not
// reported; the caller should treat the buffer as incomplete.
PipeStatus PipeClient::ReadExactly(void* buffer, size_t size) {
  if (fd_ < 0) return PipeStatus::Closed;
  auto* p = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    ssize_t n;
    {
      IdleScope idle;
      n = ::recv(fd_, p, size, 0);
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) return PipeStatus::Closed;
    if (n < 0) return errno == ECONNRESET ? PipeStatus::Closed : PipeStatus::Failed;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return PipeStatus::Ok;
}

PipeStatus PipeClient::ReadReply(void* buffer, size_t size, int timeout_ms) {
  if (fd_ < 0) return PipeStatus::Closed;
  auto* p = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    pollfd fds = {fd_, POLLIN, 0};
    const int ready = ::poll(&fds, 1, timeout_ms);
    if (ready < 0 && errno == EINTR) continue;
    // A timeout (0) and a poll error both end as Failed; after a timeout errno says nothing about
    // the cause.
    if (ready <= 0) return PipeStatus::Failed;
    const ssize_t n = ::recv(fd_, p, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) return PipeStatus::Closed;
    if (n < 0) return errno == ECONNRESET ? PipeStatus::Closed : PipeStatus::Failed;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return PipeStatus::Ok;
}

void PipeClient::Close() {
  if (fd_ >= 0) ::close(fd_);
  // Reset so that Close can be repeated, as Connect and the destructor both call it.
  fd_ = -1;
}

}  // namespace os
