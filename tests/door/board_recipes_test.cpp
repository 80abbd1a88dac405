// The README's recipes for running the door under a board, run as written: each recipe's lines
// are read from the README itself, with /opt/quips (the door's folder, the door installed in it)
// and /bbs (the board's node folders) placed in a folder of the test's own. Each board is played
// by a harness that does what the board was seen to do: the drop files it wrote (captured from
// the boards, in fixtures/), the way it starts the door and hands the caller over, the bytes it
// passes on.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "door_texts.h"
#include "remote_caller.h"
#include "tests/fixtures/files.h"

namespace {

using door_test::kAddLinePrompt;
using door_test::kEnterQuip;
using door_test::kQuipAdded;
using door_test::RemoteCall;
using HandOver = RemoteCall::HandOver;
using testing_support::FileText;

// A drop file as a board wrote it (fixtures/).
std::string Captured(const std::string& name) {
  return FileText(std::string(QUIPS_SOURCE_DIR) + "/tests/door/fixtures/" + name);
}

// The lines of a text, without their line ends (CR LF or LF).
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (line.ends_with('\r')) line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// The text with line n (from 1) holding `value`, its line end kept.
std::string WithLine(const std::string& text, int n, const std::string& value) {
  std::size_t begin = 0;
  for (int i = 1; i < n; ++i) begin = text.find('\n', begin) + 1;
  std::size_t end = text.find('\n', begin);
  if (end > begin && text[end - 1] == '\r') --end;
  return text.substr(0, begin) + value + text.substr(end);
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
    } else if (in_recipe && !lines.empty()) {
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

// Settings as a board's set-up program lists them, a name and its value apart by two blanks or
// more: "I/O Method                 Socket".
std::map<std::string, std::string> Listed(const std::vector<std::string>& lines) {
  std::map<std::string, std::string> settings;
  for (const std::string& line : lines) {
    const std::size_t gap = line.find("  ");
    if (gap == std::string::npos) continue;
    settings[line.substr(0, gap)] = line.substr(line.find_first_not_of(' ', gap));
  }
  return settings;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// A listening socket on loopback, its port chosen by the system.
int LoopbackListener(int& port) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0)
    return -1;
  socklen_t size = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  port = ntohs(address.sin_port);
  return listener;
}

int UnixListener(const std::string& path) {
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0)
    return -1;
  return listener;
}

// The door connects to the board's listener: that connection is the caller's line.
::testing::AssertionResult TakeConnection(RemoteCall& call, int listener) {
  pollfd p{listener, POLLIN, 0};
  if (poll(&p, 1, 20000) != 1)
    return ::testing::AssertionFailure() << "the door never connected\n" << call.ErrorOutput();
  call.TakeLine(accept(listener, nullptr, nullptr));
  close(listener);
  return ::testing::AssertionSuccess();
}

// The folders a recipe names, under a temporary root: the door's folder with the README's
// configuration and the door itself, and a folder for each node.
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
    const std::vector<std::string> configuration = Recipe("doorconf");
    ASSERT_EQ(configuration.size(), 4u);
    std::ofstream conf(door_ + "/DOORCONF.CFG", std::ios::binary);
    for (const std::string& line : configuration) conf << line << "\r\n";
    // Its first line names a file that is not there: every run gives its own.
    ASSERT_FALSE(std::filesystem::exists(door_ + "/" + configuration[0]));
    frame_ = Replaced(configuration[1], " ", "\u2500");
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // A recipe's text with its folders where the test keeps them.
  std::string Placed(const std::string& text) const {
    return Replaced(Replaced(text, "/opt/quips", door_), "/bbs", root_ + "/bbs");
  }

  std::string WriteDropFile(int node, const std::string& name, const std::string& bytes) const {
    const std::string path = root_ + "/bbs/node" + std::to_string(node) + "/" + name;
    testing_support::WriteFile(path, bytes);
    return path;
  }

  // A DOOR32.SYS as a board writes it for a telnet caller on a node.
  std::string WriteDoor32(int node, const std::string& name, int handle) const {
    return WriteDropFile(node, "door32.sys",
                         "2\n" + std::to_string(handle) + "\n38400\nTest Board v1\n" +
                             std::to_string(node) + "\n" + name + "\nalias\n100\n90\n1\n" +
                             std::to_string(node) + "\n");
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
      run.environment.push_back((*it)[1].str() + "=" + Placed((*it)[2].str()));
    run.directory = Placed(Field(entry, "cwd"));
    run.io = Field(entry, "io");
    return run;
  }

  // An external program's command line as Synchronet runs it: split at each blank, %f the drop
  // file, %H the caller's socket.
  std::vector<std::string> CommandRun(const std::string& command,
                                      const std::string& drop_file) const {
    std::vector<std::string> arguments;
    for (const std::string& word : Words(Placed(command)))
      arguments.push_back(
          Replaced(Replaced(word, "%f", drop_file), "%H", std::to_string(door_test::kDoorSocket)));
    return arguments;
  }

  // A line of a shell recipe, after its "cd" line, as the board's shell runs it, with the
  // door's folder on the PATH.
  std::vector<std::string> ShellRun(const std::string& cd, const std::string& line) const {
    return {"/bin/sh", "-c", Placed(cd) + " && exec " + Placed(line)};
  }
  std::string ShellPath() const { return "PATH=" + door_ + ":" + getenv("PATH"); }

  // The caller sees the frame and the prompt, adds a quip (typed by `type`) and is let go.
  template <typename TypeQuip>
  void VisitTyping(RemoteCall& call, TypeQuip type) {
    ASSERT_TRUE(call.WaitFor(kAddLinePrompt, std::chrono::seconds(20)))
        << call.Screen() << call.ErrorOutput();
    EXPECT_GE(call.RowShowing(frame_), 0) << call.Screen();
    call.Type("y");
    ASSERT_TRUE(call.WaitFor(kEnterQuip)) << call.Screen();
    type();
    ASSERT_TRUE(call.WaitFor(kQuipAdded)) << call.Screen();
    EXPECT_EQ(call.WaitForExit(std::chrono::seconds(20)), 0);
  }
  void Visit(RemoteCall& call, const std::string& quip) {
    VisitTyping(call, [&] { call.Type(quip + "\r"); });
  }
  // The newest quip in the store, as bytes.
  std::string LastQuip() const {
    const std::vector<std::string> quips = Lines(FileText(door_ + "/qv-quips.qps"));
    return quips.empty() ? "" : quips.back();
  }

  std::string root_;
  std::string door_;
  std::string frame_;  // the board's name as the title frame shows it
};

// What a sysop copies from examples/ is what the README says and the tests run.
TEST_F(BoardRecipes, ExamplesAreTheRecipes) {
  const struct {
    const char* recipe;
    const char* example;
  } cases[] = {
      {"enigma-stdio", "enigma/doorQuips.hjson"},
      {"enigma-socket", "enigma/doorQuipsSocket.hjson"},
      {"enigma-submit", "enigma/submit.hjson"},
      {"doorconf", "enigma/DOORCONF.CFG"},
      {"synchronet-socket", "synchronet/quips-socket.txt"},
      {"synchronet-doorsys", "synchronet/quips-door-sys.txt"},
      {"synchronet-stdio", "synchronet/quips-standard.txt"},
      {"doorconf", "synchronet/DOORCONF.CFG"},
      {"wwiv", "wwiv/chains.txt"},
      {"doorconf", "wwiv/DOORCONF.CFG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.example);
    const std::vector<std::string> recipe = Recipe(c.recipe);
    ASSERT_FALSE(recipe.empty());
    EXPECT_EQ(Lines(FileText(std::string(QUIPS_SOURCE_DIR) + "/examples/" + c.example)), recipe);
  }
}

// ENiGMA½ runs the door on a terminal of its own with exactly the environment its entry names,
// writes DOOR32.SYS with handle -1, DOOR.SYS of 52 lines or DORINFO1.DEF of 13, converts the
// door's output for each caller's terminal and passes the keys on as typed. One entry serves a
// UTF-8 caller and a code-page-437 caller, whose letters are stored alike.
TEST_F(BoardRecipes, EnigmaEntry) {
  const std::vector<std::string> entry = Recipe("enigma-stdio");
  ASSERT_EQ(Field(entry, "module"), "abracadabra");
  ASSERT_EQ(Field(entry, "io"), "stdio");
  ASSERT_FALSE(Field(entry, "desc").empty());
  // The doors menu's submit line names this entry.
  const std::string key = entry.at(0).substr(0, entry.at(0).find(':'));
  EXPECT_EQ(Field(Recipe("enigma-submit"), "action"), "@menu:" + key);
  const struct {
    const char* type;  // the entry's dropFileType
    const char* file;  // what the board names the file it writes
    const char* capture;
    bool utf8_caller;
  } cases[] = {
      {"DOOR32", "door32.sys", "enigma_door32.sys", true},
      {"DOOR32", "door32.sys", "enigma_door32.sys", false},
      {"DOOR", "DOOR.SYS", "enigma_DOOR.SYS", true},
      {"DORINFO", "DORINFO1.DEF", "enigma_DORINFO1.DEF", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + (c.utf8_caller ? ", UTF-8 caller" : ", CP437 caller"));
    const std::string board = Captured(c.capture);
    const std::string drop_file = WriteDropFile(1, c.file, board);
    const Run run = EntryRun(entry, drop_file);
    RemoteCall call(run.directory);
    call.ReplaceEnvironment();
    call.StartProgram(run.arguments, run.environment, HandOver::kTerminal);
    ASSERT_TRUE(call.WaitFor(kAddLinePrompt, std::chrono::seconds(20)))
        << call.Screen() << call.ErrorOutput();
    // The monitor's socket is in the board user's own folder, not the temporary folder's.
    bool listening = false;
    for (const auto& file : std::filesystem::directory_iterator(door_ + "/monitor"))
      listening |= file.path().filename().string().starts_with("node1.");
    EXPECT_TRUE(listening);
    VisitTyping(call, [&] {
      if (c.utf8_caller)
        call.TypeKeys(U"Caf\u00e9 cr\u00e8me\r");
      else
        call.Type(
            "Caf\x82 cr\x8a"
            "me\r");
    });
    EXPECT_EQ(LastQuip(),
              "Caf\x82 cr\x8a"
              "me");
    EXPECT_EQ(call.ErrorOutput(), "");
    const std::vector<std::string> kept = Lines(FileText(drop_file));
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept[0], Lines(board)[0]);  // the board's first line, as it wrote it
    if (std::string(c.type) == "DORINFO") {
      EXPECT_EQ(kept.at(3), "COM1");
    }
  }
}

// Its io: socket entry: the door connects to the port the board opened for it.
TEST_F(BoardRecipes, EnigmaSocketEntry) {
  const std::vector<std::string> entry = Recipe("enigma-socket");
  ASSERT_EQ(Field(entry, "module"), "abracadabra");
  ASSERT_EQ(Field(entry, "io"), "socket");
  int port = 0;
  const int listener = LoopbackListener(port);
  ASSERT_GE(listener, 0);
  const std::string drop_file = WriteDropFile(2, "door32.sys", Captured("enigma_door32.sys"));
  const Run run = EntryRun(entry, drop_file, std::to_string(port));
  RemoteCall call(run.directory);
  call.ReplaceEnvironment();
  call.StartProgram(run.arguments, run.environment, HandOver::kNone);
  ASSERT_TRUE(TakeConnection(call, listener));
  VisitTyping(call, [&] { call.TypeKeys(U"\u00dcber den Port\r"); });
  EXPECT_EQ(LastQuip(),
            "\x9a"
            "ber den Port");
}

// Synchronet's external program with its socket I/O: DOOR32.SYS names a socket that carries no
// telnet; the board escapes FFh in what the door sends and decodes the caller's telnet itself.
// Nothing the door sends is telnet, and a typed FFh is a key.
TEST_F(BoardRecipes, SynchronetSocket) {
  std::map<std::string, std::string> program = Listed(Recipe("synchronet-socket"));
  ASSERT_EQ(program["Native Executable"], "Yes");
  ASSERT_EQ(program["I/O Method"], "Socket");
  ASSERT_EQ(program["BBS Drop File Type"], "DOOR32.SYS");
  const std::string board =
      WithLine(Captured("synchronet_DOOR32.SYS"), 2, std::to_string(door_test::kDoorSocket));
  const std::string drop_file = WriteDropFile(1, "DOOR32.SYS", board);
  RemoteCall call(Placed(program["Start-up Directory"]));
  call.StartProgram(CommandRun(program["Command Line"], drop_file), {}, HandOver::kInheritedSocket);
  VisitTyping(call, [&] {
    call.Type(
        "A\xff"
        "B\r");
  });
  EXPECT_EQ(LastQuip(),
            "A\xff"
            "B");
  // The one FFh the door sent is the echo of the caller's.
  EXPECT_EQ(std::count(call.received().begin(), call.received().end(), '\xff'), 1)
      << call.received().substr(0, 40);
  EXPECT_EQ(FileText(drop_file), board);
}

TEST_F(BoardRecipes, SynchronetDoorSys) {
  std::map<std::string, std::string> program = Listed(Recipe("synchronet-doorsys"));
  ASSERT_EQ(program["I/O Method"], "Socket");
  ASSERT_EQ(program["BBS Drop File Type"], "DOOR.SYS (52 lines)");
  const std::string drop_file = WriteDropFile(1, "DOOR.SYS", door_test::ExampleDoorSys());
  RemoteCall call(Placed(program["Start-up Directory"]));
  call.StartProgram(CommandRun(program["Command Line"], drop_file), {}, HandOver::kInheritedSocket);
  Visit(call, "Named by its handle");
  EXPECT_EQ(LastQuip(), "Named by its handle");
  EXPECT_EQ(Lines(FileText(drop_file)).at(0), "COM1:");
}

// Its standard I/O: the caller on a terminal the board pumps, DOOR32.SYS with comm type 0 and
// handle -1.
TEST_F(BoardRecipes, SynchronetStandardIo) {
  std::map<std::string, std::string> program = Listed(Recipe("synchronet-stdio"));
  ASSERT_EQ(program["I/O Method"], "Standard");
  ASSERT_EQ(program["BBS Drop File Type"], "DOOR32.SYS");
  const std::string board = WithLine(WithLine(Captured("synchronet_DOOR32.SYS"), 1, "0"), 2, "-1");
  const std::string drop_file = WriteDropFile(1, "DOOR32.SYS", board);
  RemoteCall call(Placed(program["Start-up Directory"]));
  call.StartProgram(CommandRun(program["Command Line"], drop_file), {}, HandOver::kTerminal);
  VisitTyping(call, [&] { call.TypeKeys(U"Gr\u00fc\u00dfe\r"); });
  EXPECT_EQ(LastQuip(),
            "Gr\x81\xe1"
            "e");
  EXPECT_EQ(call.ErrorOutput(), "");
}

// A WWIV chain, run as the board runs it: through /bin/bash -c from the board's own folder,
// %E or %R the node's drop file (which WWIV writes with comm type 0, the socket's handle in it),
// %H the socket, %Z the port or Unix socket of the listening modes.
class WwivChain : public BoardRecipes {
 protected:
  struct Chain {
    std::string mode, command;
  };
  static std::vector<Chain> Chains() {
    std::vector<Chain> chains;
    for (const std::string& line : Recipe("wwiv")) {
      const std::size_t gap = line.find("  ");
      chains.push_back({line.substr(0, gap), line.substr(line.find_first_not_of(' ', gap))});
    }
    return chains;
  }
  // The drop file for %E (DOOR32.SYS) or %R (DOOR.SYS) in the node's temporary folder.
  std::string WriteWwivDropFile(bool door32) const {
    if (door32)
      return WriteDropFile(
          1, "door32.sys",
          WithLine(Captured("wwiv_door32.sys"), 2, std::to_string(door_test::kDoorSocket)));
    return WriteDropFile(1, "door.sys", Captured("wwiv_door.sys"));
  }
  // Starts the chain for `mode` with its drop file; the caller's line is call's once it returns.
  ::testing::AssertionResult StartChain(RemoteCall& call, const std::string& mode,
                                        const std::string& drop_file) {
    const std::vector<Chain> chains = Chains();
    const auto chain =
        std::find_if(chains.begin(), chains.end(), [&](const Chain& c) { return c.mode == mode; });
    if (chain == chains.end()) return ::testing::AssertionFailure() << "no chain for " << mode;
    std::string command = Placed(chain->command);
    // The sysop writes %R for DOOR.SYS where the recipe has %E; the board fills either in.
    if (!drop_file.ends_with("door32.sys")) command = Replaced(command, "%E", "%R");
    command = Replaced(Replaced(command, "%E", drop_file), "%R", drop_file);
    command = Replaced(command, "%H", std::to_string(door_test::kDoorSocket));
    int listener = -1;
    if (mode == "Listen Socket Port") {
      int port = 0;
      listener = LoopbackListener(port);
      command = Replaced(command, "%Z", std::to_string(port));
    } else if (mode == "Listen UNIX Socket") {
      const std::string scratch = root_ + "/bbs/node1/scratch";
      std::filesystem::create_directories(scratch);
      listener = UnixListener(scratch + "/wwivexec.sock");
      command = Replaced(command, "%Z", scratch + "/wwivexec.sock");
    }
    const HandOver how = mode == "STDIO"             ? HandOver::kTerminal
                         : mode == "DOOR32 (Socket)" ? HandOver::kInheritedSocket
                                                     : HandOver::kNone;
    call.StartProgram({"/bin/bash", "-c", command}, {}, how);
    if (how == HandOver::kNone) return TakeConnection(call, listener);
    return ::testing::AssertionSuccess();
  }
};

TEST_F(WwivChain, EveryExecModeWithEitherDropFile) {
  for (const Chain& chain : Chains()) {
    for (const bool door32 : {true, false}) {
      SCOPED_TRACE(chain.mode + (door32 ? " with DOOR32.SYS" : " with DOOR.SYS"));
      const std::string drop_file = WriteWwivDropFile(door32);
      RemoteCall call(root_ + "/bbs");
      ASSERT_TRUE(StartChain(call, chain.mode, drop_file));
      Visit(call, "Chained");
      EXPECT_EQ(LastQuip(), "Chained");
      EXPECT_EQ(Lines(FileText(drop_file)).at(0), door32 ? "0" : "COM1");
      std::filesystem::remove(root_ + "/bbs/node1/scratch/wwivexec.sock");
    }
  }
  EXPECT_EQ(Lines(FileText(door_ + "/qv-quips.qps")).size(), 8u);
}

// The caller hangs up; by the time the door hears of it the board has emptied the node's
// temporary folder, or removed the folder. A file made anew holds the board's lines; a folder
// that is gone stays gone.
TEST_F(WwivChain, HangUpWhileTheBoardClearsTheNodesFolder) {
  for (const bool folder_too : {false, true}) {
    SCOPED_TRACE(folder_too ? "folder removed" : "folder emptied");
    std::filesystem::create_directories(root_ + "/bbs/node1");
    const std::string drop_file = WriteWwivDropFile(false);
    RemoteCall call(root_ + "/bbs");
    ASSERT_TRUE(StartChain(call, "Listen Socket Port", drop_file));
    ASSERT_TRUE(call.WaitFor(kAddLinePrompt, std::chrono::seconds(20))) << call.ErrorOutput();
    if (folder_too)
      std::filesystem::remove_all(root_ + "/bbs/node1");
    else
      std::filesystem::remove(drop_file);
    call.HangUp();
    EXPECT_EQ(call.WaitForExit(std::chrono::seconds(20)), 0);
    if (folder_too) {
      EXPECT_FALSE(std::filesystem::exists(root_ + "/bbs/node1"));
      EXPECT_NE(
          call.ErrorOutput().find("Not written back: the folder of ( " + drop_file + " ) is gone."),
          std::string::npos)
          << call.ErrorOutput();
    } else {
      const std::vector<std::string> lines = Lines(FileText(drop_file));
      ASSERT_GE(lines.size(), 3u);
      EXPECT_EQ(lines[0], "COM1");
      EXPECT_EQ(lines[1], " 38400 ");
      EXPECT_EQ(lines[2], " 8 ");
    }
  }
}

// The socket the board leaves open is the caller's line: no TQ_COMn anywhere.
TEST_F(BoardRecipes, SocketInDoor32Sys) {
  const std::vector<std::string> lines = Recipe("socket");
  ASSERT_EQ(lines.size(), 2u);
  const std::string drop_file = WriteDoor32(1, "Sam Caller", door_test::kDoorSocket);
  const std::string board = FileText(drop_file);
  RemoteCall call(door_);
  call.StartProgram(ShellRun(lines[0], lines[1]), {ShellPath()}, HandOver::kInheritedSocket);
  Visit(call, "Through the socket");
  // Telnet: the door asked for echo and binary before anything else.
  EXPECT_EQ(call.received().substr(0, 3), "\xFF\xFB\x01");
  EXPECT_EQ(FileText(door_ + "/qv-quips.qps"), "Through the socket\r\n");
  EXPECT_NE(FileText(door_ + "/qv-quips.log").find("Sam Caller 06-15-2026"), std::string::npos);
  EXPECT_EQ(FileText(drop_file), board);
}

// The same socket for a caller on a UTF-8 terminal: TQ_DOOR32 gives the line its utf8 option, so
// the frame arrives as box-drawing characters and a typed letter is kept in code page 437.
TEST_F(BoardRecipes, SocketInDoor32SysForAUtf8Caller) {
  const std::vector<std::string> lines = Recipe("socket");
  ASSERT_EQ(lines.size(), 2u);
  WriteDoor32(1, "Sam Caller", door_test::kDoorSocket);
  RemoteCall call(door_);
  call.UseUtf8Terminal();
  call.StartProgram(ShellRun(lines[0], lines[1]), {ShellPath(), "TQ_DOOR32=utf8"},
                    HandOver::kInheritedSocket);
  VisitTyping(call, [&] { call.TypeKeys(U"Gr\u00fc\u00dfe\r"); });
  EXPECT_EQ(FileText(door_ + "/qv-quips.qps"),
            "Gr\x81\xe1"
            "e\r\n");
}

// Two nodes at once, one configuration, each node's drop file in its own folder; both quips land
// in the one file the nodes share.
TEST_F(BoardRecipes, TwoNodesOneConfiguration) {
  const std::vector<std::string> lines = Recipe("nodes");
  ASSERT_EQ(lines.size(), 3u);
  const std::string first = WriteDoor32(1, "Ann Node", door_test::kDoorSocket);
  const std::string second = WriteDoor32(2, "Bob Node", door_test::kDoorSocket);
  const std::string first_board = FileText(first), second_board = FileText(second);
  RemoteCall node1(door_), node2(door_);
  node1.StartProgram(ShellRun(lines[0], lines[1]), {ShellPath()}, HandOver::kInheritedSocket);
  node2.StartProgram(ShellRun(lines[0], lines[2]), {ShellPath()}, HandOver::kInheritedSocket);
  ASSERT_TRUE(node1.WaitFor(kAddLinePrompt, std::chrono::seconds(20))) << node1.ErrorOutput();
  ASSERT_TRUE(node2.WaitFor(kAddLinePrompt, std::chrono::seconds(20))) << node2.ErrorOutput();
  Visit(node1, "First node");
  Visit(node2, "Second node");

  EXPECT_EQ(FileText(door_ + "/qv-quips.qps"), "First node\r\nSecond node\r\n");
  const std::string log = FileText(door_ + "/qv-quips.log");
  EXPECT_NE(log.find("Ann Node"), std::string::npos) << log;
  EXPECT_NE(log.find("Bob Node"), std::string::npos) << log;
  EXPECT_EQ(FileText(first), first_board);
  EXPECT_EQ(FileText(second), second_board);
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
