#pragma once

#include <dlfcn.h>

namespace engine {

// Points `out` at the function `name` of a library opened with dlopen; false when it has none.
template <class F>
bool BindSymbol(void* library, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(library, name));
  return out != nullptr;
}

}  // namespace engine
