/*
 * Turns the file a program is given into a LoadedCampaign, by one of two routes picked from the
 * file name or by the caller. Both routes read, check, warn and return 0, 1 or 2, printing the
 * message of a refusal to err themselves. The setup route builds the Campaign from the RunSetup it
 * read; the TOML route first merges the command line's options with the file's, then builds the
 * Campaign and derives a RunSetup from it for the flat model. The Campaign is filled in place
 * before its final check, so loaded is to be used only after a return of 0.
 */
#include "campaign/campaign_load.h"

#include <cctype>
#include <cstring>

#include "campaign/setup_checks.h"
#include "core/input_warnings.h"
#include "core/setup_file.h"
#include "core/shortest_text.h"
#include "core/text_file.h"

namespace {

// A refusal's message: "PROGRAM: FILE:L:C: WHAT" where the column is known,
// "PROGRAM: FILE: line L: WHAT" where only the line is, "PROGRAM: FILE: WHAT"
// for the file as a whole.
int refused(const char *program, const char *path, int line, int column, const char *what,
            FILE *err) {
    if (line > 0 && column > 0) {
        std::fprintf(err, "%s: %s:%d:%d: %s\n", program, path, line, column, what);
    } else if (line > 0) {
        std::fprintf(err, "%s: %s: line %d: %s\n", program, path, line, what);
    } else {
        std::fprintf(err, "%s: %s: %s\n", program, path, what);
    }
    // The exit code for a file that cannot be used, so that a caller can print and return in one
    // statement.
    return 1;
}

int load_setup_file(const char *path, const double *heights_km, int height_count,
                    const GivenOptions *given, const char *program, FILE *err,
                    LoadedCampaign *loaded) {
    FILE *setup_file = open_text_for_reading(path);
    if (setup_file == nullptr) {
        return refused(program, path, 0, 0, "cannot be read", err);
    }
    RunSetup rs = {};
    SetupAsRead as_read = {};
    const SetupStatus status = read_setup(setup_file, &rs, &as_read);
    // Closed before the status is looked at, so no return below leaves the file open.
    std::fclose(setup_file);
    // Runs ahead of the check, so the warnings about what was read come out even when the setup is
    // then refused.
    warn_setup(&as_read, &rs, status, program, err);
    InputProblem problem = {};
    if (!check_sky_setup(status, &rs, &as_read, &problem)) {
        return refused(program, path, problem.line, 0, problem.what, err);
    }
    warn_dubious_years(&rs, program, err);
    // A count of 0 means --heights was not given and passes; otherwise the count must match
    // exactly, which can be tested only now that the file has told its number of stations.
    if (height_count > 0 && height_count != rs.station_count) {
        std::fprintf(err,
                     "%s: --heights: %d height%s for the %d stations of %s; give %s, in the order "
                     "of the setup file\n",
                     program, height_count, height_count == 1 ? "" : "s", rs.station_count, path,
                     HEIGHTS_GIVE);
        return 2;
    }
    make_campaign(&rs, &as_read, heights_km, height_count, &given->options, &loaded->campaign);
    if (!check_campaign(&loaded->campaign, nullptr, &problem)) {
        // The problem may lie in a height from --heights, which has no line in the file, so the
        // message names the option instead. The result is still 1, not the 2 of a wrong count.
        if (problem.on_command_line) {
            std::fprintf(err, "%s: --heights: %s\n", program, problem.what);
            return 1;
        }
        return refused(program, path, problem.line, 0, problem.what, err);
    }
    warn_campaign(&loaded->campaign, nullptr, program, err);
    loaded->classic = rs;
    loaded->as_read = as_read;
    return 0;
}

// The run-wide options: the command line's, else the file's [options],
// else the defaults.
bool merge_options(const CampaignFile *file, const GivenOptions *given, CampaignOptions *options,
                   InputProblem *problem) {
    *options = given->options;
    // options already holds the command line's values and the defaults, so a file value is copied
    // only where the command line was silent. With --step given, given[RUN_STEP] is true and the
    // file's step is passed over, without a range check here.
    for (int k = 0; k < RUN_OPTION_COUNT; ++k) {
        const RunOption option = static_cast<RunOption>(k);
        const FileNumber *o = &file->option[k];
        if (given->given[k] || !o->given) {
            continue;
        }
        // Refraction is a boolean stored as 1 or 0 and has no range to test. For the others the
        // test comes before the switch, ahead of the casts to int, since converting a double that
        // int cannot hold is undefined.
        if (option != RUN_REFRACTION && !option_in_range(option, o->value)) {
            std::snprintf(problem->what, sizeof problem->what,
                          "%s of [options] is %s, not %s; give %s", RUN_OPTION_KEY[k],
                          shortest_text(o->value).text, option_what(option),
                          option_give(option).c_str());
            problem->line = o->at.line;
            problem->column = o->at.column;
            return false;
        }
        switch (option) {
        case RUN_STEP:
            options->step_min = static_cast<int>(o->value);
            break;
        case RUN_SUN:
            options->sun_limit_deg = o->value;
            break;
        case RUN_MIN_RADIANT:
            options->min_radiant_deg = o->value;
            break;
        case RUN_REFRACTION:
            options->refraction = o->value != 0.0;
            break;
        case RUN_FOV:
            options->fov_deg = o->value;
            break;
        case RUN_STAR_LM:
            options->star_lm = o->value;
            break;
        case RUN_FRAME_RATE:
            options->frame_rate_hz = o->value;
            break;
        case RUN_PIXELS:
            options->pixels = static_cast<int>(o->value);
            break;
        case RUN_EXTINCTION:
            options->extinction = o->value;
            break;
        case RUN_MIN_ANGLE:
            options->min_angle_deg = o->value;
            break;
        case RUN_EFFICIENCY:
            options->efficiency = o->value;
            break;
        // Stands for RUN_SPORADIC_HR, the one option without a case of its own; a new RunOption
        // needs a case above, or its value would land in sporadic_hr.
        default:
            options->sporadic_hr = o->value;
            break;
        }
    }
    return true;
}

int load_toml_file(const char *path, int height_count, const GivenOptions *given,
                   const char *program, FILE *err, LoadedCampaign *loaded) {
    // Tested before the file is opened, so this command-line mistake is reported as 2 even if the
    // file is unreadable.
    if (height_count > 0) {
        std::fprintf(err,
                     "%s: --heights is for a classic setup file; the campaign file %s gives each "
                     "station's height in metres (height_m)\n",
                     program, path);
        return 2;
    }
    CampaignFile &file = loaded->file;
    InputProblem problem = {};
    if (!read_campaign_file(path, &file, &problem)) {
        return refused(program, path, problem.line, problem.column, problem.what, err);
    }
    CampaignOptions options;
    // The order matters: campaign_from_file takes the merged options, and the || skips it when the
    // merge has failed, so problem still describes the merge's refusal.
    if (!merge_options(&file, given, &options, &problem) ||
        !campaign_from_file(&file, &options, &loaded->campaign, &problem)) {
        return refused(program, path, problem.line, problem.column, problem.what, err);
    }
    const FileDate *dates[2] = {&file.start, &file.end};
    for (const FileDate *d : dates) {
        char where[160];
        // The path is cut to 120 bytes so that the line and column always fit: 120, two colons,
        // two ints of at most 11 characters and the terminating zero make 145 of the 160.
        std::snprintf(where, sizeof where, "%.120s:%d:%d", path, d->at.line, d->at.column);
        // Stops at the first date for which this returns true, so the end date is not looked at
        // once the start date has done so.
        if (warn_dubious_year_at(where, d->year, program, err)) {
            break;
        }
    }
    CampaignSource source;
    campaign_source(path, &file, &source);
    if (!check_campaign(&loaded->campaign, &source, &problem)) {
        return refused(program, path, problem.line, problem.column, problem.what, err);
    }
    warn_campaign(&loaded->campaign, &source, program, err);
    // The flat model's view of the same places: cleared first, then given only the aiming point
    // and the stations' positions. Angles go from degrees to single-precision radians through
    // setup_radians, while the aim height stays in km.
    RunSetup *rs = &loaded->classic;
    *rs = RunSetup{};
    rs->aim_height = static_cast<float>(file.aim_height_km.value);
    rs->aim_lat = setup_radians(file.aim_lat_deg.value);
    rs->aim_lon = setup_radians(file.aim_lon_deg.value);
    rs->station_count = static_cast<int16_t>(file.station_count);
    for (int i = 0; i < file.station_count; ++i) {
        rs->station_lat[i] = setup_radians(file.station[i].lat_deg.value);
        rs->station_lon[i] = setup_radians(file.station[i].lon_deg.value);
    }
    loaded->campaign_file = true;
    return 0;
}

} // namespace

bool is_campaign_file_name(const char *path) {
    const size_t n = std::strlen(path);
    const char *suffix = ".toml";
    // Keeps n - 5 below from wrapping round, as size_t is unsigned. A name of just ".toml" passes.
    if (n < 5) {
        return false;
    }
    for (size_t k = 0; k < 5; ++k) {
        // Compares the last five characters: for "A.TOML", n is 6 and the comparison starts at
        // path[1]. The cast is needed because tolower is undefined for a negative char, which a
        // byte of a UTF-8 name can be.
        if (std::tolower(static_cast<unsigned char>(path[n - 5 + k])) != suffix[k]) {
            return false;
        }
    }
    return true;
}

int load_campaign(const char *path, const double *heights_km, int height_count,
                  const GivenOptions *given, const char *program, FILE *err,
                  LoadedCampaign *loaded) {
    return load_campaign_as(path, is_campaign_file_name(path), heights_km, height_count, given,
                            program, err, loaded);
}

int load_campaign_as(const char *path, bool campaign_file, const double *heights_km,
                     int height_count, const GivenOptions *given, const char *program, FILE *err,
                     LoadedCampaign *loaded) {
    // Cleared before either route runs; the TOML route sets it to true as its last step, so it
    // stays false after a refusal.
    loaded->campaign_file = false;
    if (campaign_file) {
        return load_toml_file(path, height_count, given, program, err, loaded);
    }
    return load_setup_file(path, heights_km, height_count, given, program, err, loaded);
}
