/*
 * Passes the port number to the host's line layer and returns its wording unchanged.
 */
#include "platform/dos/com_lines.h"

#include "platform/host/lines/attach_lines.h"

namespace dos {

std::string ComLineProblem(int com) { return host::LineProblem(com); }

}  // namespace dos
