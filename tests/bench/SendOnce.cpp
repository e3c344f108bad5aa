// One send in a process of its own: send_once RECIPIENT TEXT; exits with 0
// when the message was sent, 1 otherwise (the status goes to stderr).
#include <cstdio>

#include "NetMessage.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: send_once RECIPIENT TEXT\n");
    return 2;
  }
  const auto status = SendNetMessage(argv[1], argv[2]);
  if (status != 0) std::fprintf(stderr, "status %d\n", status);
  return status == 0 ? 0 : 1;
}
