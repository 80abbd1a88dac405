// Linked into the static door only, which wraps the two calls below (quips/CMakeLists.txt).
// A static link's start-up files register the program's unwind table with the unwinder, which
// searches that registry before the table's index, and for that sorts every entry of the table
// at the first exception (the program's end unwinds to main). Left out of the registry, the
// table is found through the index (--eh-frame-hdr), as in a dynamic link.
extern "C" void __wrap___register_frame_info(const void*, void*) {}
extern "C" void* __wrap___deregister_frame_info(const void*) { return nullptr; }
