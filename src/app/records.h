// records.h -- every module's static records back to their start values, in one call
//
// Each module resets its own records beside them; resetRecords runs those resets in order, from the
// platform up, as pc::powerOn does for the devices. The scripted host calls it before each run of
// the program in one process. A record added to a module gets its reset there and a line here.
#pragma once

namespace app {

void resetRecords();

} // namespace app
