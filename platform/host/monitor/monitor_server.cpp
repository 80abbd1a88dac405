/*
 * Runs the door's end of the monitor socket: it accepts local connections, answers status
 * requests, mirrors the text screen to attached monitors and puts their keys in the BIOS buffer.
 * One MonitorServer holds all the state. After an event wait, ServeMonitors accepts, reads and
 * then drops connections; screen changes enter through OnScreenChange and leave through
 * PushScreens, at once or at the next FlushMonitorScreens. While the server runs, a failed
 * connection is only marked gone, and DropGone erases it later, so loops over the list stay valid.
 */
#include "platform/host/monitor/monitor_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/host/base/event_wait.h"
#include "platform/host/console/console.h"
#include "platform/host/console/console_state.h"
#include "platform/host/monitor/monitor_folder.h"
#include "platform/machine/bios.h"
#include "platform/machine/machine.h"
#include "platform/machine/memory.h"
#include "platform/machine/text_colours.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

// As the console: a burst of output reaches monitors at most this often, its end at once.
constexpr auto kPushGap = std::chrono::milliseconds(15);
constexpr std::size_t kMostMonitors = 32;
constexpr auto kLastFrameWait = std::chrono::milliseconds(500);

// One connection. Once an update is encoded, sent already describes the screen its bytes lead to,
// even while part of them still sits in unsent. That rest must therefore go out whole and in order
// before another update is worked out.
struct Monitor {
  int descriptor = -1;
  MonitorInput input;
  SentScreen sent;
  std::string unsent;   // the rest of an update the socket did not take yet
  bool behind = false;  // the screen changed while the socket was full
  bool gone = false;
};

struct MonitorServer {
  int listener = -1;
  std::string folder;
  std::string path;
  DoorStatus status;
  std::vector<Monitor> monitors;
  bool screen_changed = false;
  bool following = false;  // the screen hook is ours
  Clock::time_point last_push{};
  // The thread that opened the server. The monitor list has no lock, so OnScreenChange turns other
  // threads away before touching it.
  std::thread::id owner;
};

MonitorServer& Server() {
  static MonitorServer server;
  return server;
}

bool Attached(const Monitor& m) { return m.input.request == kAskAttach && !m.gone; }

bool AnyAttached() {
  for (const Monitor& m : Server().monitors) {
    if (Attached(m)) return true;
  }
  return false;
}

// Writes what the socket takes now; the door never waits for a monitor.
void SendSome(Monitor& m) {
  while (!m.unsent.empty() && !m.gone) {
    const ssize_t n =
        send(m.descriptor, m.unsent.data(), m.unsent.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      m.gone = true;
      return;
    }
    m.unsent.erase(0, static_cast<std::size_t>(n));
  }
}

const std::uint8_t* Video() { return machine::MemoryAt(machine::VideoMemorySegment(), 0); }

// Brings each attached monitor to the present screen. A slow monitor skips the screens in between:
// its old bytes leave first, then one update covers everything that changed since.
void PushScreens() {
  MonitorServer& s = Server();
  const bool changed = s.screen_changed;
  s.screen_changed = false;
  s.last_push = Clock::now();
  for (Monitor& m : s.monitors) {
    if (!Attached(m) || (!changed && !m.behind)) continue;
    SendSome(m);
    if (m.unsent.empty()) {
      AppendScreenUpdate(m.unsent, Video(), machine::Cursor(), m.sent);
      SendSome(m);
    }
    // Stays true while bytes are left over, so a later flush tries again even if the screen has
    // not changed.
    m.behind = !m.unsent.empty();
  }
}

// This hook takes the place of NoteScreenChange, so it passes the change on to the console itself.
// A change 5 ms after the last push only sets the flag and waits for a flush or a later change;
// one 20 ms after it is pushed at once.
void OnScreenChange() {
  if (!ConsoleHeadless()) NoteScreenChange();
  MonitorServer& s = Server();
  if (std::this_thread::get_id() != s.owner) return;
  s.screen_changed = true;
  if (Clock::now() - s.last_push >= kPushGap) PushScreens();
}

// The screen hook is the monitors' only while one is attached: until then a change costs
// nothing more than it did.
void FollowScreen(bool follow) {
  Server().following = follow;
  if (follow)
    machine::SetScreenHook(OnScreenChange);
  else
    machine::SetScreenHook(ConsoleHeadless() ? nullptr : NoteScreenChange);
}

// Unwatches before closing, because the system may give the same number to the next descriptor
// opened. The caller must then remove the entry.
void Forget(Monitor& m) {
  UnwatchDescriptor(m.descriptor);
  close(m.descriptor);
}

void DropGone() {
  MonitorServer& s = Server();
  // The predicate also closes the descriptor; that is sound because erase_if applies it exactly
  // once to each element.
  std::erase_if(s.monitors, [](Monitor& m) {
    if (m.gone) Forget(m);
    return m.gone;
  });
  if (s.following && !AnyAttached()) FollowScreen(false);
}

bool PeerMayWatch(int descriptor) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
  return peer.uid == geteuid() || peer.uid == 0;
}

// Takes over the descriptor and closes it whether or not the message went out. The reason must
// hold no line end, since that ends the message.
void Refuse(int descriptor, const std::string& reason) {
  const std::string message = static_cast<char>(kRefusal) + reason + '\n';
  [[maybe_unused]] const ssize_t n =
      send(descriptor, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  close(descriptor);
}

void AcceptMonitors() {
  MonitorServer& s = Server();
  // Empties the queue of waiting connections until accept4 fails, as it does on this non-blocking
  // listener when none is left.
  for (;;) {
    const int descriptor = accept4(s.listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (descriptor < 0) return;
    if (!PeerMayWatch(descriptor)) {
      Refuse(descriptor, "Only the door's own user or root may watch it.");
    } else if (s.monitors.size() >= kMostMonitors) {
      Refuse(descriptor, "This door has as many monitors as it takes.");
    } else {
      Monitor m;
      m.descriptor = descriptor;
      s.monitors.push_back(std::move(m));
      WatchDescriptor(descriptor);
    }
  }
}

// Acts on the request byte. An attaching monitor has an empty sent, so its first update carries
// the whole screen, after the two bytes that announce the adapter.
void Begin(Monitor& m) {
  if (m.input.request == kAskStatus) {
    m.unsent = EncodeStatusReply(Server().status);
    SendSome(m);
    m.gone = true;
    return;
  }
  m.unsent = static_cast<char>(kAttached);
  m.unsent += static_cast<char>(machine::Options().monochrome ? 1 : 0);
  AppendScreenUpdate(m.unsent, Video(), machine::Cursor(), m.sent);
  SendSome(m);
  m.behind = !m.unsent.empty();
  if (!Server().following) FollowScreen(true);
}

// Keys are taken only while the BIOS buffer has room; the rest wait in the socket.
void ReadMonitor(Monitor& m) {
  std::vector<std::uint16_t> keys;
  while (!m.gone && !machine::KeyBufferFull()) {
    // A key record is three bytes, so one read can complete at most one key, even when it starts
    // in the middle of a record. Checking for room before each read is therefore enough.
    char bytes[3];
    const ssize_t n = recv(m.descriptor, bytes, sizeof bytes, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      m.gone = true;
      return;
    }
    const std::uint8_t before = m.input.request;
    keys.clear();
    DecodeMonitorInput(m.input, std::string_view(bytes, static_cast<std::size_t>(n)), keys);
    // Whole records before anything else are keys still; what follows them is not.
    for (const std::uint16_t key : keys) machine::PushKey(key);
    if (m.input.broken) {
      m.gone = true;
      return;
    }
    // The request leaves 0 only once, so Begin runs once per connection.
    if (before == 0 && m.input.request != 0) Begin(m);
  }
}

// The socket listens under a name no monitor looks at before it takes its own: a monitor that
// found it bound but not yet listening would take it for a dead door's and remove it.
bool Bind(MonitorServer& s, const std::string& path, std::string& error) {
  const std::string unready = path + ".new";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Checks the longer, temporary name, so the final one fits too. With Linux's 108-byte sun_path,
  // a path of 103 characters plus ".new" makes 107 and leaves one byte for the closing zero.
  if (unready.size() >= sizeof address.sun_path) {
    error = "The monitor socket's path ( " + path + " ) is too long.";
    return false;
  }
  std::memcpy(address.sun_path, unready.c_str(), unready.size() + 1);
  s.listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  unlink(unready.c_str());  // a door that died here before left its name
  // The socket file gets mode 0600 from the moment bind creates it. The mask belongs to the whole
  // process, so it is put back right after.
  const mode_t mask = umask(0177);
  const bool bound =
      s.listener >= 0 &&
      bind(s.listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      listen(s.listener, 8) == 0 && rename(unready.c_str(), path.c_str()) == 0;
  umask(mask);
  if (!bound) {
    // The text is built before close and unlink, which could overwrite errno.
    error = "The monitor socket ( " + path + " ) cannot be opened: " + std::strerror(errno);
    if (s.listener >= 0) close(s.listener);
    s.listener = -1;
    unlink(unready.c_str());
    return false;
  }
  s.path = path;
  return true;
}

}  // namespace

void OpenMonitorServer(const HostSettings& settings) {
  MonitorServer& s = Server();
  s.owner = std::this_thread::get_id();
  s.folder = MonitorFolder(settings);
  std::string error;
  if (!PrepareMonitorFolder(s.folder, error) ||
      !Bind(s, s.folder + "/" + MonitorSocketName(s.status.node, getpid()), error)) {
    PlainMessage(error + " The door runs without a monitor socket.", machine::kLightRed);
    return;
  }
  WatchDescriptor(s.listener);
}

// The status is kept even when nothing listens yet, as OpenMonitorServer names the socket after
// its node. If the rename fails, path keeps the old name, so closing still unlinks the right file.
void SetDoorStatus(const DoorStatus& status) {
  MonitorServer& s = Server();
  const bool renamed = status.node != s.status.node;
  s.status = status;
  if (!renamed || s.listener < 0) return;
  const std::string path = s.folder + "/" + MonitorSocketName(status.node, getpid());
  if (rename(s.path.c_str(), path.c_str()) == 0) s.path = path;
}

void ServeMonitors() {
  MonitorServer& s = Server();
  if (s.listener < 0) return;
  // Accepting may move the vector's elements, so it is finished before the loop takes references
  // to them.
  if (ReadyInLastWait(s.listener)) AcceptMonitors();
  for (Monitor& m : s.monitors) {
    if (ReadyInLastWait(m.descriptor)) ReadMonitor(m);
  }
  DropGone();
}

void FlushMonitorScreens() {
  MonitorServer& s = Server();
  bool behind = false;
  for (const Monitor& m : s.monitors) behind = behind || m.behind;
  if (!s.screen_changed && !behind) return;
  PushScreens();
  DropGone();
}

bool MonitorsAttached() { return AnyAttached(); }

void CloseMonitorServer() {
  MonitorServer& s = Server();
  if (s.listener < 0) return;
  UnwatchDescriptor(s.listener);
  close(s.listener);
  s.listener = -1;
  unlink(s.path.c_str());
  s.path.clear();
  // One deadline for all monitors together: 32 stalled ones cost about half a second, not 16
  // seconds.
  const auto deadline = Clock::now() + kLastFrameWait;
  for (Monitor& m : s.monitors) {
    if (Attached(m)) {
      SendSome(m);
      // The last frame waits for a slow monitor a little, never for long.
      while (!m.unsent.empty() && !m.gone && Clock::now() < deadline) {
        pollfd fd{m.descriptor, POLLOUT, 0};
        poll(&fd, 1, 20);
        SendSome(m);
      }
      if (m.unsent.empty()) AppendScreenUpdate(m.unsent, Video(), machine::Cursor(), m.sent);
      // Follows whatever is still unsent, so the monitor reads the end only after the screen bytes
      // before it.
      m.unsent += static_cast<char>(kDoorEnded);
      SendSome(m);
      while (!m.unsent.empty() && !m.gone && Clock::now() < deadline) {
        pollfd fd{m.descriptor, POLLOUT, 0};
        poll(&fd, 1, 20);
        SendSome(m);
      }
    }
    Forget(m);
  }
  s.monitors.clear();
  FollowScreen(false);
}

const std::string& MonitorSocketPath() { return Server().path; }

}  // namespace host
