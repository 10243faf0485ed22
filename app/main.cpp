#include "app/Program.h"

int main(int argc, char** argv) {
    return varnelio::RunProgram(argc, argv);
}
