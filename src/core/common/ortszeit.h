#pragma once
// Local time, converted once per listed entry (libzip turns the DOS time into a time_t, the
// list turns it back into a date): with TZ unset, the C library reads /etc/localtime's state
// anew (a stat) for every conversion. Naming that same file in TZ keeps the zone and lets it
// reuse what it read. Call first thing in main(), before threads start.

namespace kasto {

void ortszeitFesthalten();

} // namespace kasto
