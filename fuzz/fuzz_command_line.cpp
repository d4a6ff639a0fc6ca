// The game's command line, fed arbitrary argument lists (one argument per line of the input):
// the parser either accepts them or refuses with exit code 2, and never runs past its list.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// The parser lives in the game's main file; take it without main.
#define KORVANI_GAME_PARSER_ONLY
#include "app/game/main.cpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args{"game"};
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      args.push_back(current);
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  args.push_back(current);
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  Options options;
  const int code = Parse(static_cast<int>(args.size()), argv.data(), options);
  if (code != -1 && code != 0 && code != 2) std::abort();
  if (code == -1 && (options.frames < 0 || !(options.fixedDt > 0.0f) || options.fixedDt > 1.0f))
    std::abort();
  return 0;
}
