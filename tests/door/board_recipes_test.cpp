// The README's recipes for running the door under a board, run as written: each recipe's lines
// are read from the README itself, with /opt/quips (the door's folder, the door installed in it)
// and /bbs (the board's node folders) placed in a folder of the test's own.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "door_texts.h"
#include "remote_caller.h"

namespace {

using door_test::kAddLinePrompt;
using door_test::kEnterQuip;
using door_test::kQuipAdded;
using door_test::RemoteCall;
using HandOver = RemoteCall::HandOver;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The indented lines after "<!-- recipe: name -->", without their indent.
std::vector<std::string> Recipe(const std::string& name) {
  std::ifstream readme(std::string(QUIPS_SOURCE_DIR) + "/README.md");
  std::vector<std::string> lines;
  std::string line;
  bool in_recipe = false;
  while (std::getline(readme, line)) {
    if (line == "<!-- recipe: " + name + " -->") {
      in_recipe = true;
    } else if (in_recipe && line.starts_with("    ")) {
      lines.push_back(line.substr(4));
    } else if (in_recipe) {
      break;
    }
  }
  return lines;
}

// The value after "field:" in a board's door entry.
std::string Field(const std::vector<std::string>& entry, const std::string& field) {
  for (const std::string& line : entry) {
    const std::size_t at = line.find_first_not_of(' ');
    if (at != std::string::npos && line.compare(at, field.size() + 2, field + ": ") == 0)
      return line.substr(at + field.size() + 2);
  }
  return "";
}

std::vector<std::string> Quoted(const std::string& text) {
  std::vector<std::string> values;
  const std::regex quoted("\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), quoted);
       it != std::sregex_iterator(); ++it)
    values.push_back((*it)[1]);
  return values;
}

std::string Replaced(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// The folders a recipe names, under a temporary root: the door's folder with its configuration
// and the door itself, and a folder for each node.
class BoardRecipes : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int com = 1; com <= 4; ++com) unsetenv(("TQ_COM" + std::to_string(com)).c_str());
    char pattern[] = "/tmp/quips-recipes-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    door_ = root_ + "/opt/quips";
    std::filesystem::create_directories(door_);
    std::filesystem::create_directories(root_ + "/bbs/node1");
    std::filesystem::create_directories(root_ + "/bbs/node2");
    // The door as installed there: a script that runs the built one by its full name, since a
    // sanitizer's runtime started by a bare name found on the PATH hangs under libfaketime.
    std::ofstream(door_ + "/quips") << "#!/bin/sh\nexec " << QUIPS_BINARY << " \"$@\"\n";
    std::filesystem::permissions(door_ + "/quips", std::filesystem::perms::owner_all);
    // Its first line names no file: every run gives its own.
    std::ofstream(door_ + "/DOORCONF.CFG")
        << "NOWHERE.SYS\r\nQuorvane Test Board\r\nPat\r\nSysop\r\n";
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // A recipe's text with its folders where the test keeps them.
  std::string Placed(const std::string& text) const {
    return Replaced(Replaced(text, "/opt/quips", door_), "/bbs", root_ + "/bbs");
  }

  // A DOOR32.SYS as a board writes it for a telnet caller on a node.
  std::string WriteDoor32(int node, const std::string& name, int handle) const {
    const std::string path = root_ + "/bbs/node" + std::to_string(node) + "/door32.sys";
    std::ofstream(path, std::ios::binary) << "2\n"
                                          << handle << "\n38400\nTest Board v1\n"
                                          << node << "\n"
                                          << name << "\nalias\n"
                                          << "100\n90\n1\n"
                                          << node << "\n";
    return path;
  }

  // The program and environment of a board's abracadabra entry, {dropFilePath} and {srvPort}
  // filled in as the board fills them.
  struct Run {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::string directory;
    std::string io;
  };
  Run EntryRun(const std::vector<std::string>& entry, const std::string& drop_file,
               const std::string& port = "") const {
    Run run;
    run.arguments.push_back(Placed(Field(entry, "cmd")));
    for (const std::string& argument : Quoted(Field(entry, "args")))
      run.arguments.push_back(
          Replaced(Replaced(Placed(argument), "{dropFilePath}", drop_file), "{srvPort}", port));
    const std::string env = Field(entry, "env");
    const std::regex pair("(\\w+): \"([^\"]*)\"");
    for (auto it = std::sregex_iterator(env.begin(), env.end(), pair); it != std::sregex_iterator();
         ++it)
      run.environment.push_back((*it)[1].str() + "=" + (*it)[2].str());
    run.directory = Placed(Field(entry, "cwd"));
    run.io = Field(entry, "io");
    return run;
  }

  // A line of a shell recipe, after its "cd" line, as the board's shell runs it, with the
  // door's folder on the PATH.
  std::vector<std::string> ShellRun(const std::string& cd, const std::string& line) const {
    return {"/bin/sh", "-c", Placed(cd) + " && exec " + Placed(line)};
  }
  std::string ShellPath() const { return "PATH=" + door_ + ":" + getenv("PATH"); }

  std::string root_;
  std::string door_;
};

// The caller sees the frame and the prompt, adds a quip and is let go; the quip is kept.
void Visit(RemoteCall& call, const std::string& quip) {
  ASSERT_TRUE(call.WaitFor(kAddLinePrompt, std::chrono::seconds(20)))
      << call.Screen() << call.ErrorOutput();
  EXPECT_GE(call.RowShowing("Quorvane\u2500Test\u2500Board"), 0) << call.Screen();
  call.Type("y");
  ASSERT_TRUE(call.WaitFor(kEnterQuip)) << call.Screen();
  call.Type(quip + "\r");
  ASSERT_TRUE(call.WaitFor(kQuipAdded)) << call.Screen();
  EXPECT_EQ(call.WaitForExit(std::chrono::seconds(20)), 0);
}

TEST_F(BoardRecipes, StdioBoard) {
  const std::vector<std::string> entry = Recipe("stdio");
  ASSERT_EQ(Field(entry, "io"), "stdio");
  ASSERT_EQ(Field(entry, "dropFileType"), "DOOR32");  // the file the test writes
  const std::string drop_file = WriteDoor32(1, "Sam Caller", -1);
  const std::string board = ReadText(drop_file);
  const Run run = EntryRun(entry, drop_file);
  RemoteCall call(run.directory);
  call.StartProgram(run.arguments, run.environment, HandOver::kStdio);
  Visit(call, "From standard input");
  EXPECT_EQ(ReadText(door_ + "/qv-quips.qps"), "From standard input\r\n");
  EXPECT_EQ(ReadText(drop_file), board);
}

// The socket the board leaves open is the caller's line: no TQ_COMn anywhere.
TEST_F(BoardRecipes, SocketInDoor32Sys) {
  const std::vector<std::string> lines = Recipe("socket");
  ASSERT_EQ(lines.size(), 2u);
  const std::string drop_file = WriteDoor32(1, "Sam Caller", door_test::kDoorSocket);
  const std::string board = ReadText(drop_file);
  RemoteCall call(door_);
  call.StartProgram(ShellRun(lines[0], lines[1]), {ShellPath()}, HandOver::kInheritedSocket);
  Visit(call, "Through the socket");
  // Telnet: the door asked for echo and binary before anything else.
  EXPECT_EQ(call.received().substr(0, 3), "\xFF\xFB\x01");
  EXPECT_EQ(ReadText(door_ + "/qv-quips.qps"), "Through the socket\r\n");
  EXPECT_NE(ReadText(door_ + "/qv-quips.log").find("Sam Caller 06-15-2026"), std::string::npos);
  EXPECT_EQ(ReadText(drop_file), board);
}

// The same socket for a caller on a UTF-8 terminal: TQ_DOOR32 gives the line its utf8 option, so
// the frame arrives as box-drawing characters and a typed letter is kept in code page 437.
TEST_F(BoardRecipes, SocketInDoor32SysForAUtf8Caller) {
  const std::vector<std::string> lines = Recipe("socket");
  ASSERT_EQ(lines.size(), 2u);
  const std::string drop_file = WriteDoor32(1, "Sam Caller", door_test::kDoorSocket);
  RemoteCall call(door_);
  call.UseUtf8Terminal();
  call.StartProgram(ShellRun(lines[0], lines[1]), {ShellPath(), "TQ_DOOR32=utf8"},
                    HandOver::kInheritedSocket);
  ASSERT_TRUE(call.WaitFor(kAddLinePrompt, std::chrono::seconds(20)))
      << call.Screen() << call.ErrorOutput();
  EXPECT_GE(call.RowShowing("Quorvane\u2500Test\u2500Board"), 0) << call.Screen();
  call.TypeKeys(U"y");
  ASSERT_TRUE(call.WaitFor(kEnterQuip)) << call.Screen();
  call.TypeKeys(U"Gr\u00fc\u00dfe\r");
  ASSERT_TRUE(call.WaitFor(kQuipAdded)) << call.Screen();
  EXPECT_EQ(call.WaitForExit(std::chrono::seconds(20)), 0);
  EXPECT_EQ(ReadText(door_ + "/qv-quips.qps"),
            "Gr\x81\xe1"
            "e\r\n");
}

TEST_F(BoardRecipes, TcpPortBoard) {
  const std::vector<std::string> entry = Recipe("tcp");
  ASSERT_EQ(Field(entry, "io"), "socket");
  ASSERT_EQ(Field(entry, "dropFileType"), "DOOR32");  // the file the test writes
  // The board's port, on loopback, for this one caller.
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t size = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  const std::string drop_file = WriteDoor32(2, "Tia Caller", -1);
  const Run run = EntryRun(entry, drop_file, std::to_string(ntohs(address.sin_port)));

  RemoteCall call(run.directory);
  call.StartProgram(run.arguments, run.environment, HandOver::kNone);
  pollfd p{listener, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 20000), 1) << "the door never connected";
  call.TakeLine(accept(listener, nullptr, nullptr));
  close(listener);
  Visit(call, "Over the board's port");
  EXPECT_EQ(ReadText(door_ + "/qv-quips.qps"), "Over the board's port\r\n");
}

// Two nodes at once, one configuration, each node's drop file in its own folder; both quips land
// in the one file the nodes share.
TEST_F(BoardRecipes, TwoNodesOneConfiguration) {
  const std::vector<std::string> lines = Recipe("nodes");
  ASSERT_EQ(lines.size(), 3u);
  const std::string first = WriteDoor32(1, "Ann Node", door_test::kDoorSocket);
  const std::string second = WriteDoor32(2, "Bob Node", door_test::kDoorSocket);
  const std::string first_board = ReadText(first), second_board = ReadText(second);
  RemoteCall node1(door_), node2(door_);
  node1.StartProgram(ShellRun(lines[0], lines[1]), {ShellPath()}, HandOver::kInheritedSocket);
  node2.StartProgram(ShellRun(lines[0], lines[2]), {ShellPath()}, HandOver::kInheritedSocket);
  ASSERT_TRUE(node1.WaitFor(kAddLinePrompt, std::chrono::seconds(20))) << node1.ErrorOutput();
  ASSERT_TRUE(node2.WaitFor(kAddLinePrompt, std::chrono::seconds(20))) << node2.ErrorOutput();
  Visit(node1, "First node");
  Visit(node2, "Second node");

  EXPECT_EQ(ReadText(door_ + "/qv-quips.qps"), "First node\r\nSecond node\r\n");
  const std::string log = ReadText(door_ + "/qv-quips.log");
  EXPECT_NE(log.find("Ann Node"), std::string::npos) << log;
  EXPECT_NE(log.find("Bob Node"), std::string::npos) << log;
  EXPECT_EQ(ReadText(first), first_board);
  EXPECT_EQ(ReadText(second), second_board);
}

// A mistyped setting never reaches the keyword search, where its "local" would pick local mode.
TEST_F(BoardRecipes, MistypedSettingIsNamed) {
  RemoteCall call(door_);
  call.StartProgram({door_ + "/quips", "DOORCONF.CFG", "TQ_DROPFIEL=/bbs/local/door32.sys"}, {},
                    HandOver::kNone);
  EXPECT_EQ(call.WaitForExit(std::chrono::seconds(20)), 0);
  EXPECT_EQ(call.ErrorOutput(), "Not a setting of this door: TQ_DROPFIEL (on the command line)\n");
}

}  // namespace
