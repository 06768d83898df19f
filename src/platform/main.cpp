// Entry point: reads the command line and wires a front-end to the game.
#include <cstdio>

int main() {
    std::puts("nova-gate");
    return 0;
}
