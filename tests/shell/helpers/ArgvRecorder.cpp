// Stand-in for the hall or for the client itself: appends the argument
// vector it was started with to the file named by ARGV_RECORD_FILE, each
// argument as its decimal length, a colon and its bytes, one line a start.
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  const char* recordFile = std::getenv("ARGV_RECORD_FILE");
  if (recordFile == nullptr) return 2;
  FILE* out = std::fopen(recordFile, "ab");
  if (out == nullptr) return 2;
  for (int i = 0; i < argc; ++i) std::fprintf(out, "%zu:%s", std::strlen(argv[i]), argv[i]);
  std::fputc('\n', out);
  std::fclose(out);
  return 0;
}
