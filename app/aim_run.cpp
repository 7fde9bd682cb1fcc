#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <GeographicLib/Config.h>
#include <erfa.h>
#include <erfaextra.h>
#include <erfam.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>

#include "aim/aim_report.h"
#include "aim/aim_search.h"
#include "app/sky_options.h"
#include "app/trelox_aim.h"
#include "campaign/campaign_load.h"
#include "campaign/setup_checks.h"
#include "core/input_warnings.h"
#include "core/name_text.h"
#include "core/setup_file.h"
#include "core/text_file.h"
#include "outputs/pending_files.h"
#if TRELOX_HAVE_PLOTS
#include "outputs/plots/aim_map.h"
#include "outputs/plots/coastlines.h"
#endif
#include "sky/shower_catalogue.h"

namespace {

// The program's name, which begins each of its messages.
constexpr const char *PROGRAM = "trelox-aim";

// The files a run writes, as its help names them.
#if TRELOX_HAVE_PLOTS
constexpr const char *OUTPUT_FILES = "write PREFIX.txt, .json, .frm (or .toml), -map.png,\n"
                                     "-map.svg and -grid.geojson";
#else
constexpr const char *OUTPUT_FILES = "write PREFIX.txt, .json, .frm (or .toml) and\n"
                                     "-grid.geojson";
#endif

// The GIVE_ texts end the messages about a bad value. Their numbers are typed out, so a change of
// MAX_MIN_ELEVATION_DEG or MAX_THREADS needs the same change in the text and in the help.
constexpr const char *GIVE_MIN_ELEVATION = "degrees from 0 to 89";
constexpr double MAX_MIN_ELEVATION_DEG = 89.0;
constexpr const char *GIVE_HEIGHT_RANGE = "LO:HI, two aiming heights in km, LO below HI";
constexpr const char *GIVE_STREAM = "a shower code of the catalogue, such as PER";
constexpr const char *GIVE_THREADS = "a whole number from 1 to 1024";
constexpr int MAX_THREADS = 1024;
constexpr int ALTERNATIVES = 5;
// Heights of the search are written to 0.1 km (the setup file's height line).
constexpr double HEIGHT_STEPS_PER_KM = 10.0;

// The help text takes its default prefix and elevation from a fresh object of this type, so these
// initial values are the one place to change them. The two heights count only while vary_height is
// true.
struct AimOptions {
    std::string setup;
    std::string prefix = "trelox-aim";
    CountOptions count = default_count_options();
    double min_elevation = DEFAULT_MIN_ELEVATION_DEG;
    bool vary_height = false;
    double height_lo = 0.0;
    double height_hi = 0.0;
    std::string stream; // "" for every active stream
    int threads = 0;    // 0 for every core
};

// The App owns the options and these pointers only refer to them, so they must not be used after
// it is gone.
struct CommandLine {
    CLI::Option *setup;
    CLI::Option *output;
    CLI::Option *min_elevation;
    CLI::Option *height_range;
    CLI::Option *stream;
    CLI::Option *threads;
    CountCommandLine count;
};

void define_options(CLI::App *app, const AimOptions &defaults, CommandLine *cl) {
    app->formatter(std::make_shared<PlainHelp>());
    app->get_formatter()->column_width(24);
    app->get_formatter()->label("Positionals", "Arguments");
    app->footer("More in the manual page: man trelox-aim");
    app->allow_extras();
    app->set_help_flag("-h,--help", "show these options and end");
    app->set_version_flag("--version",
                          std::string("trelox-aim ") + TRELOX_SKY_VERSION + " (ERFA " +
                              eraVersion() + ", GeographicLib " + GEOGRAPHICLIB_VERSION_STRING +
                              ")",
                          "show the versions of trelox-aim, ERFA and GeographicLib");
    cl->setup = app->add_option("SETUPFILE")
                    ->description("the campaign file (.toml) or the setup file, as for trelox");
    define_catalogue_option(app, &cl->count);
    cl->output = value_option(app, "-o,--output", "PREFIX",
                              std::string(OUTPUT_FILES) + " (default " + defaults.prefix + ")");
    define_sky_options(app, defaults.count, &cl->count);
    define_refraction_options(app, defaults.count, &cl->count);
    define_model_options(app, defaults.count, "the expected\nmeteors", &cl->count);
    cl->min_elevation = value_option(app, "--min-elevation", "DEG",
                                     "search where every station sees the aiming point at\n"
                                     "least this high, 0 to 89 degrees (default " +
                                         number_text(defaults.min_elevation) + ")");
    cl->height_range = value_option(app, "--height-range", "LO:HI",
                                    "search the aiming height too, from LO to HI km\n"
                                    "(default: the setup file's height)");
    cl->stream = value_option(app, "--stream", "CODE",
                              "count one stream, by its shower code (default every\nactive "
                              "stream)");
    cl->threads = value_option(app, "--threads", "N", "evaluate on N threads (default every core)");
}

// Called after a good parse and also from the handler of a failed one, since CLI11 leaves the
// parse by an exception for --help and --version too. The first flag with a nonzero status decides
// the result.
int check_flags(const CLI::App &app, const CountCommandLine &count) {
    const CLI::Option *flags[] = {app.get_help_ptr(), app.get_version_ptr(), count.refraction,
                                  count.no_refraction};
    for (const CLI::Option *flag : flags) {
        if (const int status = check_flag(PROGRAM, flag)) {
            return status;
        }
    }
    return 0;
}

// Stops at the first mistake, so a command line with several gets one message, and the order of
// the blocks decides which. After a nonzero return *opt may be partly filled and must not be used.
int check_command_line(const CLI::App &app, const CommandLine &cl, AimOptions *opt) {
    std::vector<std::string> files = cl.setup->results();
    if (const int status = check_other_words(PROGRAM, app, &files)) {
        return status;
    }
    if (const int status = check_flags(app, cl.count)) {
        return status;
    }
    // One buffer serves several options in turn. An empty word is taken as an option not given,
    // which leaves the default in *opt.
    std::string word;
    if (const int status = read_catalogue_option(PROGRAM, cl.count, &opt->count)) {
        return status;
    }
    if (const int status = option_value(PROGRAM, cl.output, GIVE_OUTPUT, &word)) {
        return status;
    }
    if (!word.empty()) {
        opt->prefix = word;
    }
    if (const int status = read_sky_options(PROGRAM, cl.count, &opt->count)) {
        return status;
    }
    // The flag in given travels with the value: load_input hands both to load_campaign.
    if (const int status = read_ranged(PROGRAM, cl.count.sun, RUN_SUN, &opt->count.sun,
                                       &opt->count.given[RUN_SUN])) {
        return status;
    }
    if (const int status = read_refraction_options(PROGRAM, cl.count, &opt->count)) {
        return status;
    }
    if (const int status = read_model_options(PROGRAM, cl.count, &opt->count)) {
        return status;
    }
    if (const int status = option_value(PROGRAM, cl.min_elevation, GIVE_MIN_ELEVATION, &word)) {
        return status;
    }
    // The limits are tested as !(x >= 0) rather than x < 0 because every ordered comparison with
    // NaN is false; in this form a NaN is refused too. Exactly 0 and exactly 89 are accepted.
    if (!word.empty() && (!read_number(word, &opt->min_elevation) || !(opt->min_elevation >= 0.0) ||
                          !(opt->min_elevation <= MAX_MIN_ELEVATION_DEG))) {
        return command_line_mistake(PROGRAM, "--min-elevation: " + word +
                                                 " is not an elevation; give " +
                                                 GIVE_MIN_ELEVATION);
    }
    if (const int status = option_value(PROGRAM, cl.height_range, GIVE_HEIGHT_RANGE, &word)) {
        return status;
    }
    if (!word.empty()) {
        // A word such as 90:110 splits at its first colon into 90 and 110. Without a colon the &&
        // stops before substr, where npos + 1 would wrap to 0 and take the whole word as the upper
        // height.
        const size_t colon = word.find(':');
        const bool read = colon != std::string::npos &&
                          read_number(word.substr(0, colon), &opt->height_lo) &&
                          read_number(word.substr(colon + 1), &opt->height_hi);
        // 110:90 and 100:100 both fail LO < HI, and so does a NaN on either side. Once LO is below
        // HI, testing LO against the minimum and HI against the maximum bounds them both.
        if (!read || !(opt->height_lo < opt->height_hi) || opt->height_lo < MIN_HEIGHT_KM ||
            opt->height_hi > MAX_HEIGHT_KM) {
            return command_line_mistake(
                PROGRAM, "--height-range: " + word + " is not a range of heights; give " +
                             GIVE_HEIGHT_RANGE + ", from " + number_text(MIN_HEIGHT_KM) + " to " +
                             number_text(MAX_HEIGHT_KM));
        }
        opt->vary_height = true;
    }
    // The code goes in as typed. Whether such a stream exists can be told only after the catalogue
    // has been read, in run_aim.
    if (const int status = option_value(PROGRAM, cl.stream, GIVE_STREAM, &opt->stream)) {
        return status;
    }
    if (const int status = option_value(PROGRAM, cl.threads, GIVE_THREADS, &word)) {
        return status;
    }
    // Zero is the stored default for every core but cannot be asked for: --threads 0 is refused
    // like any other number below 1.
    if (!word.empty() &&
        (!read_number(word, &opt->threads) || opt->threads < 1 || opt->threads > MAX_THREADS)) {
        return command_line_mistake(
            PROGRAM, "--threads: " + word + " is not a number of threads; give " + GIVE_THREADS);
    }
    // The number of files is judged after the options, so a bad option value is reported before a
    // missing setup file.
    if (files.empty()) {
        return command_line_mistake(PROGRAM, "no setup file given; write trelox-aim [OPTIONS] "
                                             "SETUPFILE (trelox-aim --help lists the options)");
    }
    if (files.size() > 1) {
        std::string given;
        for (const std::string &file : files) {
            given += " " + file;
        }
        return command_line_mistake(PROGRAM, "one setup file only, but " +
                                                 std::to_string(files.size()) + " given:" + given);
    }
    opt->setup = files[0];
    // A single word can still be empty, as from a pair of quotes with nothing between them, and
    // the two size tests above let it through.
    if (opt->setup.empty()) {
        return command_line_mistake(PROGRAM, "the setup file's name is empty");
    }
    return 0;
}

// What the run reads: the campaign (from a campaign file or a classic
// setup file), the streams, and the input's bytes (the best point is
// written in the input's own form).
struct AimInput {
    RunInput run;
    std::string input_bytes;
};

// The campaign of the input file and the command line, as trelox-sky loads
// it (the same checks and warnings), then the catalogue. Returns 0 or the
// status after the message.
// The command line's options as the campaign is loaded with them.
GivenOptions aim_given_options(const AimOptions &opt) {
    // The rows' low-radiant flag does not change the count: trelox-sky's default.
    const double min_radiant = 10.0;
    return given_options(opt.count, min_radiant);
}

int load_input(const AimOptions &opt, AimInput *input) {
    const GivenOptions given = aim_given_options(opt);
    if (const int status = load_run_input(PROGRAM, opt.setup, opt.count, &given, &input->run)) {
        return status;
    }
    std::ifstream in(opt.setup, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    input->input_bytes = bytes.str();
    return 0;
}

// The index of the stream of a code (letters in either case), -1 for none.
int stream_of_code(const std::vector<SkyStream> &streams, const std::string &code) {
    for (size_t s = 0; s < streams.size(); ++s) {
        const char *c = streams[s].code;
        // Equal length comes first: it keeps c[k] inside the code and stops PER from matching a
        // longer code that begins with PER. An empty word matches nothing.
        bool same = std::strlen(c) == code.size() && !code.empty();
        for (size_t k = 0; same && k < code.size(); ++k) {
            // toupper is undefined for negative values other than EOF, which a plain char can hold
            // for bytes above 127, hence the casts.
            same = std::toupper(static_cast<unsigned char>(c[k])) ==
                   std::toupper(static_cast<unsigned char>(code[k]));
        }
        if (same) {
            return static_cast<int>(s);
        }
    }
    return -1;
}

// The best point as the setup file will hold it: whole arcseconds, the
// height to 0.1 km and in single precision, as read back.
AimPoint as_written(const AimPoint &p, bool vary_height) {
    SetupDms lat;
    SetupDms lon;
    setup_dms(p.lat_deg, &lat);
    setup_dms(reduced_longitude(p.lon_deg), &lon);
    // The longitude is reduced again after the rounding, because going to whole arcseconds can
    // move a value that lay just inside the end of the range.
    AimPoint out = {setup_degrees(&lat), reduced_longitude(setup_degrees(&lon)), p.height_km};
    // With a fixed height the point's own value passes through unrounded.
    if (vary_height) {
        // For example 98.44 becomes 984.4, rounds to 984 and gives 98.4; the trip through float
        // then makes it about 98.4000015, the value a single-precision reader would get.
        const double h = std::round(p.height_km * HEIGHT_STEPS_PER_KM) / HEIGHT_STEPS_PER_KM;
        out.height_km = static_cast<double>(static_cast<float>(h));
    }
    return out;
}

bool write_bytes(const std::string &bytes, const std::string &path) {
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close stands on the left of && so that it runs even after a short write; the other way
    // round the file would stay open.
    return close_written_file(file) && ok;
}

// The input aimed at the best point, read back as trelox-sky reads it
// before any file is put in place: a file trelox-sky would refuse, or one
// that aims elsewhere than the reported point, is never written.
//
// Given:
//   opt            the command line (the options and --heights the input
//                  was loaded with)
//   campaign_file  the input is a campaign file (else a classic setup file)
//   written_path   where the file was written (its temporary name, or the
//                  output itself where that is not a regular file)
//   bytes          what was written there
//   final_path     its name when put in place, for the messages
//   point          the aiming point it must hold
// Returned:
//   back           the campaign as read back
//   (function value) 0, or 1 after the messages: the reader's own (naming
//                  final_path), then why the file is not written
//
// Note: an output that is no regular file (a device, a pipe) cannot be read
// back; the same bytes are read from a temporary copy instead.
int check_written(const AimOptions &opt, bool campaign_file, const std::string &written_path,
                  const std::string &bytes, const std::string &final_path, const AimPoint *point,
                  LoadedCampaign *back) {
    const GivenOptions given = aim_given_options(opt);
    std::string read_path = written_path;
    struct stat st;
    const bool regular = ::stat(written_path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (!regular) {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/trelox-aim-XXXXXX";
        const int fd = ::mkstemp(&pattern[0]);
        if (fd < 0) {
            return input_error(PROGRAM, final_path, 0,
                               "cannot be read back (no temporary file): no file written");
        }
        ::close(fd);
        read_path = pattern;
        if (!write_bytes(bytes, read_path)) {
            std::remove(read_path.c_str());
            return input_error(PROGRAM, final_path, 0,
                               "cannot be read back (no temporary file): no file written");
        }
    }
    // The reader's warnings were given on the input already: kept aside,
    // shown only with a refusal.
    FILE *messages = std::tmpfile();
    const int status = load_campaign_as(read_path.c_str(), campaign_file, opt.count.heights.data(),
                                        static_cast<int>(opt.count.heights.size()), &given, PROGRAM,
                                        messages != nullptr ? messages : stderr, back);
    if (!regular) {
        std::remove(read_path.c_str());
    }
    std::string said;
    if (messages != nullptr) {
        std::rewind(messages);
        char block[1024];
        for (size_t got = 0; (got = std::fread(block, 1, sizeof block, messages)) > 0;) {
            said.append(block, got);
        }
        std::fclose(messages);
    }
    if (status != 0) {
        for (size_t at = 0; (at = said.find(read_path, at)) != std::string::npos;
             at += final_path.size()) {
            said.replace(at, read_path.size(), final_path);
        }
        std::fputs(said.c_str(), stderr);
        return input_error(PROGRAM, final_path, 0,
                           "aimed at the best point, it would be refused as above: no file "
                           "written");
    }
    const SkySite *aim = &back->campaign.aim;
    if (aim->lat_deg != point->lat_deg ||
        reduced_longitude(aim->lon_deg) != reduced_longitude(point->lon_deg) ||
        aim->height_km != point->height_km) {
        return input_error(PROGRAM, final_path, 0,
                           "would read back at another aiming point than the best: no file "
                           "written");
    }
    return 0;
}

bool write_text_file(const AimReport *report, const std::string &path) {
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    write_aim_text(file, report);
    return close_written_file(file);
}

#if TRELOX_HAVE_PLOTS
// The main radiant's direction at the best point: the shower of the most
// expected meteors there (the sporadic background has no radiant), on the
// night it gives the most, at the step nearest the middle of the span in
// which every station is dark.
//
// Given:
//   base         the campaign as read
//   best         the campaign aimed at the best point, its cells best_cells
//   streams      the catalogue's streams, stream_count of them
//   table        the search's table (its active streams)
//   only_stream  the one stream counted, or -1
//   west, east   the table's longitudes
// Returned:
//   map          has_radiant, radiant_az_deg (from north via east at the
//                best point's ground point) and radiant_code; has_radiant
//                false where no shower expects a meteor there
void main_radiant_of(const Campaign *base, const Campaign *best, const AimCells *best_cells,
                     const SkyStream *streams, int stream_count, const NightTable *table,
                     int only_stream, double west, double east, AimHeatMap *map) {
    map->has_radiant = false;
    std::vector<int> candidates;
    for (const ActiveStream &a : table->active) {
        if ((only_stream < 0 || a.stream == only_stream) && !streams[a.stream].sporadic &&
            std::find(candidates.begin(), candidates.end(), a.stream) == candidates.end()) {
            candidates.push_back(a.stream);
        }
    }
    // Each shower's table and count in parallel; the most found in their order.
    const size_t n = candidates.size();
    std::vector<std::unique_ptr<NightTable>> tables(n);
    std::vector<double> value(n, 0.0);
    std::vector<std::vector<double>> per_night(n);
    tbb::parallel_for(size_t{0}, n, [&](size_t k) {
        tables[k].reset(new NightTable());
        per_night[k].assign(static_cast<size_t>(base->night_count), 0.0);
        build_search_table(base, streams, stream_count, candidates[k], west, east, tables[k].get());
        value[k] = table_expected(tables[k].get(), best, best_cells, nullptr, per_night[k].data());
    });
    double most = 0.0;
    size_t main = n;
    for (size_t k = 0; k < n; ++k) {
        if (value[k] > most) {
            most = value[k];
            main = k;
        }
    }
    if (main == n) {
        return;
    }
    const int main_stream = candidates[main];
    const std::vector<double> &nights = per_night[main];
    const int main_night =
        static_cast<int>(std::max_element(nights.begin(), nights.end()) - nights.begin());
    const NightTable *t = tables[main].get();
    const unsigned all_dark = (1U << static_cast<unsigned>(best->station_count)) - 1U;
    const int from = t->night_first[static_cast<size_t>(main_night)];
    const int to = t->night_first[static_cast<size_t>(main_night) + 1];
    int first = -1;
    int last = -1;
    for (int k = from; k < to; ++k) {
        if ((t->steps[static_cast<size_t>(k)].dark & all_dark) == all_dark) {
            first = first < 0 ? k : first;
            last = k;
        }
    }
    if (first < 0) {
        return;
    }
    const double mid =
        0.5 * (t->steps[static_cast<size_t>(first)].mjd + t->steps[static_cast<size_t>(last)].mjd);
    int at = first;
    for (int k = first; k <= last; ++k) {
        if (std::fabs(t->steps[static_cast<size_t>(k)].mjd - mid) <
            std::fabs(t->steps[static_cast<size_t>(at)].mjd - mid)) {
            at = k;
        }
    }
    const TableStep *step = &t->steps[static_cast<size_t>(at)];
    for (int k = step->first_row; k < step->first_row + step->row_count; ++k) {
        const StreamStep *row = &t->rows[static_cast<size_t>(k)];
        if (row->stream != main_stream) {
            continue;
        }
        // The radiant's Earth-fixed direction on the ground point's east and
        // north (the geodetic normal's frame).
        const SkySite *g = &best->sites[best->station_count];
        const double lat = g->lat_deg * ERFA_DD2R;
        const double lon = g->lon_deg * ERFA_DD2R;
        const double *d = row->radiant;
        const double e = -std::sin(lon) * d[0] + std::cos(lon) * d[1];
        const double n = -std::sin(lat) * std::cos(lon) * d[0] -
                         std::sin(lat) * std::sin(lon) * d[1] + std::cos(lat) * d[2];
        map->has_radiant = true;
        map->radiant_az_deg = eraAnp(std::atan2(e, n)) * ERFA_DR2D;
        const SkyStream *stream = &streams[main_stream];
        map->radiant_code = stream->code[0] != '\0' ? stream->code : stream->record.name;
        return;
    }
}

// The heat map's record from the search: per cell the best over the heights.
void heat_map_of(const AimReport *r, AimHeatMap *map) {
    const AimSearchResult *s = r->search;
    map->title = "trelox-aim: expected well-triangulated meteors by aiming point, " +
                 text_made_safe(r->setup) + (r->stream.empty() ? "" : " (" + r->stream + ")");
    map->rows = s->grid.rows;
    map->cols = s->grid.cols;
    map->lat_south_deg = s->grid.lat_south_deg;
    map->lat_step_deg = s->grid.lat_step_deg;
    map->lon_west_deg = s->grid.lon_west_deg;
    map->lon_step_deg = s->grid.lon_step_deg;
    map->value.assign(static_cast<size_t>(s->grid.rows * s->grid.cols), std::nan(""));
    for (int level = 0; level < s->grid.levels; ++level) {
        for (int k = 0; k < s->grid.rows * s->grid.cols; ++k) {
            const AimCandidate &c =
                s->coarse[static_cast<size_t>(level * s->grid.rows * s->grid.cols + k)];
            double &v = map->value[static_cast<size_t>(k)];
            if (c.in_region && (std::isnan(v) || c.expected > v)) {
                v = c.expected;
            }
        }
    }
    const double lon0 = s->has_region ? s->grid.lon_west_deg : r->given->aim.lon_deg;
    const auto near = [lon0](double lon) { return lon0 + std::remainder(lon - lon0, 360.0); };
    map->station_count = r->given->station_count;
    for (int i = 0; i < r->given->station_count; ++i) {
        map->station_name[i] = r->given->station_name[i][0] != '\0'
                                   ? std::string(r->given->station_name[i])
                                   : "station " + std::to_string(i + 1);
        map->station_lat_deg[i] = r->given->sites[i].lat_deg;
        map->station_lon_deg[i] = near(r->given->sites[i].lon_deg);
    }
    map->given_lat_deg = r->given_point.point.lat_deg;
    map->given_lon_deg = near(r->given_point.point.lon_deg);
    map->best_lat_deg = r->best_point.point.lat_deg;
    map->best_lon_deg = near(r->best_point.point.lon_deg);
}
#endif

} // namespace

int run_aim(int argc, char **argv) {
    AimOptions opt;
    CLI::App app{"trelox-aim: the aiming point that catches the most well-triangulated meteors",
                 "trelox-aim"};
    CommandLine cl = {};
    define_options(&app, opt, &cl);
    const int parsed =
        parse_command_line(PROGRAM, argc, argv, &app, [&] { return check_flags(app, cl.count); });
    if (parsed >= 0) {
        return parsed;
    }
    if (const int status = check_command_line(app, cl, &opt)) {
        return status;
    }

    std::unique_ptr<AimInput> loaded(new AimInput());
    if (const int status = load_input(opt, loaded.get())) {
        return status;
    }
    const Campaign *base = &loaded->run.loaded.campaign;
    const bool campaign_file = loaded->run.loaded.campaign_file;
    int only_stream = -1;
    if (!opt.stream.empty()) {
        only_stream = stream_of_code(loaded->run.streams, opt.stream);
        if (only_stream < 0) {
            return command_line_mistake(PROGRAM,
                                        "--stream: " + opt.stream + " is no shower code of " +
                                            loaded->run.catalogue_path + "; give " + GIVE_STREAM);
        }
        opt.stream = loaded->run.streams[static_cast<size_t>(only_stream)].code;
    }
    if (opt.vary_height) {
        for (int i = 0; i < base->station_count; ++i) {
            if (!(base->sites[i].height_km < opt.height_lo)) {
                return command_line_mistake(
                    PROGRAM, "--height-range: station " + std::to_string(i + 1) + " stands at " +
                                 number_text(base->sites[i].height_km) +
                                 " km, not below the lowest aiming height " +
                                 number_text(opt.height_lo));
            }
        }
    }
    // The input aimed at the best point, in the input's own form.
    const std::string frm_path = opt.prefix + (campaign_file ? ".toml" : ".frm");
    if (same_file(frm_path, opt.setup)) {
        return input_error(PROGRAM, frm_path, 0,
                           "is the input file itself: it is not overwritten; give another -o "
                           "PREFIX");
    }

    std::unique_ptr<tbb::global_control> threads;
    if (opt.threads > 0) {
        threads.reset(new tbb::global_control(tbb::global_control::max_allowed_parallelism,
                                              static_cast<size_t>(opt.threads)));
    }
    const AimSearchOptions search_options = {opt.min_elevation, opt.vary_height, opt.height_lo,
                                             opt.height_hi};
    // The table serves the region and the given point.
    double south = 0.0;
    double north = 0.0;
    double west = base->aim.lon_deg;
    double east = base->aim.lon_deg;
    if (aim_region_box(base, &search_options, &south, &north, &west, &east)) {
        west = std::fmin(west, base->aim.lon_deg);
        east = std::fmax(east, base->aim.lon_deg);
    }
    std::unique_ptr<NightTable> table(new NightTable());
    build_search_table(base, loaded->run.streams.data(),
                       static_cast<int>(loaded->run.streams.size()), only_stream, west, east,
                       table.get());
    std::unique_ptr<AimSearchResult> search(new AimSearchResult());
    aim_search(table.get(), base, &search_options, search.get());

    // The best point as the setup file will hold it, and its count.
    std::unique_ptr<AimReport> report(new AimReport());
    std::unique_ptr<Campaign> best(new Campaign(*base));
    AimCells best_cells;
    const AimPoint given_point = search->given.point;
    aim_campaign(base, &given_point, best.get(), &best_cells);
    report->given_point = search->given;
    report->best_point = search->given;
    if (search->best.order != search->given.order) {
        const AimPoint written = as_written(search->best.point, opt.vary_height);
        Campaign aimed;
        AimCells aimed_cells;
        aim_campaign(base, &written, &aimed, &aimed_cells);
        const double value = table_expected(table.get(), &aimed, &aimed_cells, nullptr, nullptr);
        if (value > search->given.expected) {
            report->best_point = search->best;
            report->best_point.point = written;
            report->best_point.expected = value;
            *best = aimed;
            best_cells = aimed_cells;
        }
    }
    // Every file is written under a temporary name and put in place only
    // when all are complete.
    PendingFiles pending;
    const auto fail = [&](const std::string &file,
                          const char *why = "cannot be written (disk full or no permission?)") {
        discard_pending(&pending);
        return input_error(PROGRAM, file, 0, why);
    };
    // The input aimed at the best point, first: the best point's count is
    // that of the file as written and read back (its stellar limits as
    // rounded there), the count trelox-sky makes of it.
    const bool moved = report->best_point.order != report->given_point.order;
    std::string frm = loaded->input_bytes;
    if (moved && campaign_file) {
        frm = aim_campaign_text(loaded->input_bytes, &loaded->run.loaded.file,
                                &report->best_point.point, opt.vary_height, best->sight_star_lm);
    } else if (moved) {
        frm = aim_setup_text(loaded->input_bytes, &loaded->run.loaded.as_read,
                             &report->best_point.point, opt.vary_height);
    }
    const std::string frm_written = pending_path(&pending, frm_path);
    if (!write_bytes(frm, frm_written)) {
        return fail(frm_path);
    }
    std::unique_ptr<LoadedCampaign> back(new LoadedCampaign());
    if (const int status = check_written(opt, campaign_file, frm_written, frm, frm_path,
                                         &report->best_point.point, back.get())) {
        discard_pending(&pending);
        return status;
    }
    // The file keeps its own period; the run's nights are those planned
    // (--night plans one without editing the file).
    back->campaign.first_mjd = base->first_mjd;
    back->campaign.night_count = base->night_count;
    if (moved) {
        aim_campaign(&back->campaign, &report->best_point.point, best.get(), &best_cells);
    }
    report->setup = opt.setup;
    report->catalogue = loaded->run.catalogue_path;
    report->stream = opt.stream;
    report->given = base;
    report->best = best.get();
    report->night_expected.assign(static_cast<size_t>(base->night_count), 0.0);
    const double at_best = table_expected(table.get(), best.get(), &best_cells,
                                          report->pair_expected, report->night_expected.data());
    if (moved) {
        report->best_point.expected = at_best;
    }
    const double no_classic[MAX_STATIONS] = {};
    station_summaries(best.get(), no_classic, no_classic, base->first_mjd, report->stations);
    aim_alternatives(search.get(), ALTERNATIVES, &report->alternatives);
    report->search = search.get();
    report->options = search_options;

    // The other files on two tasks: the text, the JSON and the grid beside
    // the map (its main radiant first, then its PNG and its SVG). Built
    // without pictures (the web page's engine) there is no map: the page
    // draws it from the grid. A failure is told in the files' order.
    const std::string paths[] = {
        opt.prefix + ".txt",
        opt.prefix + ".json",
        opt.prefix + "-grid.geojson",
#if TRELOX_HAVE_PLOTS
        opt.prefix + "-map.png",
        opt.prefix + "-map.svg"
#endif
    };
    constexpr int FILES = sizeof paths / sizeof paths[0];
    std::string temp[FILES];
    for (int k = 0; k < FILES; ++k) {
        temp[k] = pending_path(&pending, paths[k]);
    }
    bool written[FILES] = {};
    std::string why[FILES];
#if TRELOX_HAVE_PLOTS
    // The heat map, where the program is built with its pictures.
    AimHeatMap map;
    heat_map_of(report.get(), &map);
    Coastlines coast;
    load_map_coastlines(PROGRAM, loaded->run.catalogue_path, &coast);
    map.coast = &coast;
    PlotFailure map_failure[FILES] = {};
    tbb::parallel_invoke(
        [&] {
            written[0] = write_text_file(report.get(), temp[0]);
            written[1] = write_aim_json(report.get(), temp[1].c_str());
            written[2] = write_aim_grid(report.get(), temp[2].c_str());
        },
        [&] {
            main_radiant_of(base, best.get(), &best_cells, loaded->run.streams.data(),
                            static_cast<int>(loaded->run.streams.size()), table.get(), only_stream,
                            west, east, &map);
            // One picture at a time: cairo's font caches and surface numbers
            // are shared, and the pictures come out the same only in order.
            written[3] = write_aim_heat_map(&map, nullptr, temp[3].c_str(), &map_failure[3]);
            written[4] = write_aim_heat_map(&map, temp[4].c_str(), nullptr, &map_failure[4]);
        });
    for (int k = 0; k < FILES; ++k) {
        why[k] = map_failure[k].what;
    }
#else
    written[0] = write_text_file(report.get(), temp[0]);
    written[1] = write_aim_json(report.get(), temp[1].c_str());
    written[2] = write_aim_grid(report.get(), temp[2].c_str());
#endif
    for (int k = 0; k < FILES; ++k) {
        if (!written[k]) {
            return why[k].empty() ? fail(paths[k]) : fail(paths[k], why[k].c_str());
        }
    }
    if (!commit_pending(&pending)) {
        return input_error(PROGRAM, opt.prefix, 0, "could not be put in place (renamed)");
    }
    if (isatty(STDERR_FILENO) == 1) {
#if TRELOX_HAVE_PLOTS
        std::fprintf(stderr,
                     "trelox-aim: wrote %s.txt, .json, %s, -map.png, -map.svg and "
                     "-grid.geojson\n",
                     opt.prefix.c_str(), campaign_file ? ".toml" : ".frm");
#else
        std::fprintf(stderr, "trelox-aim: wrote %s.txt, .json, %s and -grid.geojson\n",
                     opt.prefix.c_str(), campaign_file ? ".toml" : ".frm");
#endif
    }
    return 0;
}
