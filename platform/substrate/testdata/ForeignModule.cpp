// A loadable module that is not part of any installation: its constructor leaves a mark, a file
// at the path in $VEXLO_FOREIGN_MODULE_MARK, so a test can tell whether it ran.
#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor)) void leaveMark() {
  const char* path = std::getenv("VEXLO_FOREIGN_MODULE_MARK");
  if (path == nullptr) return;
  if (FILE* mark = std::fopen(path, "w")) {
    std::fputs("the foreign module ran\n", mark);
    std::fclose(mark);
  }
}

}  // namespace
