#ifndef TRELOX_APP_SKY_OPTIONS_H
#define TRELOX_APP_SKY_OPTIONS_H

// The command line that the sky programs share (trelox-sky, trelox-aim): the
// options that change what a run counts, with their names, defaults, help
// texts and range checks defined once, and the parser's words read alike.
// Every message begins with the program's name; a command-line mistake
// returns status 2, an input that cannot be used status 1.

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <vector>

#include <CLI/CLI.hpp>

#include "campaign/campaign_load.h"
#include "campaign/setup_checks.h"
#include "sky/streams.h"

// Help without the parser's notation: each value by the name it is given,
// no types, defaults, "REQUIRED" or "Needs:" (each description says its
// default), and the setup file in the usage line without brackets.
class PlainHelp : public CLI::Formatter {
  public:
    std::string make_option_opts(const CLI::Option *opt) const override {
        return opt->get_option_text().empty() ? std::string() : " " + opt->get_option_text();
    }
    std::string make_option_usage(const CLI::Option *opt) const override {
        return opt->get_name(true, false);
    }
};

// What to give, per option that takes a value, for the messages.
constexpr const char *GIVE_CATALOGUE = "the name of a stream catalogue file";
constexpr const char *GIVE_OUTPUT = "a prefix for the names of the files written";
constexpr const char *GIVE_HEIGHTS = HEIGHTS_GIVE;
constexpr const char *GIVE_STEP =
    "minutes that divide 60: 1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30 or 60";
constexpr const char *GIVE_NIGHT =
    "the date of the night's evening as YYYY-MM-DD (2026-08-12), or tonight";

// --night's word for the night under way or the next to come (tonight,
// sky/nights.h).
constexpr const char *TONIGHT = "tonight";

// The environment variable that stands for the clock in tests: the instant
// "now" of --night tonight, as YYYY-MM-DDTHH:MM:SSZ (UTC). Unset, the
// system's clock.
constexpr const char *NOW_VARIABLE = "TRELOX_NOW";

// The options that change what a run counts, with their defaults.
struct CountOptions {
    std::string catalogue;             // "" for the catalogue looked for (find_catalogue)
    std::vector<double> heights;       // the stations' heights, km; empty for 0
    int step = 60;                     // minutes between rows
    double sun = -18.0;                // dark while the Sun's centre is below this, deg
    bool refraction = true;            // refracted altitudes
    double fov;                        // each camera's full field of view, deg
    double star_lm;                    // each camera's stellar limiting magnitude, dark sky
    double frame_rate;                 // each camera's frames per second, Hz
    int pixels;                        // each camera's pixels across its field
    double extinction;                 // mag per airmass
    double min_angle;                  // least convergence angle that counts, deg
    double efficiency;                 // detection efficiency of two cameras
    double sporadic_hr;                // sporadic hourly rate at the apex's horizon
    bool given[RUN_OPTION_COUNT] = {}; // which of them the command line gave (RunOption)
    // --night: one night planned instead of the file's period.
    bool one_night = false;                             // --night given
    bool tonight = false;                               // --night tonight
    int night_year = 0, night_month = 0, night_day = 0; // --night DATE: the evening's date
};

// Those options as the parser found them.
struct CountCommandLine {
    CLI::Option *catalogue;
    CLI::Option *heights;
    CLI::Option *step;
    CLI::Option *sun;
    CLI::Option *night;
    CLI::Option *refraction;
    CLI::Option *no_refraction;
    CLI::Option *fov;
    CLI::Option *star_lm;
    CLI::Option *frame_rate;
    CLI::Option *pixels;
    CLI::Option *extinction;
    CLI::Option *min_angle;
    CLI::Option *efficiency;
    CLI::Option *sporadic_hr;
};

// The defaults of the count options (those of the expected-meteor model).
CountOptions default_count_options();

// Prints "PROGRAM: MESSAGE" on standard error.
//
// Returned (function value): 2, the status of a command-line mistake
[[nodiscard]] int command_line_mistake(const char *program, const std::string &message);

// Prints "PROGRAM: FILE: line N: WHAT" (without the line when 0).
//
// Returned (function value): 1, the status of an input that cannot be used
[[nodiscard]] int input_error(const char *program, const std::string &file, int line,
                              const char *what);

// A number as the help and the messages show it (-18, 0.5, 1000).
std::string number_text(double value);

// What to give for an altitude option (--sun, --min-radiant).
std::string give_altitude();

// Reads a whole word as a decimal number: digits with an optional sign
// (a + too), point and exponent; no blanks, no hexadecimal, nothing
// infinite or not a number, nothing beyond the type's range.
template <typename T>
[[nodiscard]] bool read_number(const std::string &word, T *value) {
    const char *begin = word.c_str();
    const char *end = begin + word.size();
    if (end - begin > 1 && *begin == '+' &&
        (std::isdigit(static_cast<unsigned char>(begin[1])) != 0 || begin[1] == '.')) {
        ++begin;
    }
    const std::from_chars_result read = std::from_chars(begin, end, *value);
    return read.ec == std::errc() && read.ptr == end && std::isfinite(static_cast<double>(*value));
}

// An option that takes one value. The parser keeps every use of it, also
// one without a value (an empty word), for the checks.
CLI::Option *value_option(CLI::App *app, const char *names, const char *value,
                          const std::string &description);

// The value of an option given once: "" when not given; a mistake (its
// status, after the message) when given more than once or without a value.
[[nodiscard]] int option_value(const char *program, const CLI::Option *opt, const std::string &give,
                               std::string *value);

// A flag given with a value (--no-refraction=1): the flags take none.
[[nodiscard]] int check_flag(const char *program, const CLI::Option *flag);

// An option that takes a value written with = and nothing after it
// ("--plots= DIR", "-o= NAME", a blank after the =): the parser would take
// the next word for its value, or the = itself.
//
// Given:
//   program     name that begins the message
//   app         the parser with the program's options
//   argc, argv  the command line; words after "--" are not options
// Returned (function value):
//   0, or the status of a command-line mistake after its message
//   "--plots= has no value: write --plots=DIR or --plots DIR" ("-o= has no
//   value: write -o PREFIX")
[[nodiscard]] int check_empty_values(const char *program, const CLI::App &app, int argc,
                                     char **argv);

// An option of a run read into value when given, in the range of its
// RunOption (option_in_range, the campaign file's too); *given set then.
[[nodiscard]] int read_ranged(const char *program, const CLI::Option *opt, RunOption option,
                              double *value, bool *given);

// The meteor limiting magnitude of earlier versions, no option now: refused
// in the words of lm_refusal (campaign/campaign_file.h), never taken for
// --star-lm.
constexpr const char *LM_OPTION = "--lm";

// The words the parser took for no option: an unknown option is a mistake
// (named first, with the known one it most likely means; LM_OPTION with
// what replaced it); the others are more setup files, appended to files.
[[nodiscard]] int check_other_words(const char *program, const CLI::App &app,
                                    std::vector<std::string> *files);

// Defines each count option, in the help's order for the part given:
// -c (define_catalogue_option); --heights, --step, --sun, --night
// (define_sky_options); --refraction, --no-refraction
// (define_refraction_options); --fov (its use told by fov_use),
// --star-lm, --frame-rate, --pixels, --extinction, --min-angle,
// --efficiency, --sporadic-hr (define_model_options).
void define_catalogue_option(CLI::App *app, CountCommandLine *cl);
void define_sky_options(CLI::App *app, const CountOptions &defaults, CountCommandLine *cl);
void define_refraction_options(CLI::App *app, const CountOptions &defaults, CountCommandLine *cl);
void define_model_options(CLI::App *app, const CountOptions &defaults, const char *fov_use,
                          CountCommandLine *cl);

// Reads and checks the count options, in the order the parts are named:
// -c (read_catalogue_option), --heights, --step and --night
// (read_sky_options),
// --sun (read_altitude), refraction (read_refraction_options), --fov,
// --star-lm, --frame-rate, --pixels, --extinction, --min-angle,
// --efficiency and --sporadic-hr (read_model_options). Each returns 0, or
// the status of a mistake after its message.
[[nodiscard]] int read_catalogue_option(const char *program, const CountCommandLine &cl,
                                        CountOptions *opt);
[[nodiscard]] int read_sky_options(const char *program, const CountCommandLine &cl,
                                   CountOptions *opt);
[[nodiscard]] int read_refraction_options(const char *program, const CountCommandLine &cl,
                                          CountOptions *opt);
[[nodiscard]] int read_model_options(const char *program, const CountCommandLine &cl,
                                     CountOptions *opt);

// --heights given for another number of stations than the setup file's:
// the message, and status 2.
[[nodiscard]] int heights_count_mistake(const char *program, size_t given, int station_count,
                                        const std::string &setup);

// Where the catalogue is looked for when -c does not name one: here, the
// shower catalogue first, then the classic one; then the shipped one
// (shipped_data_file: beside the program, else the installed one).
constexpr const char *CATALOGUE_HERE = "showers.tsv";
constexpr const char *CLASSIC_CATALOGUE_HERE = "trelox.dat";
constexpr const char *SHIPPED_CATALOGUE = "showers.tsv";
constexpr const char *INSTALLED_CATALOGUE = TRELOX_DATA_DIR "/showers.tsv";

// The catalogue to use: -c, else ./showers.tsv, else ./trelox.dat, else the
// shipped showers.tsv beside the program, else the installed one; "" when
// none of them can be read.
std::string find_catalogue(const std::string &given);

// No catalogue found: the message, and status 1.
[[nodiscard]] int no_catalogue(const char *program);

// The run-wide options of a campaign as the command line left them.
//
// Given:
//   count        the count options as read
//   min_radiant  the low-radiant limit (--min-radiant), deg
// Returned (function value):
//   each option's value (as given, else its default) and which were given
GivenOptions given_options(const CountOptions &count, double min_radiant);

// The instant of the run: NOW_VARIABLE when set, else the system's clock.
//
// Given:
//   program  name that begins the message
// Returned:
//   now_mjd  the instant, UTC MJD
//   (function value) 0, or 2 after the message when NOW_VARIABLE is set
//            to no time as YYYY-MM-DDTHH:MM:SSZ
[[nodiscard]] int run_instant(const char *program, double *now_mjd);

// --night: the campaign's nights made the one night asked for.
//
// Given:
//   program   name that begins each message
//   count     the night asked for (one_night, tonight, the date)
// Given and returned:
//   campaign  its first_mjd and night_count: the night of the date (as
//             campaign_nights counts a period whose end is its start), or
//             tonight's (tonight, at run_instant)
// Returned:
//   err       the warning of a year outside the years ERFA's models hold
//   (function value) 0, or the status after the message (run_instant's; 1
//             when ERFA refuses the instant)
[[nodiscard]] int plan_one_night(const char *program, const CountOptions &count, Campaign *campaign,
                                 FILE *err);

// What a sky run reads: the campaign and the stream catalogue.
struct RunInput {
    LoadedCampaign loaded;          // the campaign, checked and warned of (load_campaign)
    std::string catalogue_path;     // the catalogue read (find_catalogue)
    std::vector<SkyStream> streams; // its streams
};

// Reads a run's campaign, then its catalogue: the first step of every sky
// program.
//
// Given:
//   program  name that begins each message
//   setup    the campaign file or classic setup file
//   count    the count options (the stations' heights, -c)
//   given    the run-wide options (given_options)
// Returned:
//   input    the campaign (its one night with --night, plan_one_night)
//            and the streams: the catalogue's, then the
//            sporadic background (sporadic_stream) when its rate is above 0
//   (function value) 0, or the status after the message (load_campaign's;
//            1 for a catalogue that is missing or cannot be used)
[[nodiscard]] int load_run_input(const char *program, const std::string &setup,
                                 const CountOptions &count, const GivenOptions *given,
                                 RunInput *input);

// Whether two names are one file: the same name, or the same file reached
// by two names.
bool same_file(const std::string &a, const std::string &b);

// Parses the command line with a program's own checks of its flags.
//
// Given:
//   program      name that begins each message ("trelox-sky")
//   argc, argv   the command line
//   check_flags  the program's check of its flags (none given a value):
//                0, or the status after its message
// Given and returned:
//   app          the parser with the program's options
// Returned (function value):
//   -1 when the run goes on; else the status to end with: 0 after --help
//   or --version, 2 after a mistake's message
template <typename CheckFlags>
[[nodiscard]] int parse_command_line(const char *program, int argc, char **argv, CLI::App *app,
                                     CheckFlags check_flags) {
    if (const int status = check_empty_values(program, *app, argc, argv)) {
        return status;
    }
    try {
        app->parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        // --help and --version end the parse (and a value given to one of
        // them may end it as a parse error).
        if (const int status = check_flags()) {
            return status;
        }
        if (e.get_exit_code() == 0) {
            app->exit(e);
            return 0;
        }
        return command_line_mistake(program, std::string(e.what()) + "; " + program +
                                                 " --help lists the options");
    }
    return -1;
}

#endif
