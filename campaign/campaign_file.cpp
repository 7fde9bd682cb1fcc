/*
 * Turns a TOML campaign file into a CampaignFile, keeping the line and column of what was written
 * so that later range checks can point at it. Control runs from read_campaign_file through the
 * TOML parser to read_document, which takes the top-level keys, then the aiming point, the
 * stations and the options. The readers share one convention: they return false after refuse has
 * filled the InputProblem, and the chain of calls stops at that first refusal. Form, type and the
 * combination of camera keys are settled here, while limits such as a latitude beyond 90 deg are
 * left to campaign_from_file.
 */
#include "campaign/campaign_file.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include <toml++/toml.h>

#include "astro/constants.h"
#include "campaign/toml_text.h"
#include "core/name_text.h"
#include "core/nearest_name.h"
#include "sky/campaign.h"

// The position of a key is its index in CampaignFile's option array, and read_options reads the
// entry at RUN_REFRACTION as a boolean and the others as numbers. Reordering the keys without the
// matching indices would store a value under another option.
const char *const RUN_OPTION_KEY[RUN_OPTION_COUNT] = {
    "step",       "sun",    "min_radiant", "refraction", "fov",        "star_lm",
    "frame_rate", "pixels", "extinction",  "min_angle",  "efficiency", "sporadic_hr"};

// The caller passes both names as its user would type them, so the same explanation can serve
// different spellings; refuse_lm passes the bare keys lm and star_lm.
std::string lm_refusal(const char *lm, const char *instead) {
    char text[400];
    std::snprintf(text, sizeof text,
                  "%s (a meteor limiting magnitude) is no longer read: give %s, the faintest star "
                  "the camera records at its field centre under a dark moonless sky (default "
                  "%.1f); the meteor limit now follows from it, the meteor's range and speed and "
                  "the air it is seen through",
                  lm, instead, DEFAULT_STAR_LM);
    return text;
}

namespace {

// toml++ counts lines and columns from 1, as the messages do, so nothing is added here; the casts
// bring its unsigned counters to the ints of TextPlace.
TextPlace place_of(const toml::source_region &region) {
    return {static_cast<int>(region.begin.line), static_cast<int>(region.begin.column)};
}

// The beginning of the file: where a key missing at the top level is named.
constexpr TextPlace FILE_START = {1, 1};

// Returns false in every case, so that a reader can word its refusal and fail in one return
// statement. The message is cut to the size of problem->what, and callers also cap quoted user
// text (%.40s) to leave room for the advice that follows it.
bool refuse(InputProblem *problem, TextPlace at, const char *format, ...) {
    problem->line = at.line;
    problem->column = at.column;
    va_list args;
    va_start(args, format);
    std::vsnprintf(problem->what, sizeof problem->what, format, args);
    va_end(args);
    return false;
}

// A value's type in words, for the messages.
const char *type_words(const toml::node &node) {
    switch (node.type()) {
    case toml::node_type::table:
        return "a table";
    case toml::node_type::array:
        return "an array";
    case toml::node_type::string:
        return "a string";
    case toml::node_type::integer:
        return "an integer";
    case toml::node_type::floating_point:
        return "a number";
    case toml::node_type::boolean:
        return "a boolean";
    case toml::node_type::date:
        return "a date";
    case toml::node_type::time:
        return "a time of day";
    case toml::node_type::date_time:
        return "a date and time";
    default:
        return "nothing";
    }
}

// A key of a table and what to give for it (for a missing or mistyped one).
struct KnownKey {
    // The key exactly as the file must spell it; the comparison heeds case.
    const char *key;
    // Completes a sentence that begins "give ...", so it starts in lower case and carries no full
    // stop.
    const char *give;
};

// Every key of the table is known; an unknown one is refused with the
// nearest known key.
bool check_keys(const toml::table &table, const char *where, const KnownKey *known, int known_count,
                InputProblem *problem) {
    // nearest_name takes the candidates as strings, and the index it returns is used on this same
    // vector, so the order must stay that of known.
    std::vector<std::string> names;
    for (int k = 0; k < known_count; ++k) {
        names.emplace_back(known[k].key);
    }
    // toml++ keeps a table's keys sorted, so with several unknown keys the one named is the first
    // in that order, not necessarily the first in the file.
    for (auto &&[key, node] : table) {
        (void)node;
        const std::string name(key.str());
        bool found = false;
        for (const std::string &n : names) {
            found = found || n == name;
        }
        if (found) {
            continue;
        }
        const int near = nearest_name(name, names);
        std::string list;
        for (const std::string &n : names) {
            list += (list.empty() ? "" : ", ") + n;
        }
        // A negative index means that no known key is close enough to suggest; the message then
        // lists all the keys instead.
        if (near >= 0) {
            return refuse(problem, place_of(key.source()), "unknown key %.40s %s; did you mean %s?",
                          name.c_str(), where, names[static_cast<size_t>(near)].c_str());
        }
        return refuse(problem, place_of(key.source()), "unknown key %.40s %s; the keys are %s",
                      name.c_str(), where, list.c_str());
    }
    return true;
}

// Null when the key is not listed. required and wrong_type allow for that with a plainer wording;
// sub_table does not, and relies on its key being in TOP_KEYS.
const KnownKey *find_key(const KnownKey *known, int known_count, const char *key) {
    for (int k = 0; k < known_count; ++k) {
        if (std::strcmp(known[k].key, key) == 0) {
            return &known[k];
        }
    }
    return nullptr;
}

// The meteor limiting magnitude of earlier files, in a table of cameras
// ([[station]], [options]): refused where its key stands, never read as
// another key's value.
bool refuse_lm(const toml::table &table, const char *which, InputProblem *problem) {
    for (auto &&[key, node] : table) {
        (void)node;
        if (key.str() == "lm") {
            return refuse(problem, place_of(key.source()), "%s: %s", which,
                          lm_refusal("lm", "star_lm").c_str());
        }
    }
    return true;
}

// The keys of each table, with what to give.
const KnownKey TOP_KEYS[] = {
    {"start", "the first evening as a date, e.g. start = 2026-08-11"},
    {"end", "the last evening as a date, e.g. end = 2026-08-13"},
    {"time_zone", "an IANA time zone name, e.g. time_zone = \"Europe/Amsterdam\""},
    {"aim", "the aiming point as an [aim] table with lat, lon and height_km"},
    {"station", "each station as a [[station]] table with lat, lon and height_m"},
    {"options", "the options as an [options] table"},
};
const KnownKey AIM_KEYS[] = {
    {"lat", "the latitude in degrees, north positive, e.g. lat = 51.5 or lat = \"51 30 0 N\""},
    {"lon", "the longitude in degrees, east positive, e.g. lon = 5.5 or lon = \"5 30 0 E\""},
    {"height_km", "the height above the ellipsoid in km, e.g. height_km = 100"},
};
// This list and the reads in read_station must change together: a key read there but not listed
// here is refused as unknown, and a key listed here but not read there is accepted and has no
// effect.
const KnownKey STATION_KEYS[] = {
    {"name", "a name of one line, e.g. name = \"Utrecht\""},
    {"lat", "the latitude in degrees, north positive, e.g. lat = 52.09 or lat = \"52 5 24 N\""},
    {"lon", "the longitude in degrees, east positive, e.g. lon = 5.163 or lon = \"5 9 48 E\""},
    {"height_m", "the height above the ellipsoid in metres, e.g. height_m = 10"},
    {"fov_deg", "a circular field's full diameter in degrees, e.g. fov_deg = 60"},
    {"fov_width_deg", "a rectangular field's full width in degrees, e.g. fov_width_deg = 64"},
    {"fov_height_deg", "a rectangular field's full height in degrees, e.g. fov_height_deg = 48"},
    {"rotation_deg", "the field's turn about the line of sight in degrees, e.g. rotation_deg = 0"},
    {"star_lm", "the faintest star the camera records at its field centre, dark sky, e.g. "
                "star_lm = 6"},
    {"frame_rate", "the camera's frames per second, e.g. frame_rate = 25"},
    {"pixels", "the camera's pixels across its field, e.g. pixels = 1280"},
};
// Looked up by name, so the order need not follow RUN_OPTION_KEY, but the number of entries must:
// with one left out, the last element would hold a null key, which find_key would hand to strcmp.
const KnownKey OPTION_KEYS[RUN_OPTION_COUNT] = {
    {"step", "minutes between rows, e.g. step = 10"},
    {"sun", "the Sun's altitude in degrees below which it is dark, e.g. sun = -18"},
    {"min_radiant",
     "the radiant altitude in degrees below which rows are low, e.g. min_radiant = 10"},
    {"refraction", "true or false"},
    {"fov", "each camera's field of view in degrees, e.g. fov = 60"},
    {"star_lm", "the faintest star each camera records at its field centre, dark sky, e.g. "
                "star_lm = 6"},
    {"frame_rate", "each camera's frames per second, e.g. frame_rate = 25"},
    {"pixels", "each camera's pixels across its field, e.g. pixels = 1280"},
    {"extinction", "magnitudes per airmass, e.g. extinction = 0.25"},
    {"min_angle", "the least convergence angle in degrees that counts, e.g. min_angle = 15"},
    {"efficiency", "the share of meteors two cameras detect of those they could, e.g. "
                   "efficiency = 0.55"},
    {"sporadic_hr", "the sporadic hourly rate at the apex's horizon, e.g. sporadic_hr = 10"},
};
constexpr int TOP_COUNT = sizeof TOP_KEYS / sizeof TOP_KEYS[0];
constexpr int AIM_COUNT = sizeof AIM_KEYS / sizeof AIM_KEYS[0];
constexpr int STATION_COUNT = sizeof STATION_KEYS / sizeof STATION_KEYS[0];

// One table of the file as the readers below see it: its keys, where its
// header stands and how the messages name it.
struct Table {
    // Points into the parsed document and owns nothing, so a Table must not outlive the
    // toml::table in read_campaign_file. Null when an optional table is absent.
    const toml::table *table;
    const KnownKey *known;
    int known_count;
    // The place given for a missing key, which has none of its own: the header of the table, or
    // the start of the file for the top level.
    TextPlace at;
    std::string name; // "[aim]", "station 2", "the file"
};

// A key that must be present: its node, or a refusal.
const toml::node *required(const Table &t, const char *key, InputProblem *problem) {
    // The table's get returns null for an absent key, and the caller passes that null on as
    // failure without wording anything more.
    const toml::node *node = t.table->get(key);
    if (node == nullptr) {
        const KnownKey *k = find_key(t.known, t.known_count, key);
        // The null node is the refusal; refuse only words it.
        refuse(problem, t.at, "%s has no %s; give %s", t.name.c_str(), key,
               k != nullptr ? k->give : "it");
    }
    return node;
}

// For example, height_m = true in the second station gives "height_m of station 2 is a boolean;
// give a number (the height above the ellipsoid in metres, e.g. height_m = 10)".
bool wrong_type(const Table &t, const char *key, const toml::node &node, const char *expected,
                InputProblem *problem) {
    const KnownKey *k = find_key(t.known, t.known_count, key);
    // Keys of the top level go by their name alone.
    const std::string of = t.known == TOP_KEYS ? "" : " of " + t.name;
    return refuse(problem, place_of(node.source()), "%s%s is %s; give %s (%s)", key, of.c_str(),
                  type_words(node), expected, k != nullptr ? k->give : "");
}

// A number (integer or not, finite), absent allowed unless must.
bool read_number(const Table &t, const char *key, bool must, FileNumber *out,
                 InputProblem *problem) {
    *out = FileNumber{};
    const toml::node *node = must ? required(t, key, problem) : t.table->get(key);
    if (node == nullptr) {
        // An absent optional number is a success with given still false, which is how later code
        // tells "not written" from a written 0. For a required one, the refusal has already been
        // worded.
        return !must;
    }
    // TOML keeps 10 and 10.0 as different types; both are taken, so that a user need not write a
    // decimal point.
    if (const auto *i = node->as_integer()) {
        out->value = static_cast<double>(i->get());
    } else if (const auto *f = node->as_floating_point()) {
        out->value = f->get();
    } else {
        return wrong_type(t, key, *node, "a number", problem);
    }
    // TOML allows inf and nan as numbers. They are stopped here because a nan makes comparisons
    // false and could slip through a range check written as value < low or value > high.
    if (!std::isfinite(out->value)) {
        return wrong_type(t, key, *node, "a finite number", problem);
    }
    // Set last, so a refused value is never marked as given.
    out->given = true;
    out->at = place_of(node->source());
    return true;
}

// A latitude or longitude: a number of degrees, or a text such as "51 30 0 N".
bool read_angle(const Table &t, const char *key, const char *hemisphere, FileNumber *out,
                InputProblem *problem) {
    *out = FileNumber{};
    const toml::node *node = t.table->get(key);
    // Text is the one case handled here. A plain number, a missing key and a wrong type all fall
    // through to read_number with must set, which makes every angle a required key.
    if (node != nullptr && node->is_string()) {
        const std::string text = node->as_string()->get();
        const AngleText read = angle_from_text(text, hemisphere, &out->value);
        // Minutes or seconds out of range get their own message, since the form of the text is
        // right and the general advice on form would not show what to change.
        if (read == AngleText::minutes_60 || read == AngleText::seconds_60) {
            return refuse(problem, place_of(node->source()),
                          "%s of %s is \"%.40s\": its %s are 60 or more; give minutes and "
                          "seconds below 60",
                          key, t.name.c_str(), text.c_str(),
                          read == AngleText::minutes_60 ? "minutes" : "seconds");
        }
        if (read != AngleText::ok) {
            return refuse(problem, place_of(node->source()),
                          "%s of %s is \"%.40s\"; give degrees, or degrees, minutes and seconds "
                          "with the hemisphere, e.g. \"%s\"",
                          key, t.name.c_str(), text.c_str(),
                          hemisphere[0] == 'N' ? "51 30 0 N" : "5 30 0 E");
        }
        out->given = true;
        out->at = place_of(node->source());
        return true;
    }
    return read_number(t, key, true, out, problem);
}

// A text of one line that the outputs can print, draw and write into CSV.
bool read_text(const Table &t, const char *key, char *out, int size, TextPlace *at,
               InputProblem *problem) {
    // The caller's buffer holds an empty text when the key is absent, and that counts as success.
    out[0] = '\0';
    *at = TextPlace{};
    const toml::node *node = t.table->get(key);
    if (node == nullptr) {
        return true;
    }
    if (!node->is_string()) {
        return wrong_type(t, key, *node, "a text in quotes", problem);
    }
    const std::string text = node->as_string()->get();
    *at = place_of(node->source());
    if (text.empty()) {
        return refuse(problem, *at, "%s of %s is empty; give one or leave the key out", key,
                      t.name.c_str());
    }
    // size includes the closing zero, so a text of exactly size bytes is already too long. Bytes
    // are counted, not letters: an accented letter in UTF-8 takes two or more.
    if (text.size() >= static_cast<size_t>(size)) {
        return refuse(problem, *at, "%s of %s has %zu bytes; give at most %d", key, t.name.c_str(),
                      text.size(), size - 1);
    }
    char fault[NAME_FAULT_BYTES];
    // On failure, fault holds the rest of the sentence, to follow "name of station 2" in the
    // message.
    if (!name_text_is_safe(text.data(), text.size(), fault)) {
        return refuse(problem, *at, "%s of %s %s", key, t.name.c_str(), fault);
    }
    std::snprintf(out, static_cast<size_t>(size), "%s", text.c_str());
    return true;
}

// Digits alone, as a whole number.
bool whole_number(const std::string &text, int *value) {
    // Six digits at most keep the value at 999999 or less, well within an int, so atoi cannot
    // overflow.
    if (text.empty() || text.size() > 6) {
        return false;
    }
    for (const char c : text) {
        // The cast is needed because bytes of UTF-8 text can be negative as char, for which
        // isdigit is undefined. Signs and blanks fail here too, though atoi would take them.
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) {
            return false;
        }
    }
    *value = std::atoi(text.c_str());
    return true;
}

// A date: a TOML date, or a text "YYYY-MM-DD".
bool read_date(const Table &t, const char *key, FileDate *out, InputProblem *problem) {
    *out = FileDate{};
    const toml::node *node = required(t, key, problem);
    if (node == nullptr) {
        return false;
    }
    // Recorded before the value is read, so that it serves both the refusals below and a later
    // check of the date itself.
    out->at = place_of(node->source());
    // Matches a bare date; a TOML date with a time of day is another node type and ends in
    // wrong_type below.
    if (const auto *d = node->as_date()) {
        out->year = d->get().year;
        out->month = d->get().month;
        out->day = d->get().day;
        return true;
    }
    if (const auto *s = node->as_string()) {
        const std::string text = s->get();
        // "2026-08-11" has 10 bytes with dashes at 4 and 7, and gives 2026, 8 and 11. "2026-8-11"
        // has 9 and is refused. The calendar is not consulted, so the text "2026-02-31" passes
        // here and is left to campaign_from_file.
        if (text.size() == 10 && text[4] == '-' && text[7] == '-' &&
            whole_number(text.substr(0, 4), &out->year) &&
            whole_number(text.substr(5, 2), &out->month) &&
            whole_number(text.substr(8, 2), &out->day)) {
            return true;
        }
        return refuse(problem, out->at,
                      "%s is \"%.40s\"; give a date as year-month-day, e.g. "
                      "%s = 2026-08-11",
                      key, text.c_str(), key);
    }
    return wrong_type(t, key, *node, "a date", problem);
}

// A table of the file: present (when must) and a table.
bool sub_table(const toml::table &top, const char *key, bool must, const KnownKey *known,
               int known_count, const std::string &name, Table *out, InputProblem *problem) {
    // Cleared first because null is what tells the caller that an optional table is absent; the
    // other members are then left unset and must not be read.
    out->table = nullptr;
    const toml::node *node = top.get(key);
    if (node == nullptr) {
        if (must) {
            // Looked up in TOP_KEYS, not in known: the table's own name is a key of the top level,
            // while known lists the keys inside it. A required table must therefore be in
            // TOP_KEYS, or k would be null.
            const KnownKey *k = find_key(TOP_KEYS, TOP_COUNT, key);
            return refuse(problem, FILE_START, "the file has no [%s] table; give %s", key, k->give);
        }
        return true;
    }
    // Catches [[aim]], for instance, which TOML makes an array. An inline table, aim = {lat =
    // ...}, is a table to TOML and passes.
    if (!node->is_table()) {
        return refuse(problem, place_of(node->source()), "%s is %s; give it as a table [%s]", key,
                      type_words(*node), key);
    }
    out->table = node->as_table();
    out->known = known;
    out->known_count = known_count;
    out->at = place_of(node->source());
    out->name = name;
    return check_keys(*out->table, ("in " + name).c_str(), known, known_count, problem);
}

// index counts from 0 and the messages from 1, so index 1 is "station 2".
bool read_station(const toml::table &table, int index, FileStation *s, InputProblem *problem) {
    *s = FileStation{};
    char label[32];
    std::snprintf(label, sizeof label, "station %d", index + 1);
    const Table t = {&table, STATION_KEYS, STATION_COUNT, place_of(table.source()), label};
    s->at = t.at;
    // refuse_lm must come before check_keys, which would otherwise refuse lm as a mere unknown
    // key, without explaining what replaced it. The || chain stops at the first failure, so a
    // later reader cannot overwrite the problem already worded.
    if (!refuse_lm(table, label, problem) ||
        !check_keys(table, ("in [[station]] " + std::to_string(index + 1)).c_str(), STATION_KEYS,
                    STATION_COUNT, problem) ||
        !read_text(t, "name", s->name, CAMPAIGN_NAME_BYTES, &s->name_at, problem) ||
        !read_angle(t, "lat", "NS", &s->lat_deg, problem) ||
        !read_angle(t, "lon", "EW", &s->lon_deg, problem) ||
        !read_number(t, "height_m", true, &s->height_m, problem) ||
        !read_number(t, "fov_deg", false, &s->fov_deg, problem) ||
        !read_number(t, "fov_width_deg", false, &s->fov_width_deg, problem) ||
        !read_number(t, "fov_height_deg", false, &s->fov_height_deg, problem) ||
        !read_number(t, "rotation_deg", false, &s->rotation_deg, problem) ||
        !read_number(t, "star_lm", false, &s->star_lm, problem) ||
        !read_number(t, "frame_rate", false, &s->frame_rate, problem) ||
        !read_number(t, "pixels", false, &s->pixels, problem)) {
        return false;
    }
    // A station's field is either a circle, a rectangle with both sides, or not given at all, in
    // which case the run-wide fov applies. The three tests below enforce this, each pointing at a
    // key that was written.
    const bool rectangle = s->fov_width_deg.given || s->fov_height_deg.given;
    if (s->fov_deg.given && rectangle) {
        // With both sides of the rectangle present, the width is the one named.
        const FileNumber *r = s->fov_width_deg.given ? &s->fov_width_deg : &s->fov_height_deg;
        return refuse(problem, r->at,
                      "%s has both fov_deg and a rectangle's %s: a field is "
                      "circular (fov_deg) or rectangular (fov_width_deg, fov_height_deg, "
                      "rotation_deg); keep one",
                      label, s->fov_width_deg.given ? "fov_width_deg" : "fov_height_deg");
    }
    // fov_width_deg = 64 alone is refused at its own place, as the missing height has none to
    // point to.
    if (rectangle && !(s->fov_width_deg.given && s->fov_height_deg.given)) {
        const bool width = s->fov_width_deg.given;
        return refuse(problem, width ? s->fov_width_deg.at : s->fov_height_deg.at,
                      "%s has %s but no %s; a rectangular field needs both", label,
                      width ? "fov_width_deg" : "fov_height_deg",
                      width ? "fov_height_deg" : "fov_width_deg");
    }
    // After the tests above, rectangle means that both sides are given. A rotation beside fov_deg
    // is refused as well, since turning a circle about its centre changes nothing.
    if (s->rotation_deg.given && !rectangle) {
        return refuse(problem, s->rotation_deg.at,
                      "%s has rotation_deg without a rectangle; "
                      "give fov_width_deg and fov_height_deg too, or leave rotation_deg out",
                      label);
    }
    return true;
}

bool read_options(const toml::table &top, CampaignFile *file, InputProblem *problem) {
    // The lm key is looked for before sub_table runs, for the same reason as in read_station. If
    // options is not a table, this step is skipped and sub_table words the refusal.
    const toml::node *given = top.get("options");
    if (given != nullptr && given->is_table() &&
        !refuse_lm(*given->as_table(), "[options]", problem)) {
        return false;
    }
    Table t;
    if (!sub_table(top, "options", false, OPTION_KEYS, RUN_OPTION_COUNT, "[options]", &t,
                   problem)) {
        return false;
    }
    // The file needs no options table. Each option then keeps given false, and t must not be used
    // further.
    if (t.table == nullptr) {
        return true;
    }
    // Each option is optional by itself, and its value goes to the slot of its index. Those not
    // written stay unmarked, so the command line or the defaults can supply them.
    for (int k = 0; k < RUN_OPTION_COUNT; ++k) {
        FileNumber *o = &file->option[k];
        if (k != RUN_REFRACTION) {
            if (!read_number(t, RUN_OPTION_KEY[k], false, o, problem)) {
                return false;
            }
            continue;
        }
        const toml::node *node = t.table->get(RUN_OPTION_KEY[k]);
        if (node == nullptr) {
            continue;
        }
        if (!node->is_boolean()) {
            return wrong_type(t, RUN_OPTION_KEY[k], *node, "a boolean", problem);
        }
        // The boolean is stored as 1.0 or 0.0, so that all the options share the type FileNumber.
        o->given = true;
        o->value = node->as_boolean()->get() ? 1.0 : 0.0;
        o->at = place_of(node->source());
    }
    return true;
}

bool read_document(const toml::table &top, CampaignFile *file, InputProblem *problem) {
    const Table t = {&top, TOP_KEYS, TOP_COUNT, FILE_START, "the file"};
    // Unknown keys are checked before required ones: a misspelt "strat" is reported as such, not
    // as a missing start.
    if (!check_keys(top, "at the top of the file", TOP_KEYS, TOP_COUNT, problem) ||
        !read_date(t, "start", &file->start, problem) ||
        !read_date(t, "end", &file->end, problem) ||
        !read_text(t, "time_zone", file->time_zone, CAMPAIGN_ZONE_BYTES, &file->time_zone_at,
                   problem)) {
        return false;
    }
    Table aim;
    if (!sub_table(top, "aim", true, AIM_KEYS, AIM_COUNT, "[aim]", &aim, problem) ||
        !read_angle(aim, "lat", "NS", &file->aim_lat_deg, problem) ||
        !read_angle(aim, "lon", "EW", &file->aim_lon_deg, problem) ||
        !read_number(aim, "height_km", true, &file->aim_height_km, problem)) {
        return false;
    }
    file->aim_at = aim.at;
    const toml::node *stations = top.get("station");
    if (stations == nullptr) {
        return refuse(problem, FILE_START,
                      "the file has no [[station]] tables; give 2 to %d, "
                      "each with lat, lon and height_m",
                      MAX_STATIONS);
    }
    // A single-bracket [station] is the likely slip, so it gets its own wording. Past this test
    // each element is a table, which lets the loop below dereference as_table without a null
    // check.
    if (!stations->is_array_of_tables()) {
        return refuse(problem, place_of(stations->source()),
                      "station is %s; give each station as a [[station]] table (two brackets), "
                      "2 to %d of them",
                      stations->is_table() ? "one [station] table" : type_words(*stations),
                      MAX_STATIONS);
    }
    const toml::array &list = *stations->as_array();
    // Must precede the loop, which writes into the array file->station with room for MAX_STATIONS.
    // The place named is the first station too many.
    if (list.size() > static_cast<size_t>(MAX_STATIONS)) {
        return refuse(problem, place_of(list[MAX_STATIONS].source()),
                      "station %d: at most %d stations", MAX_STATIONS + 1, MAX_STATIONS);
    }
    file->station_count = static_cast<int>(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        if (!read_station(*list[i].as_table(), static_cast<int>(i), &file->station[i], problem)) {
            return false;
        }
    }
    // Tested after the stations are read, so a mistake inside a lone station is reported before
    // the lack of a second one.
    if (file->station_count < 2) {
        return refuse(problem, file->station_count == 1 ? file->station[0].at : FILE_START,
                      "a second station is needed (fewer than two stations): add a [[station]] "
                      "table");
    }
    return read_options(top, file, problem);
}

} // namespace

namespace {

// The marks an angle's text may put after its degrees, minutes and seconds,
// as map sites and atlases print them: the degree sign (and the ordinal
// indicator that some keyboards give for it), the prime and double prime,
// the apostrophe and quote (straight or curled by a word processor), and
// two apostrophes for seconds. In UTF-8.
const char *const DEGREE_MARKS[] = {"\u00B0", "\u00BA"};
const char *const MINUTE_MARKS[] = {"\u2032", "\u2019", "'"};
// The two apostrophes count as seconds after the third number alone. In "5 30''" the minutes take
// one apostrophe, the other is left over, and the text is refused.
const char *const SECOND_MARKS[] = {"\u2033", "\u201D", "\"", "''"};

// The mark of a list that text holds at pos: its bytes, 0 for none. (No
// mark of a list begins another of the same list.)
template <size_t N>
size_t mark_at(const std::string &text, size_t pos, const char *const (&marks)[N]) {
    // compare clips at the end of the text, so a mark cut short does not match. pos may equal the
    // length but not exceed it, or compare throws; after_blanks keeps to that.
    for (const char *mark : marks) {
        const size_t n = std::strlen(mark);
        if (text.compare(pos, n, mark) == 0) {
            return n;
        }
    }
    return 0;
}

bool is_blank(const std::string &text, size_t pos) {
    return pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])) != 0;
}

// Stops at the end of the text, so the result is a valid pos for is_blank and mark_at even when
// nothing follows.
size_t after_blanks(const std::string &text, size_t pos) {
    while (is_blank(text, pos)) {
        ++pos;
    }
    return pos;
}

} // namespace

// Reads one to three numbers, then an optional hemisphere letter, and accepts the text when
// nothing is left. hemisphere holds two capitals, the positive one first ("NS", "EW"). *deg is
// written on AngleText::ok alone. The size of the degrees is not judged: "95 0 0 N" gives 95.
AngleText angle_from_text(const std::string &text, const char *hemisphere, double *deg) {
    size_t pos = after_blanks(text, 0);
    double sign = 1.0;
    bool minus = false;
    // The sign is kept apart from the degrees because a minus on zero degrees would be lost in the
    // number: "-0 30 0" must give -0.5. A minus needs its digit right after it, so "- 5" is
    // refused.
    if (pos + 1 < text.size() && text[pos] == '-' &&
        std::isdigit(static_cast<unsigned char>(text[pos + 1])) != 0) {
        minus = true;
        sign = -1.0;
        ++pos;
    }
    double part[3] = {0.0, 0.0, 0.0};
    int parts = 0;
    // A number ends where its digits do: the next begins after a blank or a
    // mark, or the text has no next.
    while (parts < 3 && pos < text.size() &&
           std::isdigit(static_cast<unsigned char>(text[pos])) != 0) {
        const char *begin = text.c_str() + pos;
        // from_chars ignores the locale, so the decimal sign is a point everywhere. In "5,5" it
        // stops after the 5, and the comma left over gets the text refused.
        const std::from_chars_result read =
            std::from_chars(begin, text.c_str() + text.size(), part[parts]);
        if (read.ec != std::errc() || !std::isfinite(part[parts])) {
            return AngleText::form;
        }
        pos = after_blanks(text, pos + static_cast<size_t>(read.ptr - begin));
        size_t mark = 0;
        // Each number accepts its own marks and no others: in "51' 30" the apostrophe after the
        // degrees is not taken, which ends the loop and leaves text over.
        if (parts == 0) {
            mark = mark_at(text, pos, DEGREE_MARKS);
        } else if (parts == 1) {
            mark = mark_at(text, pos, MINUTE_MARKS);
        } else {
            mark = mark_at(text, pos, SECOND_MARKS);
        }
        pos = after_blanks(text, pos + mark);
        ++parts;
    }
    if (parts == 0) {
        return AngleText::form; // no sign, no blank, no point first
    }
    if (pos < text.size() && std::isalpha(static_cast<unsigned char>(text[pos])) != 0) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[pos])));
        // A minus together with a letter is refused, as "-5 W" could mean either side. The letter
        // may be in lower case, but must belong to this angle: an E in a latitude is a fault of
        // form.
        if (minus || (c != hemisphere[0] && c != hemisphere[1])) {
            return AngleText::form;
        }
        sign = c == hemisphere[1] ? -1.0 : 1.0;
        pos = after_blanks(text, pos + 1);
    }
    // Anything left over, such as a fourth number or a second letter, refuses the whole text, so a
    // partly understood angle is never used.
    if (pos != text.size()) {
        return AngleText::form;
    }
    // Numbers that were not written are 0 and pass. Fractions are allowed, so "51 30.5 N" is good
    // and gives 51.50833.
    if (!(part[1] < SEXAGESIMAL_LIMIT)) {
        return AngleText::minutes_60;
    }
    if (!(part[2] < SEXAGESIMAL_LIMIT)) {
        return AngleText::seconds_60;
    }
    // In the order of the classic setup file's degrees (setup_degrees), so
    // that the same degrees, minutes and seconds give the same angle.
    *deg = sign * (part[1] / 60.0 + part[0] + part[2] / 3600.0);
    return AngleText::ok;
}

// Both outputs are reset first, so nothing from an earlier call remains. After a refusal the file
// may be partly filled and must not be used.
bool read_campaign_file(const char *path, CampaignFile *file, InputProblem *problem) {
    *file = CampaignFile{};
    *problem = InputProblem{};
    std::string bytes;
    std::string ready;
    if (!read_campaign_bytes(path, &bytes, problem) || !toml_ready_text(bytes, &ready, problem)) {
        return false;
    }
    toml::table top;
    // toml++ reports a syntax error by throwing; it is caught here and becomes an InputProblem
    // like any other refusal, at the place the parser gives.
    try {
        top = toml::parse(ready, std::string_view(path));
    } catch (const toml::parse_error &e) {
        const std::string what(e.description());
        return refuse(problem, place_of(e.source()), "TOML syntax error: %.160s", what.c_str());
    }
    // top stays alive during this call, which the Table pointers rely on; what ends up in file is
    // copied out of it.
    return read_document(top, file, problem);
}

// The product is formed in double and narrowed to single once, at the end, so the factor itself is
// not rounded to single first.
float setup_radians(double deg) {
    return to_single(deg * RAD_PER_DEG);
}
