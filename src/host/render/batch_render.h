// batch_render.h -- quelbor-render: a stone rendered without a window, for scripts and batch work
//
// A host of the system's own code with no screen, keyboard or speaker: it reads STONE.CFG and its
// palette with the program's readers, seeds the field as the program does (from the clock, or the
// chosen stone), renders the slice with the program's renderers on a grid 1 to 8 times finer, and
// writes one TGA or PNG file whole. Called by main().
//
// Exit statuses: 0 written; 2 bad options (one line and a pointer to --help on standard error);
// 3 STONE.CFG or its palette unreadable; 4 the image not written; 5 standard output cannot be
// written (the stone number or the usage would be lost). --help prints the usage on standard
// output and ends with 0.
#pragma once

namespace host::render {

inline constexpr int statusWritten = 0;
inline constexpr int statusBadOptions = 2;
inline constexpr int statusUnreadable = 3;
inline constexpr int statusNotWritten = 4;
inline constexpr int statusNoOutput = 5;

int runBatchRender(int argc, const char *const *argv);

} // namespace host::render
