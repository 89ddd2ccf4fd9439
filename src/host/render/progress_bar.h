// progress_bar.h -- the batch render's progress on standard error
//
// Only when standard error is a terminal, and only once a render has run for about a second:
// short renders and scripts see nothing. Called on the main thread, by the full render as its
// rows are finished (synth::RowsDone).
#pragma once

namespace host::render {

// A render is about to begin.
void startProgress();

void showProgress(int rowsDone, int rows);

// The render is over: a bar that was shown is completed and its line ended.
void endProgress();

} // namespace host::render
