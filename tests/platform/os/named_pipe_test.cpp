/*
 * Runs pipe servers and clients against each other inside one process, over sockets in a temporary
 * folder that belongs to one test. A server creates a name, a client connects to it, and the
 * server's own Connect then accepts or turns away that client before data flows. The tests follow
 * that order and check the status at the steps where it can break: a taken name, a bad folder,
 * another user, a client that leaves and a cancelled wait.
 */
#include "platform/os/named_pipe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "platform/os/clock.h"
#include "platform/os/sync.h"

namespace {

class PipeTest : public ::testing::Test {
 protected:
  // The process id and a counter make the folder name unique, so tests and parallel runs do not
  // meet each other's sockets. The folder is only named here; Create makes it.
  void SetUp() override {
    static int counter = 0;
    folder_ = std::filesystem::temp_directory_path() /
              ("pipes_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    os::SetPipeFolder(folder_.string());
  }
  void TearDown() override {
    // Ends the user override even when a test stopped at a failed ASSERT before undoing it; the
    // setting is process-wide and would spoil the next test.
    os::SetPipeUserForTesting(static_cast<uid_t>(-1));
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path folder_;
};

TEST_F(PipeTest, FolderIsPrivateAndOneServerPerName) {
  os::PipeServer a, b;
  ASSERT_EQ(a.Create("\\\\.\\pipe\\MCDU_Input"), os::PipeStatus::Ok);
  struct stat st;
  ASSERT_EQ(::stat(folder_.c_str(), &st), 0);
  // The mask drops the file type bits that stat puts in st_mode, leaving the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Busy also shows that the Windows prefix is stripped: both spellings name the same pipe.
  // Closing the first server frees the name.
  EXPECT_EQ(b.Create("MCDU_Input"), os::PipeStatus::Busy);
  a.Close();
  EXPECT_EQ(b.Create("MCDU_Input"), os::PipeStatus::Ok);
  // A name becomes one component of a path in the pipe folder, so empty names, dot-dot and both
  // separators are rejected.
  for (const char* bad : {"", "..", "a/b", "a\\b"}) EXPECT_EQ(a.Create(bad), os::PipeStatus::BadName) << bad;
}

TEST_F(PipeTest, ABrokenFolderIsRefused) {
  std::filesystem::create_directories(folder_.parent_path());
  // The folder's path is a symbolic link here, and Create must not follow it even though the
  // target exists.
  std::filesystem::create_directory_symlink("/tmp", folder_);
  os::PipeServer server;
  EXPECT_EQ(server.Create("X"), os::PipeStatus::Unsafe);
  std::filesystem::remove(folder_);
}

TEST_F(PipeTest, BytesFlowBothWaysAndAVanishedClientIsClosed) {
  os::PipeServer server;
  ASSERT_EQ(server.Create("FBW_DataExchange"), os::PipeStatus::Ok);
  {
    os::PipeClient client;
    // The client's Connect returns before the server has accepted, so one thread can play both
    // sides without blocking.
    ASSERT_EQ(client.Connect("FBW_DataExchange"), os::PipeStatus::Ok);
    ASSERT_EQ(server.Connect(), os::PipeStatus::Ok);
    const uint8_t keys[] = {1, 2, 3};
    ASSERT_EQ(client.Write(keys, 3), os::PipeStatus::Ok);
    uint8_t buf[8];
    size_t got = 0;
    // Read returns what has arrived, 3 bytes for a buffer of 8, while ReadExactly waits for the
    // full count.
    ASSERT_EQ(server.Read(buf, sizeof buf, &got), os::PipeStatus::Ok);
    EXPECT_EQ(got, 3u);
    ASSERT_EQ(server.Write("reply", 5), os::PipeStatus::Ok);
    char reply[5];
    ASSERT_EQ(client.ReadExactly(reply, 5), os::PipeStatus::Ok);
    EXPECT_EQ(std::string(reply, 5), "reply");
  }
  uint8_t buf[8];
  size_t got = 0;
  // The client was destroyed at the end of the block, which the server sees as Closed. Disconnect
  // drops that connection, and the same server can then accept the next client without a new
  // Create.
  EXPECT_EQ(server.Read(buf, sizeof buf, &got), os::PipeStatus::Closed);
  server.Disconnect();
  os::PipeClient next;
  ASSERT_EQ(next.Connect("FBW_DataExchange"), os::PipeStatus::Ok);
  EXPECT_EQ(server.Connect(), os::PipeStatus::Ok);
}

TEST_F(PipeTest, AClientOfAnotherUserIsRefused) {
  os::PipeServer server;
  ASSERT_EQ(server.Create("MCDU_Input"), os::PipeStatus::Ok);
  // The server now expects a user id one above the real one, so this process's own client looks
  // like a stranger. Its Connect still succeeds because the check happens when the server accepts.
  os::SetPipeUserForTesting(::geteuid() + 1);
  os::PipeClient stranger;
  ASSERT_EQ(stranger.Connect("MCDU_Input"), os::PipeStatus::Ok);
  EXPECT_EQ(server.Connect(), os::PipeStatus::Refused);
  EXPECT_FALSE(server.Connected());
  uint8_t b;
  EXPECT_EQ(stranger.ReadExactly(&b, 1), os::PipeStatus::Closed);
  os::SetPipeUserForTesting(static_cast<uid_t>(-1));
  os::PipeClient own;
  ASSERT_EQ(own.Connect("MCDU_Input"), os::PipeStatus::Ok);
  EXPECT_EQ(server.Connect(), os::PipeStatus::Ok);
}

TEST_F(PipeTest, AnotherUserCannotEvenReachTheSocket) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  os::PipeServer server;
  ASSERT_EQ(server.Create("MCDU_Input"), os::PipeStatus::Ok);
  const std::string path = os::PipeSocketPath("MCDU_Input");
  // The user id is dropped in a child, since the test process could not get root back. _exit skips
  // the parent's copied cleanup and test reporting. Exit code 3 means setuid failed, 0 that the
  // client got in, 1 that it was kept out.
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setuid(65534) != 0) ::_exit(3);
    os::PipeClient client;
    ::_exit(client.Connect("MCDU_Input") == os::PipeStatus::Ok ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST_F(PipeTest, CancelEndsAPendingConnectAndAPendingRead) {
  os::VirtualClockScope virtual_time;
  os::PipeServer server;
  ASSERT_EQ(server.Create("P"), os::PipeStatus::Ok);
  // Starts as Ok so that Cancelled can only come from the thread. It is read after Join, when the
  // thread has finished writing it.
  os::PipeStatus connect_result = os::PipeStatus::Ok;
  os::Thread waiter;
  ASSERT_TRUE(waiter.Start([&] { connect_result = server.Connect(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let it block for real
  server.Cancel();
  ASSERT_TRUE(waiter.Join());
  EXPECT_EQ(connect_result, os::PipeStatus::Cancelled);

  os::PipeServer reader_side;
  ASSERT_EQ(reader_side.Create("Q"), os::PipeStatus::Ok);
  os::PipeClient client;
  ASSERT_EQ(client.Connect("Q"), os::PipeStatus::Ok);
  ASSERT_EQ(reader_side.Connect(), os::PipeStatus::Ok);
  os::PipeStatus read_result = os::PipeStatus::Ok;
  os::Thread reader;
  ASSERT_TRUE(reader.Start([&] {
    uint8_t b[4];
    size_t got;
    read_result = reader_side.Read(b, sizeof b, &got);
  }));
  // A real pause, not os::Sleep, gives the reader time to block in Read before Cancel.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  reader_side.Cancel();
  ASSERT_TRUE(reader.Join());
  EXPECT_EQ(read_result, os::PipeStatus::Cancelled);
}

}  // namespace
