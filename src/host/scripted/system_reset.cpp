// system_reset.cpp -- every static record back to its start value between scripted runs
#include "host/scripted/scripted_front_end.h"

#include "app/records.h"

namespace host::scripted {

void resetSystemState() {
    app::resetRecords();
}

} // namespace host::scripted
