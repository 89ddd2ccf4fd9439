// main.cpp -- the quelbor executable: hands the command line to the live front end
#include "host/sdl/sdl_front_end.h"

int main(int argc, char **argv) {
    return host::sdl::run(argc, argv);
}
