#ifndef TRELOX_CAMPAIGN_CAMPAIGN_FILE_H
#define TRELOX_CAMPAIGN_CAMPAIGN_FILE_H

// The campaign file: a TOML file (toml++) that gives the period, the aiming
// point, two to four stations with their names, heights and cameras, a time
// zone and the run's options. read_campaign_file checks its form (syntax,
// known keys, keys present, types) and turns it into a plain record in which
// every value keeps the line and column it was written at; what the values
// mean and which are in range is for the program that uses them.
//
//   start = 2026-08-11            # the first evening (a TOML date or "2026-08-11")
//   end = 2026-08-13              # the last evening
//   time_zone = "Europe/Amsterdam" # optional
//   [aim]       lat, lon (degrees or "51 30 0 N"), height_km
//   [[station]] name (optional), lat, lon, height_m; the camera: fov_deg, or
//               fov_width_deg + fov_height_deg (+ rotation_deg); star_lm,
//               frame_rate, pixels
//   [options]   step, sun, min_radiant, refraction, fov, star_lm, frame_rate,
//               pixels, extinction, min_angle, efficiency, sporadic_hr
//
// The meteor limiting magnitude lm of earlier files is refused where it
// stands (lm_refusal), in [[station]] and [options] alike: the meteor limit
// now follows from star_lm, and reading an lm as a star_lm would move it by
// magnitudes without a word.

#include <string>

#include "core/input_problem.h"
#include "core/station_limits.h"

// Where a value stands in the file: line and column, from 1; line 0 when
// the value is absent.
struct TextPlace {
    int line;
    int column;
};

// A number of the file: whether it is given, its value, where it stands.
struct FileNumber {
    bool given;
    double value;
    TextPlace at;
};

// A date of the file, as written (whether the calendar has it is not
// checked here).
struct FileDate {
    int year;
    int month;
    int day;
    TextPlace at;
};

// Bytes of a station's name, UTF-8, its terminating zero included: the
// longest name every output holds whole.
constexpr int CAMPAIGN_NAME_BYTES = 41;
// Bytes of a time zone's name, its terminating zero included.
constexpr int CAMPAIGN_ZONE_BYTES = 64;

// A [[station]] table.
struct FileStation {
    TextPlace at;                   // its [[station]] header
    char name[CAMPAIGN_NAME_BYTES]; // "" when not given
    TextPlace name_at;
    FileNumber lat_deg;  // geodetic latitude, deg, north positive
    FileNumber lon_deg;  // longitude, deg, east positive
    FileNumber height_m; // above the ellipsoid, metres
    // The camera; each key may be absent (the run-wide fov, star_lm,
    // frame_rate and pixels stand in).
    FileNumber fov_deg;        // circular field, full diameter, deg
    FileNumber fov_width_deg;  // rectangular field: full width, deg
    FileNumber fov_height_deg; // and full height, deg
    FileNumber rotation_deg;   // turned about the line of sight, deg
    FileNumber star_lm;        // stellar limiting magnitude at the field centre
    FileNumber frame_rate;     // frames per second, Hz
    FileNumber pixels;         // pixels across the field
};

// The [options] table: the command line's options by their long names
// (min_radiant for --min-radiant). refraction is a boolean.
enum RunOption {
    RUN_STEP,
    RUN_SUN,
    RUN_MIN_RADIANT,
    RUN_REFRACTION,
    RUN_FOV,
    RUN_STAR_LM,
    RUN_FRAME_RATE,
    RUN_PIXELS,
    RUN_EXTINCTION,
    RUN_MIN_ANGLE,
    RUN_EFFICIENCY,
    RUN_SPORADIC_HR,
    RUN_OPTION_COUNT
};

// The key of each option in [options], in the order of RunOption.
extern const char *const RUN_OPTION_KEY[RUN_OPTION_COUNT];

// The refusal of the meteor limiting magnitude lm that earlier files and
// command lines gave: what replaced it and why, in the same words for the
// campaign file's key and the command line's option.
//
// Given:
//   lm       how the message names it: "lm of station 2", "--lm"
//   instead  what to give: "star_lm", "--star-lm"
// Returned (function value):
//   "LM (a meteor limiting magnitude) is no longer read: give INSTEAD, the
//   faintest star the camera records at its field centre under a dark
//   moonless sky (default 6.0); the meteor limit now follows from it, the
//   meteor's range and speed and the air it is seen through"
std::string lm_refusal(const char *lm, const char *instead);

struct CampaignFile {
    FileDate start;                      // the first evening
    FileDate end;                        // the last evening
    char time_zone[CAMPAIGN_ZONE_BYTES]; // "" when not given
    TextPlace time_zone_at;
    TextPlace aim_at;         // the [aim] header
    FileNumber aim_lat_deg;   // deg, north positive
    FileNumber aim_lon_deg;   // deg, east positive
    FileNumber aim_height_km; // above the ellipsoid, km
    int station_count;        // 2 to MAX_STATIONS
    FileStation station[MAX_STATIONS];
    FileNumber option[RUN_OPTION_COUNT]; // refraction: value 1 true, 0 false
};

// Reads a campaign file.
//
// Given:
//   path     the file's name
// Returned:
//   file     every value with its place, when read
//   problem  when refused: the first problem, and where it stands
//   (function value) true when the file is a campaign file of the form
//            above: TOML without a syntax error; only the keys above, each
//            of its type (numbers finite, integer or not; step a whole
//            number; names one line of text, at most CAMPAIGN_NAME_BYTES - 1
//            bytes); start, end, [aim] with lat, lon and height_km, and 2
//            to MAX_STATIONS stations with lat, lon and height_m present;
//            a camera circular (fov_deg) or rectangular (fov_width_deg with
//            fov_height_deg, rotation_deg optional), not both; no lm in
//            [[station]] or [options] (lm_refusal)
[[nodiscard]] bool read_campaign_file(const char *path, CampaignFile *file, InputProblem *problem);

// What angle_from_text made of a text.
enum class AngleText {
    ok,         // an angle
    form,       // not an angle's text
    minutes_60, // minutes of 60 or more
    seconds_60  // seconds of 60 or more
};

// An angle from a campaign file's text, such as "51 30 0 N", or as map
// sites print it: "50°56'24\"N", "50° 56′ 24″ N", "50.94°".
//
// Given:
//   text        degrees, then optionally minutes and seconds, each a
//               non-negative decimal number; each may be followed by its
//               mark: degrees by ° (or º), minutes by ′, ' or ’, seconds by
//               ″, ", ” or ''; numbers stand apart by blanks or a mark;
//               then optionally a hemisphere letter (upper or lower case,
//               with or without a blank before it) or, with no letter, a
//               minus before the degrees; blanks around it all
//   hemisphere  the letters of the axis: "NS" (latitude) or "EW"
// Returned:
//   deg         minutes / 60 + degrees + seconds / 3600, negative for the
//               second letter (S, W) or a minus; set only when ok
//   (function value) ok when text has this form with minutes and seconds
//               below SEXAGESIMAL_LIMIT, else why not
[[nodiscard]] AngleText angle_from_text(const std::string &text, const char *hemisphere,
                                        double *deg);

// An angle in degrees as trelox's setup reader keeps it (single precision,
// its own degree in radians): for the comparison with trelox's flat model.
//
// Given:
//   deg  angle, deg
// Returned (function value):
//   float, rad; equal to dms_to_rad for the degrees, minutes and seconds
//   whose setup_degrees is deg
float setup_radians(double deg);

#endif
