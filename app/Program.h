#pragma once
// The whole program, from the command line to the exit status: main calls it, and so does a
// benchmark's build of the program with its launcher step left out.
//
//   int main(int argc, char** argv) { return varnelio::RunProgram(argc, argv); }

namespace varnelio {

int RunProgram(int argc, char** argv);

} // namespace varnelio
