/*
 * Plans a campaign from the command line to finished report files. The words are parsed into
 * SkyOptions, the setup file and catalogue are loaded into a RunInput, and run_nights then feeds a
 * list of readers that write the text report, the CSV and, where built in, the pictures. The run's
 * output files share one PendingFiles, which is committed only after the files are closed and
 * checked, so the order is open, run, close, commit. With --write-campaign the flow leaves early
 * and writes a campaign file instead of a plan. Functions return 0 or an exit status, and a
 * non-zero status is passed straight up once its message is printed.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <CLI/CLI.hpp>
#include <GeographicLib/Config.h>
#include <erfaextra.h>
#include <erfam.h>

#include "app/sky_options.h"
#include "app/trelox_sky.h"
#if defined(TRELOX_HAVE_PLOTS) || defined(TRELOX_HAVE_MAPS)
#include "outputs/plots/coastlines.h"
#include "outputs/plots/map_reader.h"
#include "outputs/plots/plot_failure.h"
#endif
#ifdef TRELOX_HAVE_PLOTS
#include "outputs/plots/chart_reader.h"
#include "outputs/plots/sheet_reader.h"
#endif
#include "astro/station_pointing.h"
#include "campaign/campaign_load.h"
#include "campaign/campaign_writer.h"
#include "campaign/setup_checks.h"
#include "core/input_warnings.h"
#include "core/name_text.h"
#include "core/nearest_name.h"
#include "core/setup_file.h"
#include "core/text_file.h"
#include "engine/engine.h"
#include "outputs/csv_report.h"
#include "outputs/output_size.h"
#include "outputs/pending_files.h"
#include "outputs/text_report.h"
#include "outputs/time_text.h"
#include "sky/local_time.h"
#include "sky/shower_catalogue.h"

namespace {

// The program's name, which begins each of its messages.
constexpr const char *PROGRAM = "trelox-sky";

// 1 << 16 is 65536 bytes, taken separately for each of the three report files.
constexpr size_t OUTPUT_BUFFER_BYTES = 1 << 16;

// A freshly made SkyOptions holds the defaults. run_sky hands the same object first to
// define_options, which prints these values in the help, and then to check_command_line, which
// overwrites what was given, so the help cannot differ from what a run uses.
struct SkyOptions {
    // Filled last by check_command_line, once exactly one non-empty file name is known.
    std::string setup;
    CountOptions count = default_count_options(); // what changes the count (app/sky_options)
    std::string prefix = "trelox-sky";
    // In degrees. Whether the user gave it is kept apart, in count.given[RUN_MIN_RADIANT], so a
    // given 10 can be told from the default 10.
    double min_radiant = 10.0;
    std::string plots;          // directory of the pictures, "" for none
    bool all_nights = false;    // a chart for every night of a long period
    std::string time_zone;      // IANA zone of the clock times, "" for UT
    std::string write_campaign; // --write-campaign: the campaign file to write
};

// --- The command line

// The options as the parser found them: every use of each, with the words
// given. Their values are read and checked here, not by the parser, so that
// each message says in plain words what to write.
struct CommandLine {
    // These pointers belong to the CLI::App that define_options fills, so a CommandLine is of use
    // only while that app lives.
    CLI::Option *setup;
    CountCommandLine count; // the options shared with trelox-aim (app/sky_options)
    CLI::Option *output;
    CLI::Option *min_radiant;
    CLI::Option *plots;
    CLI::Option *all_nights;
    CLI::Option *time_zone;
    CLI::Option *write_campaign;
};

// What to give, per option that takes a value, for the messages.
constexpr const char *GIVE_PLOTS = "the name of a directory";
constexpr const char *GIVE_TIME_ZONE =
    "an IANA time zone name such as Europe/Amsterdam, America/Phoenix or Australia/Sydney";
constexpr const char *GIVE_CAMPAIGN = "the name of a campaign file to write, ending in .toml";

// The shared helpers (app/sky_options) with this program's name.
int command_line_mistake(const std::string &message) {
    // The leading :: reaches the global helper. Without it the name would find this wrapper, which
    // hides the global one and takes fewer arguments, and the call would not compile. The same
    // holds for the wrappers below.
    return ::command_line_mistake(PROGRAM, message);
}
// Callers here pass 0 as the line when the failure concerns the file as a whole.
int input_error(const std::string &file, int line, const char *what) {
    return ::input_error(PROGRAM, file, line, what);
}
int option_value(const CLI::Option *opt, const std::string &give, std::string *value) {
    return ::option_value(PROGRAM, opt, give, value);
}
int check_flag(const CLI::Option *flag) {
    return ::check_flag(PROGRAM, flag);
}
// Two results go out: the value itself, and in *given whether the option was used, which
// given_options later needs.
int read_ranged(const CLI::Option *opt, RunOption option, double *value, bool *given) {
    return ::read_ranged(PROGRAM, opt, option, value, given);
}
int check_other_words(const CLI::App &app, std::vector<std::string> *files) {
    return ::check_other_words(PROGRAM, app, files);
}

// Adds the options in the order the help lists them, which is why the shared define_ functions
// stand between this program's own options. Only the help texts read defaults; nothing is stored
// as an option's value here.
void define_options(CLI::App *app, const SkyOptions &defaults, CommandLine *cl) {
    // The formatter is replaced first, because the width and label below are set on the formatter
    // then in place and would be lost with it.
    app->formatter(std::make_shared<PlainHelp>());
    app->get_formatter()->column_width(24);
    app->get_formatter()->label("Positionals", "Arguments");
    app->footer("More in the manual page: man trelox-sky");
    // Words that fit no option are kept by the parser instead of stopping it, and
    // check_other_words deals with them in this program's own wording.
    app->allow_extras();
    app->set_help_flag("-h,--help", "show these options and end");
    app->set_version_flag("--version",
                          std::string("trelox-sky ") + TRELOX_SKY_VERSION + " (ERFA " +
                              eraVersion() + ", GeographicLib " + GEOGRAPHICLIB_VERSION_STRING +
                              ")",
                          "show the versions of trelox-sky, ERFA and GeographicLib");
    // A name without dashes makes this a positional argument. It is not marked as required, so a
    // missing file gets the message in check_command_line.
    cl->setup = app->add_option("SETUPFILE")
                    ->description("a campaign file (.toml), or a setup file as for trelox");
    define_catalogue_option(app, &cl->count);
    cl->output = value_option(app, "-o,--output", "PREFIX",
                              "write PREFIX.txt, PREFIX.csv and PREFIX-stations.csv\n(default " +
                                  defaults.prefix + ")");
    define_sky_options(app, defaults.count, &cl->count);
    cl->min_radiant =
        value_option(app, "--min-radiant", "DEG",
                     "rows are flagged L where a radiant is below this\naltitude, " +
                         number_text(MIN_ALTITUDE_DEG) + " to " + number_text(MAX_ALTITUDE_DEG) +
                         " degrees (default " + number_text(defaults.min_radiant) + ")");
    define_refraction_options(app, defaults.count, &cl->count);
    // The literals join into one text at compile time, and the conditional adds at most one tail:
    // the map-only note with TRELOX_HAVE_MAPS alone, the other note with neither macro, nothing
    // with TRELOX_HAVE_PLOTS.
    cl->plots = value_option(app, "--plots", "DIR",
                             "also write into DIR a chart per active stream and\nnight (.svg, "
                             ".png), stations.geojson and sheet.pdf"
#if !defined(TRELOX_HAVE_PLOTS) && defined(TRELOX_HAVE_MAPS)
                             "\n(in this build stations.geojson alone)"
#elif !defined(TRELOX_HAVE_PLOTS)
                             "\n(not in this build)"
#endif
    );
    define_model_options(app, defaults.count, "the expected\nmeteors, and the map's fields",
                         &cl->count);
    cl->time_zone = value_option(app, "--time-zone", "NAME",
                                 "clock times in this IANA time zone (Europe/Amsterdam,\n"
                                 "America/Phoenix) with its abbreviation; the CSV gains\n"
                                 "a column local (default: UT)");
    cl->write_campaign =
        value_option(app, "--write-campaign", "FILE",
                     "write the classic SETUPFILE, with --heights and the\noptions given, as "
                     "the campaign file FILE (.toml),\nand stop");
    cl->all_nights = app->add_flag("--all-nights")
                         ->description("with --plots: a chart for every night, also in periods\n"
                                       "of more than 7 nights (default: the night nearest each\n"
                                       "stream's maximum)");
}

// Every flag, --help and --version too: none given a value.
int check_flags(const CLI::App &app, const CommandLine &cl) {
    // The help and version pointers exist only after define_options has set those flags. This
    // check is used twice: as the callback of parse_command_line and again in check_command_line.
    const CLI::Option *flags[] = {app.get_help_ptr(), app.get_version_ptr(), cl.count.refraction,
                                  cl.count.no_refraction, cl.all_nights};
    for (const CLI::Option *flag : flags) {
        if (const int status = check_flag(flag)) {
            return status;
        }
    }
    return 0;
}

// Reads and checks what the parser found into opt. Returns 0, or the
// status of a command-line mistake after its message.
int check_command_line(const CLI::App &app, const CommandLine &cl, SkyOptions *opt) {
    // The checks below run in a fixed order and the first mistake returns, so a command line with
    // several mistakes is told of one at a time. By then opt may be partly filled, and the caller
    // must not use it.
    std::vector<std::string> files = cl.setup->results();
    if (const int status = check_other_words(app, &files)) {
        return status;
    }
    if (const int status = check_flags(app, cl)) {
        return status;
    }

    std::string word;
    if (const int status = read_catalogue_option(PROGRAM, cl.count, &opt->count)) {
        return status;
    }
    if (const int status = option_value(cl.output, GIVE_OUTPUT, &word)) {
        return status;
    }
    // An empty word leaves the default prefix from SkyOptions in place.
    if (!word.empty()) {
        opt->prefix = word;
    }
    if (const int status = read_sky_options(PROGRAM, cl.count, &opt->count)) {
        return status;
    }
    // The value and its given flag are indexed by the same RunOption; keep the two in step when
    // adding an option.
    if (const int status =
            read_ranged(cl.count.sun, RUN_SUN, &opt->count.sun, &opt->count.given[RUN_SUN])) {
        return status;
    }
    if (const int status = read_ranged(cl.min_radiant, RUN_MIN_RADIANT, &opt->min_radiant,
                                       &opt->count.given[RUN_MIN_RADIANT])) {
        return status;
    }
    if (const int status = read_refraction_options(PROGRAM, cl.count, &opt->count)) {
        return status;
    }
    if (const int status = option_value(cl.plots, GIVE_PLOTS, &opt->plots)) {
        return status;
    }
    if (const int status = read_model_options(PROGRAM, cl.count, &opt->count)) {
        return status;
    }
    if (const int status = option_value(cl.write_campaign, GIVE_CAMPAIGN, &opt->write_campaign)) {
        return status;
    }
    // These checks need only the command line. Whether the setup file is a classic one, and not
    // the target itself, is tested later in write_campaign.
    if (!opt->write_campaign.empty()) {
        if (!is_campaign_file_name(opt->write_campaign.c_str())) {
            return command_line_mistake("--write-campaign: " + opt->write_campaign +
                                        " does not end in .toml; give " + GIVE_CAMPAIGN);
        }
        // These options matter only to a planning run, so they are refused rather than silently
        // dropped. --time-zone is not among them because its value goes into the campaign file.
        // --all-nights needs no entry: without --plots it is refused further down, and with
        // --plots this loop stops first.
        for (const CLI::Option *run_only :
             {cl.output, cl.count.catalogue, cl.plots, cl.count.night}) {
            if (run_only->count() > 0) {
                return command_line_mistake("--write-campaign writes the campaign file and "
                                            "stops; give " +
                                            run_only->get_name() + " to the run on " +
                                            opt->write_campaign);
            }
        }
    }
    if (const int status = option_value(cl.time_zone, GIVE_TIME_ZONE, &opt->time_zone)) {
        return status;
    }
    // The length is tested first, so an overlong name is never looked up. The >= leaves room for
    // the terminating null: a name of exactly TIME_ZONE_BYTES characters is already too long.
    if (!opt->time_zone.empty() && (opt->time_zone.size() >= static_cast<size_t>(TIME_ZONE_BYTES) ||
                                    !time_zone_known(opt->time_zone.c_str()))) {
        char near[TIME_ZONE_BYTES];
        // near is left unset unless a suggestion was found, so it may be read only when suggested
        // is true. An overlong name gets no suggestion.
        const bool suggested = opt->time_zone.size() < static_cast<size_t>(TIME_ZONE_BYTES) &&
                               time_zone_suggestion(opt->time_zone.c_str(), near, sizeof near);
        return command_line_mistake("--time-zone: " + opt->time_zone +
                                    " is not a time zone of the system's zone database" +
                                    (suggested ? "; did you mean " + std::string(near) + "?"
                                               : std::string("; give ") + GIVE_TIME_ZONE +
                                                     " (the names under /usr/share/zoneinfo)"));
    }
    opt->all_nights = cl.all_nights->count() > 0;
    // Tests whether --plots was used at all, since without a picture directory there are no charts
    // for the flag to act on.
    if (opt->all_nights && cl.plots->count() == 0) {
        return command_line_mistake("--all-nights is for the charts of --plots; give --plots DIR "
                                    "too");
    }

    if (files.empty()) {
        return command_line_mistake("no setup file given; write trelox-sky [OPTIONS] SETUPFILE "
                                    "(trelox-sky --help lists the options)");
    }
    // Each name is added with a space before it, so a.toml and b.toml give "one setup file only,
    // but 2 given: a.toml b.toml".
    if (files.size() > 1) {
        std::string given;
        for (const std::string &file : files) {
            given += " " + file;
        }
        return command_line_mistake("one setup file only, but " + std::to_string(files.size()) +
                                    " given:" + given);
    }
    opt->setup = files[0];
    // A quoted empty word counts as one file, so it passes both tests above and has to be caught
    // here.
    if (opt->setup.empty()) {
        return command_line_mistake("the setup file's name is empty");
    }
    return 0;
}

// The last line of a run watched on a terminal: the files it wrote.
void tell_files_written(const SkyOptions &opt) {
    // These names must stay the same as those run_sky opens. The line is printed after the commit,
    // when the files bear their final names.
    std::string files =
        opt.prefix + ".txt, " + opt.prefix + ".csv and " + opt.prefix + "-stations.csv";
    if (!opt.plots.empty()) {
#ifdef TRELOX_HAVE_PLOTS
        files += "; in " + opt.plots +
                 ": stations.geojson, sheet.pdf and the streams' charts "
                 "(.svg, .png)";
#else
        files += "; in " + opt.plots + ": stations.geojson";
#endif
    }
    std::fprintf(stderr, "trelox-sky: wrote %s\n", files.c_str());
}

// The pictures' directory: made when missing (one level); *made tells
// whether this run made it (and so removes it again when the run fails).
bool make_plot_dir(const std::string &dir, bool *made) {
    *made = false;
    // Creating first and asking afterwards leaves no gap in which another process could make the
    // directory between a test and the mkdir. The mode 0777 is narrowed by the process's umask.
    if (::mkdir(dir.c_str(), 0777) == 0) {
        *made = true;
        return true;
    }
    struct stat st;
    // errno is read before stat can change it, which the left-to-right order of && ensures. Only
    // an existing directory, or a link to one, is accepted; a missing parent or a plain file of
    // that name gives false, with *made still false.
    return errno == EEXIST && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Charts in the pictures' directory that this run did not write: files named
// as charts are ("YYYY-MM-DD-<stream>.svg") and not among its own.
void warn_foreign_charts(const std::string &dir, const std::vector<std::string> &written) {
    // A set, because each directory entry is looked up in it.
    std::set<std::string> own(written.begin(), written.end());
    // Keeps each date once and in order: charts of three streams on one night add 3 to count but
    // one date here. Dates written year first sort by time.
    std::set<std::string> dates;
    int count = 0;
    DIR *folder = ::opendir(dir.c_str());
    // The run's files are already in place by now, so a directory that cannot be listed costs only
    // the warning.
    if (folder == nullptr) {
        return;
    }
    // Entries are matched with the written paths as text, so dir must be spelt just as it is in
    // those paths.
    const std::string base = dir + "/";
    while (const dirent *entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        // The date and its dash take 11 characters and ".svg" takes 4, so more than 15 leaves at
        // least one for the stream. The size test comes first and keeps the indexes below in
        // range. The cast is needed because isdigit is undefined for negative char values.
        const bool dated = name.size() > 15 && name[4] == '-' && name[7] == '-' &&
                           name[10] == '-' && std::isdigit(static_cast<unsigned char>(name[0]));
        // Only the .svg is looked at, so a chart that also has a .png counts once.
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
        // The test uses the value before the increment: with seven dates, five are listed, and the
        // sixth pass finds shown at 5, adds ", ..." and ends the loop. The count in the message
        // still covers all the charts found.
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

// One report file while it is being written. The open file is handed buffer's storage, so buffer
// must not be resized and must outlive the file; run_sky therefore keeps these objects to its end.
struct OutputFile {
    std::string path; // its final name
    // Owned by the code that opened it, which must close it on each way out.
    FILE *file;
    std::vector<char> buffer;
};

// Opens an output under its temporary name (pending_path).
bool open_output(const std::string &path, PendingFiles *pending, OutputFile *out) {
    // Stored before the attempt to open, so that the caller can name the file in its message when
    // this fails.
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
    // An empty value needs its own test: strtoll would read it as 0 with nothing left over, and
    // the sheet would be dated 1970-01-01.
    if (epoch == nullptr || *epoch == '\0') {
        return "";
    }
    char *end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an earlier error would
    // otherwise look like an overflow.
    errno = 0;
    const long long seconds = std::strtoll(epoch, &end, 10);
    // Anything left after the digits refuses the whole value, so "86400x" gives "", while "86400"
    // gives 1970-01-02T00:00:00Z.
    if (*end != '\0' || errno != 0 || seconds < 0) {
        return "";
    }
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc = {};
    // Fails when the year does not fit the tm structure, as an enormous number of seconds can
    // cause; that too means no date.
    if (gmtime_r(&t, &utc) == nullptr) {
        return "";
    }
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// The progress lines' state: the campaign and its time zone.
struct Progress {
    const Campaign *campaign;
    LocalZone zone; // looked up once (null: UT)
};

// One line per night on standard error, for a long run watched on a terminal;
// with a time zone it gives the night's dark window in local time.
bool progress_night(void *context, const NightSummary *night, const NightStep *steps,
                    int step_count, int night_index) {
    const Progress *progress = static_cast<const Progress *>(context);
    // Without a zone there is no local time to show, so the line ends after the night's number.
    if (progress->zone.zone == nullptr) {
        // night_index counts from 0: index 0 in a campaign of 7 nights prints "(1 of 7)".
        std::fprintf(stderr, "trelox-sky: night %04d-%02d-%02d (%d of %d)\n", night->year,
                     night->month, night->day, night_index + 1, progress->campaign->night_count);
        return true;
    }
    NightClock clock;
    // A night without steps has no steps[0] to read, so the night's start stands in for the first
    // step's time.
    make_night_clock(&progress->zone, night->start, night->end,
                     step_count > 0 ? steps[0].sky.mjd_utc : night->start, &clock);
    // This text stays when the night has no dark window; otherwise the span in local time replaces
    // it.
    char dark[64] = "no dark window";
    if (night->has_dark) {
        char span[48];
        local_span_text(&clock, night->dark.start, night->dark.end, " to ", span,
                        static_cast<int>(sizeof span));
        std::snprintf(dark, sizeof dark, "dark %s", span);
    }
    std::fprintf(stderr, "trelox-sky: night %04d-%02d-%02d (%d of %d), %s\n", night->year,
                 night->month, night->day, night_index + 1, progress->campaign->night_count, dark);
    // Both paths return true, so a progress line never reports a failure.
    return true;
}

// The reader keeps only a pointer to progress, which must therefore outlive the run of the nights.
NightReader progress_reader(Progress *progress) {
    // The campaign's zone is known or "" (checked before the run): no failure here.
    (void)find_time_zone(progress->campaign->time_zone, &progress->zone);
    NightReader reader = {};
    reader.context = progress;
    reader.night = progress_night;
    return reader;
}

#endif

// --write-campaign: the classic setup file (with --heights and the options
// given) as a campaign file, written under a temporary name and put in
// place when complete.
int write_campaign(const SkyOptions &opt, const GivenOptions *given) {
    // Refuses what cannot be converted before anything is loaded or created.
    if (is_campaign_file_name(opt.setup.c_str())) {
        return command_line_mistake("--write-campaign converts a classic setup file; " + opt.setup +
                                    " is a campaign file already");
    }
    // The two names already differ here, as one is a campaign file name and the other is not, but
    // a link could still make them the same file, which the commit would then replace.
    if (same_file(opt.setup, opt.write_campaign)) {
        return command_line_mistake("--write-campaign: " + opt.write_campaign +
                                    " is the setup file itself; give another name");
    }
    LoadedCampaign loaded;
    if (const int status = load_campaign(opt.setup.c_str(), opt.count.heights.data(),
                                         static_cast<int>(opt.count.heights.size()), given,
                                         "trelox-sky", stderr, &loaded)) {
        return status;
    }
    // The whole text is built in memory before any file is opened, so a setup file that fails to
    // load leaves nothing to remove.
    const std::string text =
        campaign_file_text(&loaded.classic, &loaded.as_read, opt.count.heights.data(),
                           static_cast<int>(opt.count.heights.size()), given, opt.setup.c_str(),
                           opt.time_zone.c_str());
    PendingFiles pending;
    FILE *file = std::fopen(pending_path(&pending, opt.write_campaign).c_str(), "wb");
    if (file == nullptr) {
        discard_pending(&pending);
        return input_error(opt.write_campaign, 0, "cannot be created");
    }
    std::fwrite(text.data(), 1, text.size(), file);
    // The result of closing decides whether the file is kept, since buffered text may reach the
    // disk only then. Only after that may the file take its final name.
    if (!close_written_file(file)) {
        discard_pending(&pending);
        return input_error(opt.write_campaign, 0, "could not be written in full (disk full?)");
    }
    if (!commit_pending(&pending)) {
        return input_error(opt.write_campaign, 0, "could not be put in place (renamed)");
    }
    if (isatty(STDERR_FILENO) == 1) {
        std::fprintf(stderr, "trelox-sky: wrote %s\n", opt.write_campaign.c_str());
    }
    return 0;
}

} // namespace

// Runs the program from its arguments to its exit status. Up to the making of the picture
// directory a return needs no tidying; after the report files start to open, failures before the
// commit go through fail().
int run_sky(int argc, char **argv) {
    SkyOptions opt;
    CLI::App app{"trelox-sky: a multi-station meteor campaign planned against the real sky",
                 "trelox-sky"};
    CommandLine cl = {};
    define_options(&app, opt, &cl);
    const int parsed =
        parse_command_line(PROGRAM, argc, argv, &app, [&] { return check_flags(app, cl); });
    // A value of 0 or more is the status to end with; a negative one means that parsing is done
    // and the run goes on.
    if (parsed >= 0) {
        return parsed;
    }
    if (const int status = check_command_line(app, cl, &opt)) {
        return status;
    }
#if !defined(TRELOX_HAVE_PLOTS) && !defined(TRELOX_HAVE_MAPS)
    if (!opt.plots.empty()) {
        std::fprintf(stderr, "trelox-sky: --plots: this build has no pictures (it was built "
                             "without cairo and nlohmann-json)\n");
        return 2;
    }
#endif

    const GivenOptions given = given_options(opt.count, opt.min_radiant);
    // Leaves before load_run_input, so a conversion does not go through the loading of a planning
    // run.
    if (!opt.write_campaign.empty()) {
        return write_campaign(opt, &given);
    }
    RunInput input;
    if (const int status = load_run_input(PROGRAM, opt.setup, opt.count, &given, &input)) {
        return status;
    }
    // A reference, so the time zone set below reaches the campaign that the reports and readers
    // use. input must stay alive to the end, as they hold pointers into it.
    LoadedCampaign &loaded = input.loaded;
    // --time-zone, known (checked with the command line), over the campaign file's own.
    if (!opt.time_zone.empty()) {
        std::snprintf(loaded.campaign.time_zone, sizeof loaded.campaign.time_zone, "%s",
                      opt.time_zone.c_str());
    }
    const Campaign &campaign = loaded.campaign;
    const RunSetup &rs = loaded.classic;
    const std::vector<SkyStream> &streams = input.streams;

    // The classic program's flat-model pointing, shown beside the rigorous one.
    double classic_az[MAX_STATIONS];
    double classic_el[MAX_STATIONS];
    // Only the first station_count entries are filled, and that count must not exceed
    // MAX_STATIONS. The helper gives floats in radians, turned here into degrees: 1.5708 times
    // 57.29578 is about 90.
    for (int i = 0; i < rs.station_count; ++i) {
        float az = 0.0F;
        float el = 0.0F;
        station_az_el(rs.aim_lat, rs.aim_lon, rs.aim_height, rs.station_lat[i], rs.station_lon[i],
                      &az, &el);
        classic_az[i] = az * ERFA_DR2D;
        classic_el[i] = el * ERFA_DR2D;
    }

    // A run that would fill a disk is told so before it writes, and goes on.
    (void)warn_large_output(
        output_bytes_estimate(&campaign, streams.data(), static_cast<int>(streams.size())),
        &campaign, PROGRAM, stderr);

    // Every file of the run is written under a temporary name and put in
    // place only when all are complete: a failed run leaves none of them.
    PendingFiles pending;
    bool made_plots = false;
    // The order matters: rmdir removes only an empty directory, so the pending files must go
    // first. Callers close their open report files before they call this.
    const auto fail = [&](const std::string &file, const char *what) {
        discard_pending(&pending);
        if (made_plots) {
            ::rmdir(opt.plots.c_str());
        }
        return input_error(file, 0, what);
    };
    // Returns without fail() because nothing is pending yet and no directory was made.
    if (!opt.plots.empty() && !make_plot_dir(opt.plots, &made_plots)) {
        return input_error(opt.plots, 0, "cannot be created as a directory");
    }

    OutputFile text;
    OutputFile csv;
    OutputFile stations_csv;
    if (!open_output(opt.prefix + ".txt", &pending, &text)) {
        return fail(text.path, "cannot be created");
    }
    // On a failure the files opened are closed unchecked: fail() removes them.
    if (!open_output(opt.prefix + ".csv", &pending, &csv)) {
        std::fclose(text.file);
        return fail(csv.path, "cannot be created");
    }
    if (!open_output(opt.prefix + "-stations.csv", &pending, &stations_csv)) {
        std::fclose(text.file);
        std::fclose(csv.file);
        return fail(stations_csv.path, "cannot be created");
    }

    // Worked out once, for the campaign's first date, and shared by the text report, the stations
    // CSV, the map and the sheet, so that they agree.
    StationSummary summary[MAX_STATIONS];
    station_summaries(&campaign, classic_az, classic_el, campaign.first_mjd, summary);
    bool assumed = false;
    // One stream with an assumed profile is enough to set the flag for the whole run.
    for (const SkyStream &s : streams) {
        assumed = assumed || s.assumed_profile;
    }
    // Holds bare pointers into opt, input and streams, so those must not change while info is in
    // use.
    const SkyRunInfo info = {opt.setup.c_str(), input.catalogue_path.c_str(),
                             assumed,           loaded.campaign_file,
                             streams.data(),    static_cast<int>(streams.size())};
    // The headers and station tables are written before run_nights, so they stand ahead of the
    // nights in each file.
    write_text_header(text.file, &campaign, &info);
    write_text_stations(text.file, &campaign, summary);
    write_stations_csv(stations_csv.file, &campaign, summary);
    write_csv_header(csv.file, &campaign);

    // The readers of the nights: the text, the CSV, then the pictures.
    TextReport text_report = {};
    text_report.file = text.file;
    text_report.campaign = &campaign;
    CsvReport csv_report = {};
    csv_report.file = csv.file;
    csv_report.campaign = &campaign;
    // The readers refer to text_report and csv_report, which is why both are locals of the whole
    // function and not of an inner block.
    std::vector<NightReader> readers = {text_report_reader(&text_report),
                                        csv_report_reader(&csv_report)};
    // Empty means that no picture has failed. Otherwise it holds the path to name in the message.
    std::string plot_failed;
    std::string plot_why; // what plot_failed's message says of it
#if defined(TRELOX_HAVE_PLOTS) || defined(TRELOX_HAVE_MAPS)
    if (!opt.plots.empty()) {
        std::string map_path;
        Coastlines coast;
#ifdef TRELOX_HAVE_PLOTS
        load_map_coastlines(PROGRAM, input.catalogue_path, &coast);
#endif
        // Built without pictures (the web page's engine) the map carries no
        // coasts: the page draws its own.
        if (!write_campaign_map(opt.plots.c_str(), &campaign, summary, &coast, &pending,
                                &map_path)) {
            plot_failed = map_path;
            plot_why = PLOT_FILE_FAILED;
        }
    }
#endif
#ifdef TRELOX_HAVE_PLOTS
    // Declared outside the if below because the readers keep pointers to these objects until
    // run_nights returns.
    ChartReader charts;
    SheetReader sheet;
    Progress progress = {&campaign, {nullptr}};
    const int stream_count = static_cast<int>(streams.size());
    if (!opt.plots.empty()) {
        begin_charts(opt.plots.c_str(), opt.all_nights, &campaign, streams.data(), stream_count,
                     &pending, &charts);
        const std::string title = "trelox-sky campaign: " + text_made_safe(opt.setup);
        const std::string created = source_date();
        begin_sheet(opt.plots.c_str(), title.c_str(), created.c_str(), &campaign, summary,
                    streams.data(), stream_count, &pending, &sheet);
        readers.push_back(chart_reader(&charts));
        readers.push_back(sheet_reader(&sheet));
        // Progress lines appear only in a run with pictures whose standard error is a terminal, so
        // redirected output stays free of them.
        if (isatty(STDERR_FILENO) == 1) {
            readers.push_back(progress_reader(&progress));
        }
    }
#endif
    bool ran = true;
    // If the map has already failed, the nights are not computed, because the run will be undone
    // anyway.
    if (plot_failed.empty()) {
        // Allocated once, at the full MAX_NIGHT_STEPS, as the working space for run_nights.
        std::vector<NightStep> steps(MAX_NIGHT_STEPS);
        ran = run_nights(&campaign, streams.data(), static_cast<int>(streams.size()),
                         readers.data(), static_cast<int>(readers.size()), steps.data());
    }

    // All three are closed before any result is looked at, so that no return below leaves one open
    // and so that the files are complete before the commit.
    const bool text_ok = close_written_file(text.file);
    const bool csv_ok = close_written_file(csv.file);
    const bool stations_ok = close_written_file(stations_csv.file);
#ifdef TRELOX_HAVE_PLOTS
    // A failure of the map is kept, as the condition shows. Otherwise a failed chart is named
    // ahead of a failed sheet, and plot_failed stays empty if both went well.
    if (!opt.plots.empty() && plot_failed.empty()) {
        plot_failed = !charts.failed.empty() ? charts.failed : sheet.failed;
        plot_why = !charts.failed.empty() ? charts.failure.what : sheet.failure.what;
    }
#endif
    // Picture failures are reported first, because a failed picture may be what stopped the run,
    // and naming the text report would then mislead.
    if (!plot_failed.empty()) {
        return fail(plot_failed, plot_why.c_str());
    }
    if (!text_ok || !csv_ok || !stations_ok) {
        // Names the first that failed, in the order text, CSV, stations CSV.
        const std::string &failed = !text_ok ? text.path : (!csv_ok ? csv.path : stations_csv.path);
        return fail(failed, "could not be written in full (disk full?)");
    }
    // A reader that stopped the run without a file of its own to blame: the
    // text report, whose nights in its scratch file could not be written or
    // copied after the summary.
    if (!ran) {
        return fail(text.path, "could not be written in full (disk full?)");
    }
    // Copied before the commit, so the comparison below does not depend on what committing does to
    // the list.
    const std::vector<std::string> written = pending.final_paths;
    if (!commit_pending(&pending)) {
        return input_error(opt.prefix, 0, "could not be put in place (renamed)");
    }
    // Comes after the commit, so that this run's own charts are in the directory under their final
    // names. It only warns; the status stays 0.
    if (!opt.plots.empty()) {
        warn_foreign_charts(folder_name(opt.plots), written);
    }
    if (isatty(STDERR_FILENO) == 1) {
        tell_files_written(opt);
    }
    return 0;
}
