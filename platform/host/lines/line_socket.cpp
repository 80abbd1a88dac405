/*
 * Turns an inherited descriptor, an outgoing TCP or Unix connection, or a listening TCP port into
 * a line whose bytes StreamLine then moves. The Open functions return that line, or null with the
 * reason in `error`, and close a socket they opened but cannot hand over. A SocketLine is
 * connected from its constructor on. A ListenLine starts with a listener alone and gives
 * StreamLine its descriptors once TryAccept has taken a caller, which Receive and Status attempt
 * on each call.
 */
#include "platform/host/lines/line_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/host/base/signals.h"

namespace host {

namespace {

// Milliseconds for each address tried, not for the whole list: a name with two addresses that
// never answer takes about 20 seconds to fail.
constexpr int kConnectTimeoutMs = 10000;

// A caller's keys should be echoed at once, not held back to gather a bigger segment.
void NoDelay(int descriptor) {
  const int on = 1;
  setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // fails on AF_UNIX: fine
}

// Owns the getaddrinfo result, so each return from the Open functions frees it. `first` stays null
// when the lookup failed, and freeaddrinfo is not promised to accept null.
struct AddressList {
  addrinfo* first = nullptr;
  ~AddressList() {
    if (first) freeaddrinfo(first);
  }
};

bool Resolve(const std::string& host, const std::string& port, bool passive, AddressList& list,
             std::string& error) {
  addrinfo hints{};
  // IPv4 and IPv6 alike; the callers try them in the order the resolver gives. Naming the socket
  // type keeps an address from being listed once per type.
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = passive ? AI_PASSIVE : 0;
  const int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &list.first);
  if (rc != 0) {
    // EAI_SYSTEM only says that the real reason is in errno.
    error = rc == EAI_SYSTEM ? ErrorText(errno) : gai_strerror(rc);
    if (!error.empty()) error[0] = static_cast<char>(std::tolower(error[0]));
    return false;
  }
  return true;
}

// One non-blocking connect, waited for at most the timeout; returns the socket or -1.
int ConnectOne(const addrinfo& a, int& error) {
  const int s = socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol);
  if (s < 0) {
    error = errno;
    return -1;
  }
  if (connect(s, a.ai_addr, a.ai_addrlen) == 0) return s;
  if (errno == EINPROGRESS) {
    // A connect in progress ends by making the socket writable, whether it succeeded or failed, so
    // SO_ERROR must tell which: 0 is connected, anything else lands in `error` for the caller.
    pollfd p{s, POLLOUT, 0};
    int ready;
    do ready = poll(&p, 1, kConnectTimeoutMs);
    while (ready < 0 && errno == EINTR);
    if (ready == 0) {
      error = ETIMEDOUT;
    } else {
      socklen_t size = sizeof error;
      if (getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) return s;
    }
  } else {
    error = errno;
  }
  close(s);
  return -1;
}

std::string AddressText(const sockaddr_storage& address) {
  char host[INET6_ADDRSTRLEN] = "";
  unsigned port = 0;
  if (address.ss_family == AF_INET6) {
    const auto& a6 = reinterpret_cast<const sockaddr_in6&>(address);
    inet_ntop(AF_INET6, &a6.sin6_addr, host, sizeof host);
    port = ntohs(a6.sin6_port);
    return "[" + std::string(host) + "]:" + std::to_string(port);
  }
  const auto& a4 = reinterpret_cast<const sockaddr_in&>(address);
  inet_ntop(AF_INET, &a4.sin_addr, host, sizeof host);
  port = ntohs(a4.sin_port);
  return std::string(host) + ":" + std::to_string(port);
}

}  // namespace

std::string ErrorText(int error) {
  std::string text = std::strerror(error);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

SocketLine::SocketLine(int descriptor, bool owned)
    : descriptor_(descriptor), owned_(owned), saved_flags_(MakeNonBlocking(descriptor)) {
  NoDelay(descriptor);
  SetDescriptors(descriptor, descriptor, true);
}

SocketLine::~SocketLine() {
  if (owned_) {
    close(descriptor_);
  } else if (saved_flags_ >= 0) {
    // Status flags belong to the open socket, not to this descriptor number, so a leftover
    // O_NONBLOCK would also show in the process that shares it.
    fcntl(descriptor_, F_SETFL, saved_flags_);
  }
}

ListenLine::ListenLine(int listener) : listener_(listener) {}

ListenLine::~ListenLine() {
  if (listener_ >= 0) close(listener_);
  if (caller_ >= 0) close(caller_);
}

bool ListenLine::TryAccept() {
  if (caller_ >= 0) return true;
  // The listener is non-blocking, so this fails at once when nobody waits. The accepted socket
  // does not inherit that flag on Linux and has to be given it here.
  const int s = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (s < 0) return false;
  caller_ = s;
  NoDelay(s);
  // From here Connected() holds, and the next Status shows the carrier.
  SetDescriptors(s, s, true);
  // One caller per door: nobody else may queue up behind this one.
  close(listener_);
  listener_ = -1;
  return true;
}

bool ListenLine::WaitForCaller() {
  while (!TryAccept()) {
    // A signal ends the wait (the door is to end); one arriving just before poll is seen
    // within a second.
    if (PendingSignal() != 0) return false;
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, 1000) < 0 && errno == EINTR) return false;
  }
  return true;
}

// Empty once a caller was taken, since the listener is closed by then.
std::string ListenLine::ListeningAddress() const {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (listener_ < 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    return "";
  return AddressText(address);
}

std::size_t ListenLine::Receive(std::span<std::uint8_t> into) {
  // Accepting first lets one wake-up both take the call and read what the caller has already sent.
  TryAccept();
  return StreamLine::Receive(into);
}

machine::ModemStatus ListenLine::Status() {
  TryAccept();
  return StreamLine::Status();
}

int ListenLine::InputDescriptor() const {
  // A listener turns readable when a connection waits. `caller_` stays set after a hang-up, so the
  // answer is then StreamLine's -1 and not the closed listener.
  return caller_ >= 0 ? StreamLine::InputDescriptor() : listener_;
}

std::unique_ptr<SocketLine> OpenDescriptorLine(int descriptor, std::string& error) {
  struct stat st {};
  if (fstat(descriptor, &st) != 0) {
    error = "descriptor " + std::to_string(descriptor) + " is not open";
    return nullptr;
  }
  int type = 0;
  socklen_t size = sizeof type;
  if (!S_ISSOCK(st.st_mode) || getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &size) != 0 ||
      type != SOCK_STREAM) {
    error = "descriptor " + std::to_string(descriptor) + " is not a stream socket";
    return nullptr;
  }
  return std::make_unique<SocketLine>(descriptor, false);
}

std::unique_ptr<SocketLine> OpenConnectLine(const std::string& host, const std::string& port,
                                            std::string& error) {
  AddressList list;
  if (!Resolve(host, port, false, list, error)) return nullptr;
  // Stands only if no address is tried; otherwise the message tells why the last one failed.
  int last_error = ECONNREFUSED;
  for (const addrinfo* a = list.first; a; a = a->ai_next) {
    const int s = ConnectOne(*a, last_error);
    if (s >= 0) return std::make_unique<SocketLine>(s, true);
  }
  error = ErrorText(last_error);
  return nullptr;
}

std::unique_ptr<SocketLine> OpenUnixLine(const std::string& path, std::string& error) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The name needs room for its closing NUL, which `copy` does not write: it comes from the zeroed
  // `address`.
  if (path.empty() || path.size() >= sizeof address.sun_path) {
    error = "the path does not fit a Unix socket's name";
    return nullptr;
  }
  path.copy(address.sun_path, path.size());
  // Left blocking so that connect can wait on a full backlog; SocketLine makes it non-blocking
  // afterwards.
  const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) {
    error = ErrorText(errno);
    return nullptr;
  }
  // A local connect is done or refused at once; only a full backlog makes it wait.
  int rc;
  do rc = connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    error = ErrorText(errno);
    close(s);
    return nullptr;
  }
  // Who listens is who gets the caller: the process on the far side, whoever owns the path. The
  // board that hands over such a socket runs as the door's own user; root's sockets are the
  // system's services, which a path given as an argument must never put a caller through to.
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(s, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != geteuid()) {
    error =
        "the socket is served by user " + std::to_string(peer.uid) + ", not by this door's user";
    close(s);
    return nullptr;
  }
  return std::make_unique<SocketLine>(s, true);
}

std::unique_ptr<ListenLine> OpenListenLine(const std::string& host, const std::string& port,
                                           std::string& error) {
  AddressList list;
  if (!Resolve(host, port, true, list, error)) return nullptr;
  int last_error = EADDRNOTAVAIL;
  for (const addrinfo* a = list.first; a; a = a->ai_next) {
    const int s =
        socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (s < 0) {
      last_error = errno;
      continue;
    }
    const int on = 1;
    // Lets a new door bind the port while connections of an earlier one linger in TIME_WAIT.
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(s, a->ai_addr, a->ai_addrlen) == 0 && listen(s, 1) == 0)
      return std::make_unique<ListenLine>(s);
    // Saved before close, which may overwrite errno.
    last_error = errno;
    close(s);
  }
  error = ErrorText(last_error);
  return nullptr;
}

}  // namespace host
