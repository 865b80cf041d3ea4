#pragma once

#include <string>

// A shared library opened when a feature first needs it instead of when the
// program starts: the loader then neither maps nor binds it (nor the many
// libraries it pulls in) on the way to the first window, and a machine
// without it loses that feature only. Opened with its own symbols kept
// local; it stays loaded until the process ends, so the function pointers
// taken from it never dangle.
class SharedLibrary {
 public:
  // Opens the library by its file name (the name its makers give the
  // installed version, "libexample.so.1"); a failure is written to the error
  // stream with the feature it turns off.
  SharedLibrary(const char* fileName, const char* feature);
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool IsOpen() const { return handle_ != nullptr; }

  // Points function at the library's function of that name; false (and a
  // line on the error stream) when the library is not open or lacks it.
  template <typename Function>
  bool Bind(Function*& function, const char* name) {
    function = reinterpret_cast<Function*>(Find(name));
    return function != nullptr;
  }

 private:
  void* Find(const char* name);

  void* handle_;
  std::string fileName_;
  std::string feature_;
};

// The functions `bind` takes from the library into an Api, opened and bound
// once for the process on the first call (safe from any thread); null when
// the library or one of the functions is missing, or `bind` answers false.
template <typename Api, typename BindFunctions>
const Api* OpenLibraryOnce(const char* fileName, const char* feature, BindFunctions bind) {
  static const Api* const loaded = [&]() -> const Api* {
    static SharedLibrary library(fileName, feature);
    static Api api;
    return bind(library, api) ? &api : nullptr;
  }();
  return loaded;
}
