/* The floor the door is measured against: the least a program can do to give a caller the same
 * bytes. It sends a file's bytes to a connected socket (at a line rate in 5 ms slices if given
 * one), then echoes the caller's keys as the door's input line does, until the caller hangs up.
 *   floor FD FILE [--rate BYTES_PER_SECOND] [--two-threads] [--drop-file PATH]
 * --two-threads: one thread polls the socket and hands each key to a second thread that writes
 *   its echo, as the door's keys cross from its machine thread to its program thread.
 * --drop-file: on the hang-up, the file's bytes (as read at the start) are written back durably
 *   before the exit: a temporary file beside it, fsync, rename over it, fsync of its folder.
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <libgen.h>
#include <poll.h>
#include <pthread.h>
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

static int echo(int fd, char key) {
  return key == '\b' ? send_all(fd, "\b \b", 3) : send_all(fd, &key, 1);
}

/* The hand-off between the two threads: the keys read and not yet echoed. */
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t keys_waiting = PTHREAD_COND_INITIALIZER;
static char keys[4096];
static size_t key_count;
static int hung_up;
static int line_fd;

static void* echo_thread(void* unused) {
  (void)unused;
  char taken[sizeof keys];
  for (;;) {
    pthread_mutex_lock(&lock);
    while (key_count == 0 && !hung_up) pthread_cond_wait(&keys_waiting, &lock);
    size_t n = key_count;
    memcpy(taken, keys, n);
    key_count = 0;
    int done = hung_up;
    pthread_mutex_unlock(&lock);
    for (size_t i = 0; i < n; ++i)
      if (echo(line_fd, taken[i]) != 0) return NULL;
    if (done) return NULL;
  }
}

static void echo_on_two_threads(int fd) {
  line_fd = fd;
  pthread_t echoer;
  pthread_create(&echoer, NULL, echo_thread, NULL);
  for (;;) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, -1) < 0) continue;
    char read_now[256];
    ssize_t n = read(fd, read_now, sizeof read_now);
    pthread_mutex_lock(&lock);
    if (n <= 0) {
      hung_up = 1;
    } else {
      size_t room = sizeof keys - key_count;
      size_t take = (size_t)n < room ? (size_t)n : room;
      memcpy(keys + key_count, read_now, take);
      key_count += take;
    }
    pthread_cond_signal(&keys_waiting);
    pthread_mutex_unlock(&lock);
    if (n <= 0) break;
  }
  pthread_join(echoer, NULL);
}

static void write_back(const char* path, const char* bytes, size_t size) {
  char temporary[4096];
  snprintf(temporary, sizeof temporary, "%s.floor-new", path);
  int fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  int ok = send_all(fd, bytes, size) == 0 && fsync(fd) == 0;
  close(fd);
  if (!ok || rename(temporary, path) != 0) return;
  char folder_path[4096];
  snprintf(folder_path, sizeof folder_path, "%s", path);
  int folder = open(dirname(folder_path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  fsync(folder);
  close(folder);
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  int fd = atoi(argv[1]);
  long rate = 0;
  int two_threads = 0;
  const char* drop_file = NULL;
  for (int i = 3; i < argc; ++i) {
    if (strcmp(argv[i], "--rate") == 0 && i + 1 < argc) {
      rate = atol(argv[++i]);
    } else if (strcmp(argv[i], "--two-threads") == 0) {
      two_threads = 1;
    } else if (strcmp(argv[i], "--drop-file") == 0 && i + 1 < argc) {
      drop_file = argv[++i];
    } else {
      return 2;
    }
  }
  static char drop_bytes[1 << 16];
  size_t drop_size = 0;
  if (drop_file) {
    FILE* drop = fopen(drop_file, "rb");
    if (!drop) return 2;
    drop_size = fread(drop_bytes, 1, sizeof drop_bytes, drop);
    fclose(drop);
  }
  FILE* file = fopen(argv[2], "rb");
  if (!file) return 2;
  static char bytes[4 << 20];
  size_t size = fread(bytes, 1, sizeof bytes, file);
  fclose(file);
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
  if (two_threads) {
    echo_on_two_threads(fd);
  } else {
    char key;
    while (read(fd, &key, 1) == 1)
      if (echo(fd, key) != 0) break;
  }
  if (drop_file) write_back(drop_file, drop_bytes, drop_size);
  return 0;
}
