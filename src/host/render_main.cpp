// render_main.cpp -- the quelbor-render executable: a stone rendered to a file, no window
#include "host/render/batch_render.h"

int main(int argc, char **argv) {
    return host::render::runBatchRender(argc, argv);
}
