// The zigwalk executable: parses the command line and runs the game in a window or headless.
#include <cstdio>

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::puts("zigwalk");
    return 0;
}
