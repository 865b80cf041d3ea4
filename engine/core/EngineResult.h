#pragma once
// Result codes of the engine's operations.

#include <cstdint>

constexpr int32_t GLIMWELL_RETURN_OK = 10000;
// LoadModule: a module with the same id is already loaded.
constexpr int32_t GLIMWELL_RETURN_MODULE_CRASH = -99999;
// UnloadModule: no module with that id.
constexpr int32_t GLIMWELL_RETURN_MODULE_NOT_FOUND = -99998;
// LoadModule: the module's Init failed.
constexpr int32_t GLIMWELL_RETURN_MODULE_INITIAL_FAILD = -99997;
