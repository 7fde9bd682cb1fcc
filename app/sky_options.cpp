/*
 * Turns command-line options into a CountOptions record, and that record into the stations, nights
 * and streams of a run. The define functions register options with the parser and keep their
 * pointers in CountCommandLine; after the parse, the read functions check the values and store
 * them over the defaults. load_run_input then builds the campaign, its nights and the stream list
 * from the stored options. Functions returning an int give 0 to go on and a nonzero status to
 * stop, which their callers return at once, so the first mistake is the one reported.
 */
#include "app/sky_options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <erfa.h>

#include <sys/stat.h>

#include "campaign/campaign_build.h"
#include "campaign/setup_checks.h"
#include "core/data_files.h"
#include "core/nearest_name.h"
#include "core/text_file.h"
#include "sky/nights.h"
#include "sky/shower_catalogue.h"

namespace {

// The known option an unknown one most likely means, "" when none is near
// (nearest_name: --min for --min-radiant, --stpe for --step, -step too).
std::string nearest_option(const std::string &unknown, const CLI::App &app) {
    // A word of dashes alone ("---") has no name to be near.
    const size_t start = unknown.find_first_not_of('-');
    if (start == std::string::npos) {
        return "";
    }
    // Holds long and short names together, dashes included, because the chosen entry is shown to
    // the user as it stands here.
    std::vector<std::string> names;
    for (const CLI::Option *opt : app.get_options()) {
        for (const std::string &name : opt->get_lnames()) {
            names.push_back("--" + name);
        }
        for (const std::string &name : opt->get_snames()) {
            names.push_back("-" + name);
        }
    }
    // The same names without dashes, in the same order, so an index found in this list also picks
    // the full name from the other. Comparing without dashes lets -step match --step exactly.
    std::vector<std::string> bodies;
    for (const std::string &name : names) {
        bodies.push_back(name.substr(name.find_first_not_of('-')));
    }
    const int nearest = nearest_name(unknown.substr(start), bodies);
    return nearest < 0 ? "" : names[static_cast<size_t>(nearest)];
}

// --heights: a number from MIN_HEIGHT_KM to MAX_HEIGHT_KM between each two commas.
int read_heights(const char *program, const std::string &list, std::vector<double> *heights) {
    // Walks the list comma by comma, counting items from 1 for the message. For "0.1,,2" the
    // second word is empty and item 2 is named; a trailing comma likewise leaves an empty last
    // item.
    size_t begin = 0;
    for (int item = 1;; ++item) {
        const size_t comma = list.find(',', begin);
        const std::string word =
            list.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin);
        if (word.empty()) {
            return command_line_mistake(program, "--heights: item " + std::to_string(item) +
                                                     " of " + list + " is empty; give " +
                                                     GIVE_HEIGHTS);
        }
        double km = 0.0;
        if (!read_number(word, &km) || km < MIN_HEIGHT_KM || km > MAX_HEIGHT_KM) {
            return command_line_mistake(
                program, "--heights: " + word + " is not a station height; give km from " +
                             number_text(MIN_HEIGHT_KM) + " to " + number_text(MAX_HEIGHT_KM));
        }
        // Heights are appended as they are read, so those before a bad item stay in the vector
        // when the function fails; the caller stops then and does not use them.
        heights->push_back(km);
        // No further comma means the word just stored was the last one.
        if (comma == std::string::npos) {
            return 0;
        }
        begin = comma + 1;
    }
}

// Reads a whole word of digits.
bool read_digits(const std::string &word, size_t at, size_t count, int *value) {
    // Checks that the field lies inside the word before any character is indexed. The word may go
    // on after the field: a date is read as three fields of one string.
    if (word.size() < at + count) {
        return false;
    }
    *value = 0;
    // Builds the number digit by digit: "03" gives 0, then 0 * 10 + 3 = 3. Signs and spaces are
    // refused, which strtol would accept. On a refusal *value may hold the digits read so far.
    for (size_t k = at; k < at + count; ++k) {
        if (std::isdigit(static_cast<unsigned char>(word[k])) == 0) {
            return false;
        }
        *value = *value * 10 + (word[k] - '0');
    }
    return true;
}

// --night: tonight, or a day of the calendar as YYYY-MM-DD.
int read_night(const char *program, const std::string &word, CountOptions *opt) {
    // Set for both forms of the value; load_run_input tests it to decide whether the setup file's
    // period is replaced.
    opt->one_night = true;
    if (word == TONIGHT) {
        opt->tonight = true;
        return 0;
    }
    // The length is tested first, and && stops at the first failure, so the separators are indexed
    // only in a word of exactly ten characters. One-digit months such as 2024-3-09 are refused by
    // this.
    const bool read = word.size() == 10 && word[4] == '-' && word[7] == '-' &&
                      read_digits(word, 0, 4, &opt->night_year) &&
                      read_digits(word, 5, 2, &opt->night_month) &&
                      read_digits(word, 8, 2, &opt->night_day);
    if (!read) {
        return command_line_mistake(program,
                                    "--night: " + word + " is not a date; give " + GIVE_NIGHT);
    }
    InputProblem problem = {};
    // The test above settles only the shape. A well-formed word such as 2023-02-30 gets this far
    // and is refused here, with the reason from the check added to the message.
    if (!check_calendar_date(opt->night_year, opt->night_month, opt->night_day, "its", &problem)) {
        return command_line_mistake(program, "--night: " + word +
                                                 " is not a day of the calendar (" + problem.what +
                                                 "); give " + GIVE_NIGHT);
    }
    return 0;
}

// Days from MJD 0 to the Unix epoch, 1970-01-01 0h UTC.
constexpr double UNIX_EPOCH_MJD = 40587.0;
// Unix time counts every day as this many seconds, leap seconds left out, so a plain division
// turns it into days.
constexpr double SECONDS_PER_DAY = 86400.0;

} // namespace

// The starting values that the read functions overwrite and the define functions quote in the
// help. Fields not assigned here, such as step, sun and refraction, have to get their defaults
// from CountOptions itself.
CountOptions default_count_options() {
    CountOptions opt;
    opt.fov = DEFAULT_FOV_DEG;
    opt.star_lm = DEFAULT_STAR_LM;
    opt.frame_rate = DEFAULT_FRAME_RATE_HZ;
    opt.pixels = DEFAULT_PIXELS;
    opt.extinction = DEFAULT_EXTINCTION;
    opt.min_angle = DEFAULT_MIN_ANGLE_DEG;
    opt.efficiency = DEFAULT_EFFICIENCY;
    opt.sporadic_hr = DEFAULT_SPORADIC_HR;
    return opt;
}

// Returns the status as well as printing, so a caller can report and leave in one return
// statement. The value 2 sets a mistake in what was typed apart from the 1 of input_error.
int command_line_mistake(const char *program, const std::string &message) {
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
    return 2;
}

// Line numbers count from 1; a line of 0 means that the problem belongs to no single line, and the
// number is left out of the message.
int input_error(const char *program, const std::string &file, int line, const char *what) {
    if (line > 0) {
        std::fprintf(stderr, "%s: %s: line %d: %s\n", program, file.c_str(), line, what);
    } else {
        std::fprintf(stderr, "%s: %s: %s\n", program, file.c_str(), what);
    }
    return 1;
}

// %g drops trailing zeros and keeps six significant digits, so 25.0 reads "25" and 0.85 stays
// "0.85". Its longest result fits easily in the 32 bytes.
std::string number_text(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string give_altitude() {
    return "degrees from " + number_text(MIN_ALTITUDE_DEG) + " to " + number_text(MAX_ALTITUDE_DEG);
}

// Registers an option so that this code, not the parser, words the mistakes. expected(0, 1) lets
// an option without a value through, to be refused by option_value, and TakeAll keeps repeated
// values so that they can be counted there. The option text is shown in the help and also marks
// the option as one that takes a value, which check_empty_values relies on.
CLI::Option *value_option(CLI::App *app, const char *names, const char *value,
                          const std::string &description) {
    return app->add_option(names)
        ->description(description)
        ->option_text(value)
        ->expected(0, 1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

// On status 0 an empty *value means that the option was not given, since an empty value that was
// given is refused below. Callers depend on this to leave their defaults alone.
int option_value(const char *program, const CLI::Option *opt, const std::string &give,
                 std::string *value) {
    // Cleared before anything else, because callers pass the same string for several options and
    // an absent one must not show the value of the one before.
    value->clear();
    if (opt->count() == 0) {
        return 0;
    }
    if (opt->count() > 1) {
        return command_line_mistake(program, opt->get_name() + " is given " +
                                                 std::to_string(opt->count()) +
                                                 " times; give it once");
    }
    *value = opt->results()[0];
    if (value->empty()) {
        return command_line_mistake(program, opt->get_name() + " needs a value; give " + give);
    }
    return 0;
}

// Looks at the raw words of the command line for an option that ends in "=" with nothing after it,
// such as --step= or -c=, and answers with the spelling to use.
int check_empty_values(const char *program, const CLI::App &app, int argc, char **argv) {
    for (int k = 1; k < argc; ++k) {
        const std::string word = argv[k];
        // Words after a bare -- are file names, even those that look like options.
        if (word == "--") {
            return 0;
        }
        const bool long_name = word.compare(0, 2, "--") == 0;
        // The shortest word of interest is three characters, as in -c=. With a single dash only
        // that length counts, so -step= is passed over here.
        if (word.size() < 3 || word[0] != '-' || word.back() != '=' ||
            (!long_name && word.size() != 3)) {
            continue;
        }
        const std::string name = word.substr(0, word.size() - 1);
        const CLI::Option *opt = app.get_option_no_throw(name);
        if (opt == nullptr || opt->get_option_text().empty()) {
            continue; // not an option, or a flag: the parser's and check_flag's
        }
        // For --step= the advice is "--step=MIN or --step MIN"; for -c= it is "-c FILE" alone.
        const std::string &value = opt->get_option_text();
        // A short name takes its value as the next word alone.
        return command_line_mistake(program, word + " has no value: write " +
                                                 (long_name ? name + "=" + value + " or " : "") +
                                                 name + " " + value);
    }
    return 0;
}

// The parser records "true" for a flag given alone, so a different result can only have come from
// text after an equals sign, as in --refraction=no. Each occurrence is checked, since a flag may
// be repeated.
int check_flag(const char *program, const CLI::Option *flag) {
    for (const std::string &given : flag->results()) {
        if (given != "true") {
            return command_line_mistake(program, flag->get_name() + " takes no value; write " +
                                                     flag->get_name() +
                                                     " alone, without =" + given);
        }
    }
    return 0;
}

// Reads one numeric option with the range that belongs to its RunOption. When the option is
// absent, both *value and *given stay as they were, so the default survives; *given becomes true
// only after the value has passed the range test.
int read_ranged(const char *program, const CLI::Option *opt, RunOption option, double *value,
                bool *given) {
    std::string word;
    if (const int status = option_value(program, opt, option_give(option), &word)) {
        return status;
    }
    if (word.empty()) {
        return 0;
    }
    // The range is tested only when the word was read as a number. *value may already be
    // overwritten when the range test fails, so it is not to be used after a nonzero status.
    if (!read_number(word, value) || !option_in_range(option, *value)) {
        return command_line_mistake(program, opt->get_name() + ": " + word + " is not " +
                                                 option_what(option) + "; give " +
                                                 option_give(option));
    }
    *given = true;
    return 0;
}

// Sorts the words the parser did not take into file names and mistakes. Only the first -- is
// dropped; everything after it is a file name, a second -- included.
int check_other_words(const char *program, const CLI::App &app, std::vector<std::string> *files) {
    bool after_dashes = false;
    for (const std::string &word : app.remaining()) {
        if (!after_dashes && word == "--") {
            after_dashes = true;
            continue;
        }
        // Tested before the general case below, which would call the word an unknown option. For
        // -.5 the advice is "-0" followed by ".5", that is -0.5.
        if (!after_dashes && word.size() > 2 && word[0] == '-' && word[1] == '.' &&
            std::isdigit(static_cast<unsigned char>(word[2])) != 0) {
            // A value such as -.5 looks like an option to the parser.
            return command_line_mistake(program, word + " is taken for an option; write it -0" +
                                                     word.substr(1));
        }
        // A lone "-" has only one character, so it is kept as a file name.
        if (!after_dashes && word.size() > 1 && word[0] == '-') {
            // Cut at the equals sign, so --stpe=10 is looked up and reported as --stpe.
            const std::string name = word.substr(0, word.find('='));
            // This name gets an answer of its own that points to --star-lm, ahead of the search
            // for a similar name.
            if (name == LM_OPTION) {
                return command_line_mistake(program, lm_refusal(LM_OPTION, "--star-lm"));
            }
            const std::string near = nearest_option(name, app);
            return command_line_mistake(
                program,
                "unknown option " + name +
                    (near.empty() ? "; " + std::string(program) + " --help lists the options"
                                  : "; did you mean " + near + "?"));
        }
        files->push_back(word);
    }
    return 0;
}

// The search order in this help text has to agree with find_catalogue, which carries it out.
void define_catalogue_option(CLI::App *app, CountCommandLine *cl) {
    cl->catalogue = value_option(
        app, "-c,--catalogue", "FILE",
        "the stream catalogue, shower (.tsv) or classic format\n(default ./showers.tsv, else "
        "./trelox.dat, else\nshowers.tsv beside the program, else\n" TRELOX_DATA_DIR
        "/showers.tsv)");
}

// The defaults come from the caller and the limits from the constants used in the checks, so the
// help follows a change in either. The pointers stored in cl belong to app, which must therefore
// live for as long as cl is read.
void define_sky_options(CLI::App *app, const CountOptions &defaults, CountCommandLine *cl) {
    cl->heights = value_option(app, "--heights", "KM,...",
                               "the stations' heights above the ellipsoid in km, one\nper station "
                               "in the setup file's order, each from " +
                                   number_text(MIN_HEIGHT_KM) + "\nto " +
                                   number_text(MAX_HEIGHT_KM) + " (default 0 for every station)");
    cl->step = value_option(app, "--step", "MIN",
                            "minutes between rows, a divisor of 60 (default " +
                                std::to_string(defaults.step) + ")");
    cl->sun =
        value_option(app, "--sun", "DEG",
                     "a station is dark while the Sun's centre is below this\naltitude, " +
                         number_text(MIN_ALTITUDE_DEG) + " to " + number_text(MAX_ALTITUDE_DEG) +
                         " degrees (default " + number_text(defaults.sun) + ")");
    cl->night = value_option(app, "--night", "DATE",
                             "plan the one night whose evening is DATE\n(YYYY-MM-DD), or "
                             "tonight: the night under way\nor the next (default: the file's "
                             "period)");
}

// Two separate flags, so that either setting can be asked for whatever the default is. The note
// "(the default)" goes to the one that matches defaults.refraction.
void define_refraction_options(CLI::App *app, const CountOptions &defaults, CountCommandLine *cl) {
    cl->refraction = app->add_flag("--refraction")
                         ->description(std::string("altitudes through a standard atmosphere") +
                                       (defaults.refraction ? " (the default)" : ""));
    cl->no_refraction = app->add_flag("--no-refraction")
                            ->description(std::string("geometric altitudes, without refraction") +
                                          (defaults.refraction ? "" : " (the default)"));
}

// fov_use ends the help text of --fov, letting each caller say what the field of view is used for
// in its own program.
void define_model_options(CLI::App *app, const CountOptions &defaults, const char *fov_use,
                          CountCommandLine *cl) {
    cl->fov = value_option(app, "--fov", "DEG",
                           "each camera's field of view, a full diameter above 0\nand at most " +
                               number_text(MAX_FOV_DEG) + " degrees (default " +
                               number_text(defaults.fov) + "): " + fov_use);
    cl->star_lm = value_option(app, "--star-lm", "MAG",
                               "each camera's stellar limiting magnitude: the faintest\nstar it "
                               "records at its field centre under a dark\nmoonless sky, " +
                                   number_text(MIN_STAR_LM) + " to " + number_text(MAX_STAR_LM) +
                                   " mag (default " + number_text(defaults.star_lm) + ")");
    cl->frame_rate = value_option(app, "--frame-rate", "HZ",
                                  "each camera's frames per second, above 0 and at most\n" +
                                      number_text(MAX_FRAME_RATE_HZ) + " Hz (default " +
                                      number_text(defaults.frame_rate) + ")");
    // The pixel numbers are whole and go through std::to_string; number_text would shorten one of
    // more than six digits to an exponent form.
    cl->pixels =
        value_option(app, "--pixels", "N",
                     "each camera's pixels across its field (a rectangle's\nwidth, a "
                     "circle's diameter), a whole number from " +
                         std::to_string(MIN_PIXELS) + "\nto " + std::to_string(MAX_PIXELS) +
                         " (default " + std::to_string(defaults.pixels) + ")");
    cl->extinction =
        value_option(app, "--extinction", "MAG",
                     "extinction, magnitudes per airmass, 0 to " + number_text(MAX_EXTINCTION) +
                         " (default " + number_text(defaults.extinction) + ")");
    cl->min_angle = value_option(app, "--min-angle", "DEG",
                                 "the least convergence angle of a row whose meteors\ncount, 0 to "
                                 "90 degrees (default " +
                                     number_text(defaults.min_angle) + ")");
    cl->efficiency = value_option(app, "--efficiency", "SHARE",
                                  "the share of the meteors two identical video cameras\ncould "
                                  "detect that they do detect, above 0 and at\nmost " +
                                      number_text(MAX_EFFICIENCY) + " (default " +
                                      number_text(defaults.efficiency) + ")");
    cl->sporadic_hr =
        value_option(app, "--sporadic-hr", "RATE",
                     "the sporadic meteors' hourly rate with the apex on the\n"
                     "horizon, 0 to " +
                         number_text(MAX_SPORADIC_HR) + " per hour, 0 leaving them out\n(default " +
                         number_text(defaults.sporadic_hr) + ")");
}

// An empty catalogue name after this means that none was given, which sends find_catalogue on its
// search.
int read_catalogue_option(const char *program, const CountCommandLine &cl, CountOptions *opt) {
    return option_value(program, cl.catalogue, GIVE_CATALOGUE, &opt->catalogue);
}

// Stores the values in opt as it goes, so opt may be partly filled when a later option is refused.
// The number of heights is not compared with the number of stations here, since no setup file has
// been read at this stage.
int read_sky_options(const char *program, const CountCommandLine &cl, CountOptions *opt) {
    std::string word;
    if (const int status = option_value(program, cl.heights, GIVE_HEIGHTS, &word)) {
        return status;
    }
    if (!word.empty()) {
        if (const int status = read_heights(program, word, &opt->heights)) {
            return status;
        }
    }
    if (const int status = option_value(program, cl.step, option_give(RUN_STEP), &word)) {
        return status;
    }
    if (!word.empty()) {
        // Read as a whole number first: 10.0 and 1e1 are no steps.
        if (!read_number(word, &opt->step) || !option_in_range(RUN_STEP, opt->step)) {
            return command_line_mistake(program, "--step: " + word + " is not " +
                                                     option_what(RUN_STEP) + "; give " +
                                                     option_give(RUN_STEP));
        }
        // Marks the step as typed by the user, even when it equals the default; given_options
        // passes these marks on beside the values.
        opt->given[RUN_STEP] = true;
    }
    if (const int status = option_value(program, cl.night, GIVE_NIGHT, &word)) {
        return status;
    }
    if (!word.empty()) {
        if (const int status = read_night(program, word, opt)) {
            return status;
        }
    }
    return 0;
}

// With neither flag the default stays. Both together are refused instead of letting one win,
// because the order in which they were typed is not looked at.
int read_refraction_options(const char *program, const CountCommandLine &cl, CountOptions *opt) {
    if (cl.refraction->count() > 0 && cl.no_refraction->count() > 0) {
        return command_line_mistake(program, "--refraction and --no-refraction are both given; "
                                             "give one of them");
    }
    if (cl.refraction->count() > 0) {
        opt->refraction = true;
    }
    if (cl.no_refraction->count() > 0) {
        opt->refraction = false;
    }
    // True also when the flag only repeats the default, so an explicit choice can be told from
    // none.
    opt->given[RUN_REFRACTION] = cl.refraction->count() > 0 || cl.no_refraction->count() > 0;
    return 0;
}

int read_model_options(const char *program, const CountCommandLine &cl, CountOptions *opt) {
    // Each row ties a parsed option to its range and to the field it fills. The rows are read from
    // top to bottom, so with several bad values the uppermost one is reported. The pixel count is
    // read separately below because it is not a double.
    const struct {
        CLI::Option *option;
        RunOption which;
        double *value;
    } ranged[] = {
        {cl.fov, RUN_FOV, &opt->fov},
        {cl.star_lm, RUN_STAR_LM, &opt->star_lm},
        {cl.frame_rate, RUN_FRAME_RATE, &opt->frame_rate},
        {cl.extinction, RUN_EXTINCTION, &opt->extinction},
        {cl.min_angle, RUN_MIN_ANGLE, &opt->min_angle},
        {cl.efficiency, RUN_EFFICIENCY, &opt->efficiency},
        {cl.sporadic_hr, RUN_SPORADIC_HR, &opt->sporadic_hr},
    };
    for (const auto &r : ranged) {
        if (const int status =
                read_ranged(program, r.option, r.which, r.value, &opt->given[r.which])) {
            return status;
        }
    }
    // Read as a whole number first, as --step: 1280.0 and 1e3 are no counts
    // of pixels.
    std::string word;
    if (const int status = option_value(program, cl.pixels, option_give(RUN_PIXELS), &word)) {
        return status;
    }
    if (!word.empty()) {
        if (!read_number(word, &opt->pixels) || !option_in_range(RUN_PIXELS, opt->pixels)) {
            return command_line_mistake(program, "--pixels: " + word + " is not " +
                                                     option_what(RUN_PIXELS) + "; give " +
                                                     option_give(RUN_PIXELS));
        }
        opt->given[RUN_PIXELS] = true;
    }
    return 0;
}

// Returns 2, as command_line_mistake does, because the fault lies in the option even though the
// setup file must be read before the numbers can be compared.
int heights_count_mistake(const char *program, size_t given, int station_count,
                          const std::string &setup) {
    std::fprintf(stderr,
                 "%s: --heights: %zu height%s for the %d stations of %s; give %s, in the order "
                 "of the setup file\n",
                 program, given, given == 1 ? "" : "s", station_count, setup.c_str(), GIVE_HEIGHTS);
    return 2;
}

std::string find_catalogue(const std::string &given) {
    // A name the user gave is returned without being tried, so no other catalogue takes its place;
    // if it cannot be read, read_shower_catalogue reports it under that name.
    if (!given.empty()) {
        return given;
    }
    // Opening each file is the test, so one that exists but cannot be read is passed over. The
    // first that opens wins, and a catalogue in the current directory goes before the shipped one.
    for (const char *path : {CATALOGUE_HERE, CLASSIC_CATALOGUE_HERE}) {
        FILE *file = open_text_for_reading(path);
        if (file != nullptr) {
            std::fclose(file);
            return path;
        }
    }
    // An empty result means that nothing was found; load_run_input turns it into the no_catalogue
    // message.
    return shipped_data_file(SHIPPED_CATALOGUE);
}

int no_catalogue(const char *program) {
    std::fprintf(stderr,
                 "%s: no stream catalogue: neither %s nor %s in the current directory nor %s "
                 "beside the program nor %s can be read; name one with -c FILE\n",
                 program, CATALOGUE_HERE, CLASSIC_CATALOGUE_HERE, SHIPPED_CATALOGUE,
                 INSTALLED_CATALOGUE);
    return 1;
}

// Joins the values with the marks that say which were typed. min_radiant comes separately because
// CountOptions does not supply it.
GivenOptions given_options(const CountOptions &count, double min_radiant) {
    GivenOptions given = {};
    // Filled by position, so this order must match the member order of the options struct. Many of
    // the neighbours are doubles, and swapping two of them would compile without a complaint.
    given.options = {count.sun,        min_radiant,     count.step,       count.refraction,
                     count.fov,        count.star_lm,   count.frame_rate, count.pixels,
                     count.extinction, count.min_angle, count.efficiency, count.sporadic_hr};
    for (int k = 0; k < RUN_OPTION_COUNT; ++k) {
        given.given[k] = count.given[k];
    }
    return given;
}

// The order matters: the campaign is loaded first because plan_one_night works on it and replaces
// its period, and the catalogue is looked for only once both have succeeded.
int load_run_input(const char *program, const std::string &setup, const CountOptions &count,
                   const GivenOptions *given, RunInput *input) {
    if (const int status = load_campaign(setup.c_str(), count.heights.data(),
                                         static_cast<int>(count.heights.size()), given, program,
                                         stderr, &input->loaded)) {
        return status;
    }
    if (count.one_night) {
        if (const int status = plan_one_night(program, count, &input->loaded.campaign, stderr)) {
            return status;
        }
    }
    input->catalogue_path = find_catalogue(count.catalogue);
    if (input->catalogue_path.empty()) {
        return no_catalogue(program);
    }
    input->streams.reserve(MAX_SKY_STREAMS);
    InputProblem problem = {};
    if (!read_shower_catalogue(input->catalogue_path.c_str(), &input->streams, &problem)) {
        return input_error(program, input->catalogue_path, problem.line, problem.what);
    }
    // The sporadic background, a stream of the run's own after the catalogue's.
    if (input->loaded.campaign.sporadic_hr > 0.0) {
        // The rate is taken from the loaded campaign, not from count, and a rate of 0 adds no
        // stream. Since it is appended, the catalogue's streams keep their indices.
        SkyStream sporadic;
        sporadic_stream(input->loaded.campaign.sporadic_hr, &sporadic);
        input->streams.push_back(sporadic);
    }
    return 0;
}

// Gives the present time as a Modified Julian Date in UTC. An environment variable, when set,
// replaces the clock, so that a run for "tonight" can be repeated with the same result.
int run_instant(const char *program, double *now_mjd) {
    const char *given = std::getenv(NOW_VARIABLE);
    if (given == nullptr) {
        *now_mjd = UNIX_EPOCH_MJD + static_cast<double>(std::time(nullptr)) / SECONDS_PER_DAY;
        return 0;
    }
    const std::string word = given;
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // Twenty characters: ten for the date, T, eight for the time and Z. The fields hold digits
    // only and cannot be negative, so upper limits are enough; a leap second written as 60 is
    // refused.
    const bool read = word.size() == 20 && word[4] == '-' && word[7] == '-' && word[10] == 'T' &&
                      word[13] == ':' && word[16] == ':' && word[19] == 'Z' &&
                      read_digits(word, 0, 4, &year) && read_digits(word, 5, 2, &month) &&
                      read_digits(word, 8, 2, &day) && read_digits(word, 11, 2, &hour) &&
                      read_digits(word, 14, 2, &minute) && read_digits(word, 17, 2, &second) &&
                      hour < 24 && minute < 60 && second < 60;
    double djm0 = 0.0;
    double date = 0.0;
    // eraCal2jd returns a nonzero status for a date it does not accept. It splits the result into
    // the fixed MJD zero point, djm0, and the MJD itself, so date alone is needed.
    // 1970-01-01T12:00:00Z gives 40587 + 43200 / 86400 = 40587.5.
    if (!read || eraCal2jd(year, month, day, &djm0, &date) != 0) {
        return command_line_mistake(program, std::string(NOW_VARIABLE) + ": " + word +
                                                 " is not a time; give YYYY-MM-DDTHH:MM:SSZ "
                                                 "(UTC), or leave it unset for the clock");
    }
    *now_mjd = date + (hour * 3600.0 + minute * 60.0 + second) / SECONDS_PER_DAY;
    return 0;
}

// Replaces the period of a loaded campaign by a single night. Only first_mjd and night_count are
// written here; the stations and options stay as loaded.
int plan_one_night(const char *program, const CountOptions &count, Campaign *campaign, FILE *err) {
    int year = count.night_year;
    int month = count.night_month;
    int day = count.night_day;
    // For "tonight" read_night stored no date, so the three numbers are worked out here from the
    // clock and the campaign.
    if (count.tonight) {
        double now = 0.0;
        if (const int status = run_instant(program, &now)) {
            return status;
        }
        double date = 0.0;
        if (!tonight(campaign, now, &date)) {
            return input_error(program, "--night", 0, "the time now is outside ERFA's dates");
        }
        night_date(date, &year, &month, &day);
    }
    // A period whose end is its start: that evening's night.
    RunSetup rs = {};
    // A typed year has four digits, at most 9999, and so fits the 16-bit field.
    rs.start_year = rs.end_year = static_cast<int16_t>(year);
    rs.start_month = rs.end_month = static_cast<int16_t>(month);
    rs.start_day = rs.end_day = static_cast<int16_t>(day);
    (void)warn_dubious_year_at("--night", year, program, err);
    // The night is counted by the same function that takes a RunSetup period, which is why a
    // record with only its dates filled is built for it.
    campaign_nights(&rs, &campaign->first_mjd, &campaign->night_count);
    return 0;
}

// Equal names count as the same file even when no such file exists. Otherwise device and inode are
// compared, which also finds one file behind a link or a differently written path; if either name
// cannot be looked up, the answer is false.
bool same_file(const std::string &a, const std::string &b) {
    if (a == b) {
        return true;
    }
    struct stat sa;
    struct stat sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}
