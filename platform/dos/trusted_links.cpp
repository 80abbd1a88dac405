#include "platform/dos/trusted_links.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <deque>
#include <string_view>

#include "platform/dos/host_file_io.h"

namespace dos {

namespace {

constexpr int kMaxLinks = 40;

// Adds the components of a host path in front of those still to walk.
void PutInFront(std::string_view path, std::deque<std::string>& components) {
  std::deque<std::string> front;
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view component = path.substr(at, end - at);
    if (!component.empty() && component != ".") front.emplace_back(component);
    at = end + 1;
  }
  components.insert(components.begin(), front.begin(), front.end());
}

// The folder above a walked path that holds no link ("" is the current folder).
std::string Above(const std::string& walked) {
  if (walked == "/") return walked;
  if (walked.empty() || NameOf(walked) == "..") return InFolder(walked, "..");
  const std::string folder = FolderOf(walked);
  return folder == "." ? "" : folder;
}

bool Trusted(const struct stat& link, const std::string& folder) {
  if (link.st_uid == geteuid() || link.st_uid == 0) return true;
  struct stat holder {};
  return stat(folder.empty() ? "." : folder.c_str(), &holder) == 0 && holder.st_uid == link.st_uid;
}

}  // namespace

DosError FollowTrustedLinks(const std::string& path, std::string& target, std::string& error) {
  target.clear();
  error.clear();
  std::string walked = !path.empty() && path.front() == '/' ? "/" : "";
  std::deque<std::string> rest;
  PutInFront(path, rest);
  int links = 0;
  while (!rest.empty()) {
    const std::string component = rest.front();
    rest.pop_front();
    if (component == "..") {
      walked = Above(walked);
      continue;
    }
    const std::string next = InFolder(walked, component);
    struct stat st {};
    // A component that is missing, or no link, is walked as it stands.
    if (lstat(next.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      walked = next;
      continue;
    }
    if (!Trusted(st, walked)) {
      error = next + " is a symbolic link of another user (uid " + std::to_string(st.st_uid) +
              "): not followed";
      return DosError::kAccessDenied;
    }
    std::string link(PATH_MAX, '\0');
    const ssize_t length = readlink(next.c_str(), link.data(), link.size());
    if (++links > kMaxLinks || length <= 0) return DosError::kPathNotFound;
    link.resize(static_cast<std::size_t>(length));
    if (link.front() == '/') walked = "/";
    PutInFront(link, rest);
  }
  target = walked.empty() ? "." : walked;
  return DosError::kNone;
}

}  // namespace dos
