/* The floor the door is measured against: the least a program can do to give a caller the same
 * bytes. It sends a file's bytes to a connected socket (at a line rate in 5 ms slices if given
 * one), then echoes the caller's keys as the door's input line does, until the caller hangs up.
 *   floor FD FILE [BYTES_PER_SECOND]
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int send_all(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n <= 0) return -1;
    bytes += n;
    size -= (size_t)n;
  }
  return 0;
}

static void add_ns(struct timespec* t, long ns) {
  t->tv_nsec += ns;
  while (t->tv_nsec >= 1000000000L) {
    t->tv_nsec -= 1000000000L;
    t->tv_sec += 1;
  }
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  int fd = atoi(argv[1]);
  FILE* file = fopen(argv[2], "rb");
  if (!file) return 2;
  static char bytes[4 << 20];
  size_t size = fread(bytes, 1, sizeof bytes, file);
  fclose(file);
  long rate = argc > 3 ? atol(argv[3]) : 0;
  if (rate <= 0) {
    if (send_all(fd, bytes, size) != 0) return 0;
  } else {
    /* A slice's worth every 5 ms, on absolute deadlines so no slice loses a wake-up's delay. */
    struct timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    size_t at = 0;
    for (long slice = 1; at < size; ++slice) {
      size_t due = (size_t)(slice * rate / 200);
      size_t n = (due < size ? due : size) - at;
      if (send_all(fd, bytes + at, n) != 0) return 0;
      at += n;
      add_ns(&next, 5000000L);
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, NULL);
    }
  }
  char key;
  while (read(fd, &key, 1) == 1) {
    if (key == '\b') {
      if (send_all(fd, "\b \b", 3) != 0) return 0;
    } else if (send_all(fd, &key, 1) != 0) {
      return 0;
    }
  }
  return 0;
}
