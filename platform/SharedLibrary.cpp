/*
 * Loads a library at run time and looks up its functions, turning each failure into a null pointer
 * and a line on stderr.
 */
#include "platform/SharedLibrary.h"

#include <dlfcn.h>

#include <cstdio>

SharedLibrary::SharedLibrary(const char* fileName, const char* feature)
    : handle_(dlopen(fileName, RTLD_NOW | RTLD_LOCAL)), fileName_(fileName), feature_(feature) {
  if (!handle_) std::fprintf(stderr, "%s cannot be loaded (%s): no %s\n", fileName, dlerror(), feature);
}

void* SharedLibrary::Find(const char* name) {
  // The constructor has already reported the failed open.
  if (!handle_) return nullptr;
  void* function = dlsym(handle_, name);
  if (!function) std::fprintf(stderr, "%s lacks %s: no %s\n", fileName_.c_str(), name, feature_.c_str());
  return function;
}
