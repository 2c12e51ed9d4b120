// Writes the fuzzer's first inputs into a directory.

#include "tests/fuzz/Hostile.h"

#include <filesystem>
#include <fstream>
#include <iostream>

int main(int count, char** arguments) {
  if (count != 2) {
    std::cerr << "usage: recordCorpus DIRECTORY\n";
    return 2;
  }
  std::filesystem::path const directory = arguments[1];
  std::filesystem::create_directories(directory);
  auto inputs = test::recordedInputs();
  // These follow the 80 recorded inputs, so the first of them is written as recorded-81.
  for (auto const& known : test::regressionCases()) inputs.push_back(known.input);
  int number = 0;
  for (auto const& input : inputs) {
    std::ofstream file(directory / ("recorded-" + std::to_string(++number)), std::ios::binary);
    // This raises at once if the file could not be opened. The flush below brings out write errors
    // here, as the destructor would swallow them.
    file.exceptions(std::ios::failbit | std::ios::badbit);
    file.write(reinterpret_cast<char const*>(input.data()), std::ssize(input)).flush();
  }
}
