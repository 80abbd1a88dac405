#pragma once

#include <string>

#include "platform/dos/files.h"

namespace dos {

// The file a host path stands for, with every symbolic link on its way followed (a relative one
// from the folder it sits in), into `target`, a path with no link left in it. Another local user
// who may write a folder of the door's could plant a link there to any file the door may write,
// so a link is followed only when it belongs to this process's user, to root, or to the owner of
// the folder it sits in (who could change that folder's files anyway): the rule the kernel
// applies in sticky folders. Any other link is refused with kAccessDenied and the line for the
// sysop in `error`; a chain of links too long to be anything but a loop answers kPathNotFound.
// Components that do not exist are kept as given, so a new file's target is where it will be made.
DosError FollowTrustedLinks(const std::string& path, std::string& target, std::string& error);

}  // namespace dos
