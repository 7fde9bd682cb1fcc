#ifndef TRELOX_SKY_CAMPAIGN_H
#define TRELOX_SKY_CAMPAIGN_H

// The nights of a campaign, row by row, written to the outputs as they are
// computed.

#include <cstdio>

#include "sky/darkness.h"
#include "sky/sky_model.h"
#include "sky/streams.h"

// Station pairs of up to MAX_STATIONS stations.
constexpr int MAX_PAIRS = MAX_STATIONS * (MAX_STATIONS - 1) / 2;
// Rows of one night at the shortest step: a whole day of minutes, and one.
constexpr int MAX_NIGHT_STEPS = 24 * 60 + 1;
// Best rows listed per pair.
constexpr int BEST_ROWS = 3;

// One station's pointing, rigorous and classic.
struct StationSummary {
    StationView view;             // WGS84 geometry, geometric elevation
    double elevation_deg;         // the elevation through the atmosphere (= geometric without it)
    double azimuth_south_deg;     // the azimuth from south via west (the classic convention)
    double classic_azimuth_deg;   // the flat model's azimuth, from south via west
    double classic_elevation_deg; // the flat model's elevation
};

// One instant of a night's rows, shared by every stream.
struct NightStep {
    SkyInstant sky;
    double sun_alt_deg[MAX_SKY_SITES]; // the Sun at each site
    double moon_alt_deg;               // the Moon at the aiming point's ground point
    double moon_illum;                 // illuminated fraction, 0 to 1
};

// One night's summary.
struct NightSummary {
    int year, month, day; // the evening's date
    double start, end;    // the night, UTC MJD
    bool has_dark;        // a common dark window exists
    TimeSpan dark;        // the window
    double moon_illum;    // at mid-dark (mid-night without a window)
    double moon_alt_deg;  // at mid-dark, ground point
    int moon_spans;       // spans with the Moon up within the window
    TimeSpan moon_up[MAX_MOON_SPANS];
    double pointing_ra_deg[MAX_STATIONS]; // J2000 pointing at mid-dark
    double pointing_dec_deg[MAX_STATIONS];
    double moon_distance_deg[MAX_STATIONS]; // Moon from each pointing
};

// One row of one stream: a time step and every pair.
struct StreamRow {
    double mjd;
    double radiant_alt_deg[MAX_STATIONS];
    double angle_deg[MAX_PAIRS];
    double sight_a_deg[MAX_PAIRS];
    double sight_b_deg[MAX_PAIRS];
    char flags[MAX_PAIRS][5]; // letters of D, L, R, M, NUL-terminated
    bool has_rate[MAX_PAIRS];
    double rate[MAX_PAIRS]; // ZHR * sin(lower radiant altitude of the pair)
};

// The best rows of a pair: dark at both, radiant above the low limit, no R.
struct PairBest {
    int count;
    double mjd[BEST_ROWS];
    double angle_deg[BEST_ROWS];
};

// Observers of the run for further outputs drawn from the same values (the
// pictures), called in this order: night, then per active stream
// stream_begin, stream_row per row, stream_end; a false return stops the run.
// Any of them may be null.
struct CampaignHooks {
    void *context; // handed to every call
    // A night: its summary and the steps of its rows (Sun below the horizon
    // at the aiming point's ground point); night_index counts from 0.
    bool (*night)(void *context, const SkyModel *model, const NightSummary *night,
                  const NightStep *steps, int step_count, int night_index);
    // The rows of a stream on the current night begin; stream_index is its
    // place in the streams given to write_campaign.
    void (*stream_begin)(void *context, const SkyStream *stream, int stream_index);
    // One row of the stream at one step of the night.
    void (*stream_row)(void *context, const NightStep *step, const StreamRow *row);
    // The stream's rows of the night are done.
    bool (*stream_end)(void *context);
};

// Where the campaign goes.
struct SkyOutputs {
    FILE *text;           // PREFIX.txt
    FILE *csv;            // PREFIX.csv
    CampaignHooks *hooks; // further outputs, or null
};

// The pair index's two stations.
//
// Given:
//   station_count  stations
//   pair           index, 0 to station_count (station_count - 1) / 2 - 1
// Returned:
//   a, b           station indices, a < b, in the order 1-2, 1-3, ..., 2-3, ...
void pair_stations(int station_count, int pair, int *a, int *b);

// Each station's pointing.
//
// Given:
//   model     sites
//   classic_az_south_deg, classic_el_deg  the flat model's values per station
//   mjd       an instant for the refraction (any; the pointing does not move)
// Returned:
//   summary   per station
void station_summaries(const SkyModel *model, const double *classic_az_south_deg,
                       const double *classic_el_deg, double mjd, StationSummary *summary);

// Computes and writes every night of the period.
//
// Given:
//   model          sites and options
//   streams        stream_count catalogue streams
//   first_mjd      MJD of 0h UT of the first night's date
//   night_count    nights
//   steps          scratch of MAX_NIGHT_STEPS elements, reused every night
// Returned:
//   out            text and CSV written night by night
//   (function value) false when writing failed (the run stops at the first
//                  night after a failed write) or a hook stopped the run
bool write_campaign(const SkyModel *model, const SkyStream *streams, int stream_count,
                    double first_mjd, int night_count, NightStep *steps, SkyOutputs *out);

#endif
