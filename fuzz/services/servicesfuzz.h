// Shared set-up of the services fuzz targets: the framework core's (with its asset cache), the
// GUI's and the game's contexts of the run, a private temporary folder behind "user:" (and a
// levels file inside it), and helpers to put the input in place and compare written files. The
// run starts up once, on the empty folder, as the game does (the GUI's own singletons, then the
// services in their order), and shuts down in the shut-down's order when it ends; each input
// makes again, in the start-up's order, the services that read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Game::servicesfuzz
{

// Makes the folder once per process; later calls only return it.
const std::string& UserFolder();
// The start-up of the run, on its first call (the folder made first); later calls do nothing.
void StartUp();
// Writes the bytes as a file of the user folder.
void WriteUserFile(const char* name, const uint8_t* data, size_t size);
std::string ReadUserFile(const char* name);
void RemoveUserFile(const char* name);
// Aborts (so the fuzzer reports it) when the two texts differ.
void ExpectSame(const std::string& a, const std::string& b, const char* what);

}  // namespace Game::servicesfuzz