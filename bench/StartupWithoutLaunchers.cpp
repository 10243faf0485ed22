// The program with its launcher step left out, the reference the start-up benchmark compares the
// program with: this definition takes the place of the library's, which the linker then never
// pulls in (it sits alone in its file for that).

#include "app/Program.h"
#include "app/Unit1.h"

namespace varnelio {

void InstallSendToShortcut(const std::string&, const std::string&) {}

} // namespace varnelio

int main(int argc, char** argv) {
    return varnelio::RunProgram(argc, argv);
}
