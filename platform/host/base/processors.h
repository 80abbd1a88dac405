#pragma once

namespace host {

// How many processors this process may run on (its affinity, as taskset sets it); at least 1.
int UsableProcessors();

}  // namespace host
