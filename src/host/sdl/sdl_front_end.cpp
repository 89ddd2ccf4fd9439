// sdl_front_end.cpp -- the live host (window and keys follow with the display and keyboard)
#include "host/sdl/sdl_front_end.h"

#include <thread>

#include "app/driver.h"
#include "pc/front_end.h"

namespace host::sdl {

int run(int argc, char** argv) {
    pc::powerOn();
    int status = 0;
    std::thread system([&] { status = app::main(argc, argv); });
    system.join();
    return status;
}

} // namespace host::sdl
