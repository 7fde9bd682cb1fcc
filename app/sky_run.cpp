#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <GeographicLib/Config.h>
#include <erfaextra.h>
#include <erfam.h>

#include "app/trelox_sky.h"
#ifdef TRELOX_HAVE_PLOTS
#include "sky/plots/chart_reader.h"
#include "sky/plots/map_reader.h"
#include "sky/plots/sheet_reader.h"
#endif
#include "astro/station_pointing.h"
#include "core/input_warnings.h"
#include "core/pending_files.h"
#include "core/setup_file.h"
#include "core/text_file.h"
#include "sky/csv_report.h"
#include "sky/engine.h"
#include "sky/setup_checks.h"
#include "sky/text_report.h"

namespace {

constexpr size_t OUTPUT_BUFFER_BYTES = 1 << 16;
// Widest field of view the map draws, deg (a cone's full diameter below 180).
constexpr double MAX_FOV_DEG = 179.0;

struct SkyOptions {
    std::string setup;
    std::string catalogue;
    std::string prefix = "trelox-sky";
    std::vector<double> heights;
    int step = 60;
    double sun = -18.0;
    double min_radiant = 10.0;
    bool refraction = true;
    std::string plots;       // directory of the pictures, "" for none
    double fov = DEFAULT_FOV_DEG;           // each camera's full field of view, deg
    double lm = DEFAULT_LM;                 // each camera's limiting magnitude, dark sky
    double extinction = DEFAULT_EXTINCTION; // mag per airmass
    double min_angle = DEFAULT_MIN_ANGLE_DEG; // least convergence angle that counts, deg
    bool all_nights = false; // a chart for every night of a long period
};

int input_error(const std::string &file, int line, const char *what) {
    if (line > 0) {
        std::fprintf(stderr, "trelox-sky: %s: line %d: %s\n", file.c_str(), line, what);
    } else {
        std::fprintf(stderr, "trelox-sky: %s: %s\n", file.c_str(), what);
    }
    return 1;
}

// The catalogue to use: -c, else ./trelox.dat, else the installed one.
std::string find_catalogue(const std::string &given) {
    if (!given.empty()) {
        return given;
    }
    FILE *here = open_text_for_reading("trelox.dat");
    if (here != nullptr) {
        std::fclose(here);
        return "trelox.dat";
    }
    return std::string(TRELOX_DATA_DIR) + "/trelox.dat";
}

// The pictures' directory: made when missing (one level); *made tells
// whether this run made it (and so removes it again when the run fails).
bool make_plot_dir(const std::string &dir, bool *made) {
    *made = false;
    if (::mkdir(dir.c_str(), 0777) == 0) {
        *made = true;
        return true;
    }
    struct stat st;
    return errno == EEXIST && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Charts in the pictures' directory that this run did not write: files named
// as charts are ("YYYY-MM-DD-<stream>.svg") and not among its own.
void warn_foreign_charts(const std::string &dir, const std::vector<std::string> &written) {
    std::set<std::string> own(written.begin(), written.end());
    std::set<std::string> dates;
    int count = 0;
    DIR *folder = ::opendir(dir.c_str());
    if (folder == nullptr) {
        return;
    }
    const std::string base = dir + "/";
    while (const dirent *entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        const bool dated = name.size() > 15 && name[4] == '-' && name[7] == '-' &&
                           name[10] == '-' && std::isdigit(static_cast<unsigned char>(name[0]));
        if (dated && name.compare(name.size() - 4, 4, ".svg") == 0 && own.count(base + name) == 0) {
            ++count;
            dates.insert(name.substr(0, 10));
        }
    }
    ::closedir(folder);
    if (count == 0) {
        return;
    }
    std::string list;
    int shown = 0;
    for (const std::string &d : dates) {
        if (shown++ == 5) {
            list += ", ...";
            break;
        }
        list += (list.empty() ? "" : ", ") + d;
    }
    std::fprintf(stderr,
                 "trelox-sky: warning: %s holds %d chart%s this run did not write (%s); left as "
                 "they are\n",
                 dir.c_str(), count, count == 1 ? "" : "s", list.c_str());
}

struct OutputFile {
    std::string path; // its final name
    FILE *file;
    std::vector<char> buffer;
};

// Opens an output under its temporary name (pending_path).
bool open_output(const std::string &path, PendingFiles *pending, OutputFile *out) {
    out->path = path;
    out->buffer.assign(OUTPUT_BUFFER_BYTES, '\0');
    out->file = create_text_file(pending_path(pending, path).c_str(), out->buffer.data(),
                                 out->buffer.size());
    return out->file != nullptr;
}

#ifdef TRELOX_HAVE_PLOTS
// The creation date a reproducible build asks for (SOURCE_DATE_EPOCH,
// seconds since 1970 UTC), as ISO 8601; "" when unset or not a number, and
// the sheet then carries no date at all.
std::string source_date() {
    const char *epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch == nullptr || *epoch == '\0') {
        return "";
    }
    char *end = nullptr;
    errno = 0;
    const long long seconds = std::strtoll(epoch, &end, 10);
    if (*end != '\0' || errno != 0 || seconds < 0) {
        return "";
    }
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc = {};
    if (gmtime_r(&t, &utc) == nullptr) {
        return "";
    }
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// One line per night on standard error, for a long run watched on a terminal.
bool progress_night(void *context, const NightSummary *night, const NightStep *steps,
                    int step_count, int night_index) {
    (void)steps;
    (void)step_count;
    const Campaign *campaign = static_cast<const Campaign *>(context);
    std::fprintf(stderr, "trelox-sky: night %04d-%02d-%02d (%d of %d)\n", night->year, night->month,
                 night->day, night_index + 1, campaign->night_count);
    return true;
}

NightReader progress_reader(const Campaign *campaign) {
    NightReader reader = {};
    reader.context = const_cast<Campaign *>(campaign);
    reader.night = progress_night;
    return reader;
}

#endif

} // namespace

int run_sky(int argc, char **argv) {
    SkyOptions opt;
    CLI::App app{"trelox-sky: plan a multi-station meteor campaign against the real sky (WGS84, "
                 "ERFA)"};
    app.set_version_flag("--version", std::string("trelox-sky ") + TRELOX_SKY_VERSION + " (ERFA " +
                                          eraVersion() + ", GeographicLib " +
                                          GEOGRAPHICLIB_VERSION_STRING + ")");
    app.add_option("SETUPFILE", opt.setup, "setup file, as for trelox")->required();
    app.add_option("-c,--catalogue", opt.catalogue,
                   "stream catalogue (default ./trelox.dat, then " TRELOX_DATA_DIR "/trelox.dat)");
    app.add_option("-o,--output", opt.prefix, "writes PREFIX.txt, PREFIX.csv, PREFIX-stations.csv")
        ->capture_default_str();
    app.add_option("--heights", opt.heights, "station heights above the ellipsoid, km, in order")
        ->delimiter(',')
        ->check(CLI::Range(MIN_HEIGHT_KM, MAX_HEIGHT_KM));
    app.add_option("--step", opt.step, "minutes between rows, a divisor of 60")
        ->capture_default_str()
        ->check(CLI::Validator(
            [](std::string &s) {
                try {
                    size_t used = 0;
                    const int v = std::stoi(s, &used);
                    if (used == s.size() && v >= 1 && v <= 60 && 60 % v == 0) {
                        return std::string();
                    }
                } catch (const std::exception &) {
                }
                return std::string("must be a divisor of 60 (1, 2, 3, 4, 5, 6, 10, 12, 15, 20, "
                                   "30, 60)");
            },
            "DIVISOR OF 60"));
    app.add_option("--sun", opt.sun, "dark while the Sun's centre is below this altitude, deg")
        ->capture_default_str()
        ->check(CLI::Range(-90.0, 90.0));
    app.add_option("--min-radiant", opt.min_radiant, "radiant altitude flagged low below, deg")
        ->capture_default_str()
        ->check(CLI::Range(-90.0, 90.0));
    app.add_flag("--refraction,!--no-refraction", opt.refraction,
                 "refracted altitudes (default) or geometric ones");
    CLI::Option *plots =
        app.add_option("--plots", opt.plots,
                       "also write to DIR: a chart per active stream and night (.svg, .png), "
                       "stations.geojson and sheet.pdf"
#ifndef TRELOX_HAVE_PLOTS
                       " (not in this build)"
#endif
                       )
            ->type_name("DIR");
    app.add_option("--fov", opt.fov,
                   "each camera's field of view, full diameter, deg (the expected meteors, and "
                   "the map's fields)")
        ->capture_default_str()
        ->check(CLI::PositiveNumber & CLI::Range(0.0, MAX_FOV_DEG))
        ->type_name("DEG");
    app.add_option("--lm", opt.lm,
                   "each camera's meteor limiting magnitude under a dark moonless sky")
        ->capture_default_str()
        ->check(CLI::Range(-5.0, 10.0));
    app.add_option("--extinction", opt.extinction, "extinction, magnitudes per airmass")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 2.0));
    app.add_option("--min-angle", opt.min_angle,
                   "least convergence angle of a row whose meteors count, deg")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 90.0));
    app.add_flag("--all-nights", opt.all_nights,
                 "with --plots: a chart for every night also in periods of more than 7 nights")
        ->needs(plots);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
#ifndef TRELOX_HAVE_PLOTS
    if (!opt.plots.empty()) {
        std::fprintf(stderr, "trelox-sky: --plots: this build has no pictures (it was built "
                             "without cairo and nlohmann-json)\n");
        return 2;
    }
#endif
    if (plots->count() > 0 && opt.plots.empty()) {
        std::fprintf(stderr, "trelox-sky: --plots: the directory name is empty\n");
        return 2;
    }

    FILE *setup_file = open_text_for_reading(opt.setup.c_str());
    if (setup_file == nullptr) {
        return input_error(opt.setup, 0, "cannot be read");
    }
    RunSetup rs = {};
    SetupAsRead as_read = {};
    const SetupStatus status = read_setup(setup_file, &rs, &as_read);
    std::fclose(setup_file);
    warn_setup(&as_read, &rs, status, "trelox-sky", stderr);
    InputProblem problem = {};
    if (!check_sky_setup(status, &rs, &as_read, &problem)) {
        return input_error(opt.setup, problem.line, problem.what);
    }
    warn_dubious_years(&rs, "trelox-sky", stderr);
    if (opt.heights.size() > static_cast<size_t>(rs.station_count)) {
        std::fprintf(stderr, "trelox-sky: --heights: %zu heights for %d stations\n",
                     opt.heights.size(), rs.station_count);
        return 2;
    }

    const std::string catalogue_path = find_catalogue(opt.catalogue);
    std::vector<SkyStream> streams;
    streams.reserve(MAX_SKY_STREAMS);
    if (!read_sky_catalogue(catalogue_path.c_str(), &streams, &problem)) {
        return input_error(catalogue_path, problem.line, problem.what);
    }

    const CampaignOptions options = {opt.sun, opt.min_radiant, opt.step,      opt.refraction,
                                     opt.fov, opt.lm,          opt.extinction, opt.min_angle};
    Campaign campaign;
    make_campaign(&rs, &as_read, opt.heights.data(), static_cast<int>(opt.heights.size()), &options,
                  &campaign);
    InputProblem geometry = {};
    if (!check_campaign(&campaign, &geometry)) {
        if (geometry.on_command_line) {
            std::fprintf(stderr, "trelox-sky: --heights: %s\n", geometry.what);
            return 1;
        }
        return input_error(opt.setup, geometry.line, geometry.what);
    }
    warn_campaign(&campaign, "trelox-sky", stderr);
    // The classic program's flat-model pointing, shown beside the rigorous one.
    double classic_az[MAX_STATIONS];
    double classic_el[MAX_STATIONS];
    for (int i = 0; i < rs.station_count; ++i) {
        float az = 0.0F;
        float el = 0.0F;
        station_az_el(rs.aim_lat, rs.aim_lon, rs.aim_height, rs.station_lat[i], rs.station_lon[i],
                      &az, &el);
        classic_az[i] = az * ERFA_DR2D;
        classic_el[i] = el * ERFA_DR2D;
    }

    // Every file of the run is written under a temporary name and put in
    // place only when all are complete: a failed run leaves none of them.
    PendingFiles pending;
    bool made_plots = false;
    const auto fail = [&](const std::string &file, const char *what) {
        discard_pending(&pending);
        if (made_plots) {
            ::rmdir(opt.plots.c_str());
        }
        return input_error(file, 0, what);
    };
    if (!opt.plots.empty() && !make_plot_dir(opt.plots, &made_plots)) {
        return input_error(opt.plots, 0, "cannot be created as a directory");
    }

    OutputFile text;
    OutputFile csv;
    OutputFile stations_csv;
    if (!open_output(opt.prefix + ".txt", &pending, &text)) {
        return fail(text.path, "cannot be created");
    }
    if (!open_output(opt.prefix + ".csv", &pending, &csv)) {
        std::fclose(text.file);
        return fail(csv.path, "cannot be created");
    }
    if (!open_output(opt.prefix + "-stations.csv", &pending, &stations_csv)) {
        std::fclose(text.file);
        std::fclose(csv.file);
        return fail(stations_csv.path, "cannot be created");
    }

    StationSummary summary[MAX_STATIONS];
    station_summaries(&campaign, classic_az, classic_el, campaign.first_mjd, summary);
    const SkyRunInfo info = {opt.setup.c_str(), catalogue_path.c_str()};
    write_text_header(text.file, &campaign, &info);
    write_text_stations(text.file, &campaign, summary);
    write_stations_csv(stations_csv.file, &campaign, summary);
    write_csv_header(csv.file);

    // The readers of the nights: the text, the CSV, then the pictures.
    TextReport text_report = {};
    text_report.file = text.file;
    text_report.campaign = &campaign;
    CsvReport csv_report = {};
    csv_report.file = csv.file;
    csv_report.campaign = &campaign;
    std::vector<NightReader> readers = {text_report_reader(&text_report),
                                        csv_report_reader(&csv_report)};
    std::string plot_failed;
#ifdef TRELOX_HAVE_PLOTS
    ChartReader charts;
    SheetReader sheet;
    const int stream_count = static_cast<int>(streams.size());
    if (!opt.plots.empty()) {
        std::string map_path;
        if (!write_campaign_map(opt.plots.c_str(), &campaign, summary, campaign.fov_deg, &pending,
                                &map_path)) {
            plot_failed = map_path;
        }
        begin_charts(opt.plots.c_str(), opt.all_nights, &campaign, streams.data(), stream_count,
                     &pending, &charts);
        const std::string title = "trelox-sky campaign: " + opt.setup;
        const std::string created = source_date();
        begin_sheet(opt.plots.c_str(), title.c_str(), created.c_str(), &campaign, summary,
                    streams.data(), stream_count, &pending, &sheet);
        readers.push_back(chart_reader(&charts));
        readers.push_back(sheet_reader(&sheet));
        if (isatty(STDERR_FILENO) == 1) {
            readers.push_back(progress_reader(&campaign));
        }
    }
#endif
    if (plot_failed.empty()) {
        std::vector<NightStep> steps(MAX_NIGHT_STEPS);
        run_nights(&campaign, streams.data(), static_cast<int>(streams.size()), readers.data(),
                   static_cast<int>(readers.size()), steps.data());
    }

    const bool text_ok = close_written_file(text.file);
    const bool csv_ok = close_written_file(csv.file);
    const bool stations_ok = close_written_file(stations_csv.file);
#ifdef TRELOX_HAVE_PLOTS
    if (!opt.plots.empty() && plot_failed.empty()) {
        plot_failed = !charts.failed.empty() ? charts.failed : sheet.failed;
    }
#endif
    if (!plot_failed.empty()) {
        return fail(plot_failed, "cannot be written (disk full or no permission?)");
    }
    if (!text_ok || !csv_ok || !stations_ok) {
        const std::string &failed = !text_ok ? text.path : (!csv_ok ? csv.path : stations_csv.path);
        return fail(failed, "could not be written in full (disk full?)");
    }
    const std::vector<std::string> written = pending.final_paths;
    if (!commit_pending(&pending)) {
        return input_error(opt.prefix, 0, "could not be put in place (renamed)");
    }
    if (!opt.plots.empty()) {
        std::string dir = opt.plots;
        while (dir.size() > 1 && dir.back() == '/') {
            dir.pop_back();
        }
        warn_foreign_charts(dir, written);
    }
    return 0;
}
