// Whether a campaign file's period is short enough for a whole-run fuzz
// target: longer periods are legitimate but slow.
#ifndef TRELOX_FUZZ_FUZZ_CAMPAIGN_PERIOD_H
#define TRELOX_FUZZ_FUZZ_CAMPAIGN_PERIOD_H

// Given:
//   name        the campaign file
//   max_nights  the most nights run
// Returned (function value):
//   true when its period (start to end, both included) has at most
//   max_nights nights; true also when the file is refused (the program's
//   own messages are then what is exercised)
bool short_campaign(const char *name, int max_nights);

#endif
