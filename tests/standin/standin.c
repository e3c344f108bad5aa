/* A messaging library for tests: it sends nothing. Each call of
 * NetMessageBufferSend appends one line describing its five arguments to the
 * file named by TV_STANDIN_LOG and answers TV_STANDIN_STATUS (see
 * StandinLog.h for the line format). Both variables are read at every call.
 * Written in C so that nothing marks the library as undeletable and dlclose
 * really unloads it. */
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define TV_STANDIN_EXPORT __attribute__((visibility("default")))

/* Longest string the stand-in scans for a terminator, so that a string
 * without one cannot run the scan off forever. */
#define MAX_UNITS (1u << 20)

#ifndef TV_STANDIN_NO_ENTRY
typedef struct {
  char* data;
  size_t size;
  size_t capacity;
  int failed;
} Line;

static void Put(Line* line, const char* text, size_t n) {
  if (line->failed) return;
  if (line->size + n > line->capacity) {
    size_t capacity = line->capacity ? line->capacity : 256;
    while (capacity < line->size + n) capacity *= 2;
    char* data = realloc(line->data, capacity);
    if (!data) {
      line->failed = 1;
      return;
    }
    line->data = data;
    line->capacity = capacity;
  }
  memcpy(line->data + line->size, text, n);
  line->size += n;
}

static void PutText(Line* line, const char* text) { Put(line, text, strlen(text)); }

static void PutHex(Line* line, unsigned value, int digits) {
  static const char kHex[] = "0123456789abcdef";
  char out[8];
  for (int i = digits - 1; i >= 0; --i) {
    out[i] = kHex[value & 0xF];
    value >>= 4;
  }
  Put(line, out, (size_t)digits);
}

static void PutString(Line* line, const uint16_t* s) {
  if (!s) {
    PutText(line, " null");
    return;
  }
  PutText(line, " u:");
  for (size_t i = 0; i < MAX_UNITS && s[i] != 0; ++i) PutHex(line, s[i], 4);
}

static void Record(const char* path, const uint16_t* servername, const uint16_t* msgname,
                   const uint16_t* fromname, const uint8_t* buf, uint32_t buflen) {
  Line line = {0};
  PutText(&line, "send");
  PutString(&line, servername);
  PutString(&line, msgname);
  PutString(&line, fromname);
  if (!buf) {
    PutText(&line, " null");
  } else {
    PutText(&line, " b:");
    for (uint32_t i = 0; i < buflen; ++i) PutHex(&line, buf[i], 2);
  }
  PutText(&line, " ");
  char digits[16];
  int n = 0;
  uint32_t v = buflen;
  do {
    digits[n++] = (char)('0' + v % 10);
    v /= 10;
  } while (v);
  while (n) Put(&line, &digits[--n], 1);
  PutText(&line, "\n");
  if (!line.failed) {
    /* One write with O_APPEND keeps lines whole when several processes log. */
    int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
      size_t done = 0;
      while (done < line.size) {
        ssize_t w = write(fd, line.data + done, line.size - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        done += (size_t)w;
      }
      close(fd);
    }
  }
  free(line.data);
}

TV_STANDIN_EXPORT uint32_t NetMessageBufferSend(const uint16_t* servername,
                                                const uint16_t* msgname,
                                                const uint16_t* fromname, const uint8_t* buf,
                                                uint32_t buflen) {
  const char* path = getenv("TV_STANDIN_LOG");
  if (path && *path) Record(path, servername, msgname, fromname, buf, buflen);
  const char* status = getenv("TV_STANDIN_STATUS");
  if (!status || !*status) return 0;
  return (uint32_t)strtoul(status, NULL, 0);
}
#else
/* The same library without its entry point. */
TV_STANDIN_EXPORT int NetMessageBufferSendMissing(void) { return 0; }
#endif
