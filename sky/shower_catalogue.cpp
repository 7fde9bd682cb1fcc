/*
 * Reads meteor showers from a tab-separated table with named columns and hands a file in any other
 * form to read_sky_catalogue. The first line that is neither a comment nor blank decides: it must
 * hold a tab and a field that reads "name". read_header turns that line into an index from column
 * to field position, so columns may stand in any order and unknown ones are passed over.
 * read_showers then takes the remaining lines through one ShowerRows and appends a stream for
 * each. The first fault ends the reading; streams appended before it stay in the vector.
 */
#include "sky/shower_catalogue.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/name_text.h"
#include "core/text_file.h"
#include "sky/solar_longitude.h"

namespace {

// The columns of a shower catalogue.
enum Column {
    // These values index both COLUMNS and the index array of read_header, so a new column goes at
    // the same place in the enum and in the table, before COLUMN_COUNT.
    COL_NAME,
    COL_CODE,
    COL_FIRST,
    COL_LAST,
    COL_MAX,
    COL_LAMBDA,
    COL_RA,
    COL_DEC,
    COL_RA_DRIFT,
    COL_DEC_DRIFT,
    COL_ZHR,
    COL_V_INF,
    COL_R,
    COL_HALF_WIDTH_BEFORE,
    COL_HALF_WIDTH_AFTER,
    COL_B_BEFORE,
    COL_B_AFTER,
    COL_BASE_SHARE,
    COL_BASE_B_BEFORE,
    COL_BASE_B_AFTER,
    COL_BASE_LAMBDA,
    COL_NOTE,
    COLUMN_COUNT
};

struct ColumnName {
    const char *name;
    bool required; // the header must name it
};

// In the order of Column. An optional column missing from the header reads as blank on each line,
// so the rules for blank values cover both cases.
const ColumnName COLUMNS[COLUMN_COUNT] = {
    {"name", true},
    {"code", true},
    {"first", true},
    {"last", true},
    {"max", true},
    {"lambda", true},
    {"ra_deg", true},
    {"dec_deg", true},
    {"ra_drift_deg_per_day", true},
    {"dec_drift_deg_per_day", true},
    {"zhr", true},
    {"v_inf_km_s", true},
    {"r", true},
    {"half_width_before_deg", false},
    {"half_width_after_deg", false},
    {"b_before", false},
    {"b_after", false},
    {"base_share", false},
    {"base_b_before", false},
    {"base_b_after", false},
    {"base_lambda", false},
    {"note", false},
};

// Fields a line may hold (a line of SHOWER_LINE_LIMIT characters holds at
// most that many).
constexpr int MAX_FIELDS = SHOWER_LINE_LIMIT;

// Days of the months in CATALOGUE_DATES_YEAR (2026, not a leap year).
constexpr int MONTH_DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The first character of the header line's first column.
constexpr char COMMENT = '#';
// A value written as 4.5? is read as 4.5 and sets its column's bit in the stream's unconfirmed.
constexpr char UNCONFIRMED_MARK = '?';

#if defined(__GNUC__)
// Lets the compiler check each call's arguments against its format: the format is parameter 3 and
// its arguments begin at 4.
__attribute__((format(printf, 3, 4)))
#endif
bool refuse(InputProblem *problem, int line, const char *format, ...) {
    // A text too long for problem->what is cut and still ends in a NUL. The result is false in
    // each case, so that a check can end with "return refuse(...)".
    problem->line = line;
    va_list args;
    va_start(args, format);
    std::vsnprintf(problem->what, sizeof problem->what, format, args);
    va_end(args);
    return false;
}

// An empty text counts as blank, and so does a line of tabs alone. The cast is needed because
// isspace is undefined for negative values, which UTF-8 bytes become where char is signed.
bool is_blank(const char *text) {
    for (; *text != '\0'; ++text) {
        if (std::isspace(static_cast<unsigned char>(*text)) == 0) {
            return false;
        }
    }
    return true;
}

// Splits a line at its tabs in place, its line feed dropped and each field
// trimmed of blanks; returns the number of fields.
int split_fields(char *line, char **fields) {
    // The fields point into line, so they hold only until that buffer is written again.
    const size_t length = std::strlen(line);
    if (length > 0 && line[length - 1] == '\n') {
        line[length - 1] = '\0';
    }
    int count = 0;
    char *start = line;
    while (count < MAX_FIELDS) {
        char *tab = std::strchr(start, '\t');
        if (tab != nullptr) {
            *tab = '\0';
        }
        // Trimming comes after the cut at the tab, so it cannot run into the next field. An empty
        // field between two tabs is kept as "", which keeps later fields at the positions the
        // header gave them. The '\r' covers files with CR LF line ends.
        while (*start == ' ') {
            ++start;
        }
        char *end = start + std::strlen(start);
        while (end > start && (end[-1] == ' ' || end[-1] == '\r')) {
            *--end = '\0';
        }
        fields[count++] = start;
        if (tab == nullptr) {
            break;
        }
        start = tab + 1;
    }
    return count;
}

// Reads one line; *too_long tells a line longer than the limit, its line
// feed counted (its rest is left unread).
bool read_line(FILE *file, char *line, bool *too_long) {
    if (!read_text_line(file, SHOWER_LINE_LIMIT, line)) {
        return false;
    }
    // A buffer filled to the limit without a line feed at its end means the line goes on.
    // SHOWER_LINE_LIMIT - 1 characters and a line feed just fit.
    const size_t length = std::strlen(line);
    *too_long = length == static_cast<size_t>(SHOWER_LINE_LIMIT) && line[length - 1] != '\n';
    return true;
}

// A decimal whole number of one or two digits.
bool parse_small(const char *text, const char *end, int *value) {
    // The number is the half-open range from text to end; signs and blanks are refused, being no
    // digits. On failure *value may hold a partial result.
    const long digits = end - text;
    if (digits < 1 || digits > 2) {
        return false;
    }
    *value = 0;
    for (; text < end; ++text) {
        if (std::isdigit(static_cast<unsigned char>(*text)) == 0) {
            return false;
        }
        *value = *value * 10 + (*text - '0');
    }
    return true;
}

// A date "month/day" (decimal, leading zeros allowed) that is a day of
// CATALOGUE_DATES_YEAR.
bool parse_date(const char *text, int *month, int *day) {
    // Splits at the first slash; a second one would fall into the day and fail there as no digit.
    // "8/12" gives month 8 and day 12.
    const char *slash = std::strchr(text, '/');
    if (slash == nullptr || !parse_small(text, slash, month) ||
        !parse_small(slash + 1, slash + std::strlen(slash), day)) {
        return false;
    }
    // The month is tested first because it indexes MONTH_DAYS. 2/29 fails against the 28 days of
    // February.
    return *month >= 1 && *month <= 12 && *day >= 1 && *day <= MONTH_DAYS[*month - 1];
}

// A finite number, perhaps followed by the mark '?'.
bool parse_number(const char *text, double *value, bool *marked) {
    char *end = nullptr;
    *value = std::strtod(text, &end);
    // strtod also accepts "inf" and "nan" and turns an overflow into infinity; isfinite refuses
    // them all. end == text means that no number was found.
    if (end == text || !std::isfinite(*value)) {
        return false;
    }
    *marked = *end == UNCONFIRMED_MARK;
    if (*marked) {
        ++end;
    }
    return *end == '\0';
}

// Copies text into a buffer of size characters, cut to fit.
void copy_text(char *buffer, size_t size, const char *text) {
    std::snprintf(buffer, size, "%s", text);
}

// The shower catalogue's rows, from the line after its header.
class ShowerRows {
  public:
    // Keeps both pointers, so the index and the problem must outlive the object.
    ShowerRows(const int *index, InputProblem *problem) : index_(index), problem_(problem) {}

    // Parses the fields of one line into a stream.
    bool parse(char **fields, int count, int line, SkyStream *stream);

  private:
    // Gives "" both for a column the header lacks and for a line that ends before that column, so
    // callers need no test for either and never get a null pointer.
    const char *field(Column c) const {
        const int i = index_[c];
        return i >= 0 && i < count_ ? fields_[i] : "";
    }
    // A column's value that must be given.
    bool present(Column c) {
        if (*field(c) == '\0') {
            return refuse(problem_, line_, "no value for %s of %s", COLUMNS[c].name, name_);
        }
        return true;
    }
    // parse_date has already limited month and day to the calendar, so narrowing them to int16_t
    // loses nothing.
    bool date(Column c, int16_t *month, int16_t *day) {
        int m = 0;
        int d = 0;
        if (!present(c)) {
            return false;
        }
        if (!parse_date(field(c), &m, &d)) {
            return refuse(problem_, line_, "%s date %s of %s is not a day of the year",
                          COLUMNS[c].name, field(c), name_);
        }
        *month = static_cast<int16_t>(m);
        *day = static_cast<int16_t>(d);
        return true;
    }
    // A number; blank gives NaN where the column may be blank.
    bool number(Column c, bool may_be_blank, unsigned mark_bit, double *value) {
        // NaN stands for "not given" from here on. The range tests in parse and forecast_profile
        // are written so that NaN compares false and passes.
        if (may_be_blank && *field(c) == '\0') {
            *value = NAN;
            return true;
        }
        if (!present(c)) {
            return false;
        }
        bool marked = false;
        if (!parse_number(field(c), value, &marked)) {
            return refuse(problem_, line_, "%s %s of %s is not a number", COLUMNS[c].name, field(c),
                          name_);
        }
        // Bits are added and never cleared here, since the forecast columns share one bit; parse
        // clears them when it resets the stream.
        if (marked) {
            stream_->unconfirmed |= mark_bit;
        }
        return true;
    }

    // The forecast table's profile: the slopes both or neither, the base's
    // four values all or none, and a base only with the slopes.
    bool forecast_profile();

    // The index and the problem serve the whole file; the members after them are set anew by parse
    // for each line, so the private helpers work only within a call of parse.
    const int *index_;
    InputProblem *problem_;
    char **fields_ = nullptr;
    int count_ = 0;
    int line_ = 0;
    const char *name_ = "";
    SkyStream *stream_ = nullptr;
};

// On false the stream is left partly filled, and read_showers does not append it.
bool ShowerRows::parse(char **fields, int count, int line, SkyStream *stream) {
    // Set before the first helper is called, as field, number and refuse's messages depend on
    // them. The stream is reset because read_showers passes the same object for each line, and
    // marks from the line before would otherwise remain.
    fields_ = fields;
    count_ = count;
    line_ = line;
    stream_ = stream;
    *stream = SkyStream{};
    name_ = field(COL_NAME);
    const size_t name_length = std::strlen(name_);
    char fault[NAME_FAULT_BYTES];
    // Checked before any message repeats the name.
    if (!name_text_is_safe(name_, name_length, fault)) {
        return refuse(problem_, line_, "name %s", fault);
    }
    bool blank_inside = false;
    for (const char *c = name_; *c != '\0'; ++c) {
        blank_inside = blank_inside || std::isspace(static_cast<unsigned char>(*c)) != 0;
    }
    if (name_length == 0 || name_length > static_cast<size_t>(STREAM_NAME_MAX) || blank_inside) {
        return refuse(problem_, line_,
                      "name \"%.40s\" is not a stream name (1 to %d characters, "
                      "no blanks)",
                      name_, STREAM_NAME_MAX);
    }
    StreamRecord *r = &stream->record;
    copy_text(r->name, sizeof r->name, name_);
    const char *code = field(COL_CODE);
    if (!name_text_is_safe(code, std::strlen(code), fault)) {
        return refuse(problem_, line_, "code of %s %s", name_, fault);
    }
    // A blank code is not refused as missing, unlike the dates and the required numbers, which go
    // through present.
    if (std::strlen(code) > static_cast<size_t>(STREAM_CODE_MAX)) {
        return refuse(problem_, line_, "code %.40s of %s is longer than %d characters", code, name_,
                      STREAM_CODE_MAX);
    }
    copy_text(stream->code, sizeof stream->code, code);
    if (!date(COL_FIRST, &r->first_month, &r->first_day) ||
        !date(COL_LAST, &r->last_month, &r->last_day) ||
        !date(COL_MAX, &r->max_month, &r->max_day)) {
        return false;
    }
    // Held in double while the line is being checked; the radiant and its drifts are narrowed to
    // the record's float at the end.
    double lambda = 0.0;
    double radiant[4] = {0.0, 0.0, 0.0, 0.0};
    // The chain stops at the first column that fails, so the problem describes that one. The half
    // widths may be blank and are then NaN.
    if (!number(COL_LAMBDA, false, UNCONFIRMED_LAMBDA, &lambda) ||
        !number(COL_RA, false, UNCONFIRMED_RA, &radiant[0]) ||
        !number(COL_DEC, false, UNCONFIRMED_DEC, &radiant[1]) ||
        !number(COL_RA_DRIFT, false, UNCONFIRMED_RA_DRIFT, &radiant[2]) ||
        !number(COL_DEC_DRIFT, false, UNCONFIRMED_DEC_DRIFT, &radiant[3]) ||
        !number(COL_ZHR, false, UNCONFIRMED_ZHR, &stream->zhr) ||
        !number(COL_V_INF, false, UNCONFIRMED_V_INF, &stream->v_inf_km_s) ||
        !number(COL_R, false, UNCONFIRMED_R, &stream->r) ||
        !number(COL_HALF_WIDTH_BEFORE, true, UNCONFIRMED_HALF_WIDTH_BEFORE,
                &stream->half_width_before_deg) ||
        !number(COL_HALF_WIDTH_AFTER, true, UNCONFIRMED_HALF_WIDTH_AFTER,
                &stream->half_width_after_deg)) {
        return false;
    }
    if (lambda < 0.0 || lambda > 360.0) {
        return refuse(problem_, line_, "lambda %s of %s lies outside 0 to 360", field(COL_LAMBDA),
                      name_);
    }
    if (stream->zhr < 0.0) {
        return refuse(problem_, line_, "zhr %s of %s is negative", field(COL_ZHR), name_);
    }
    if (stream->v_inf_km_s <= 0.0) {
        return refuse(problem_, line_, "v_inf_km_s %s of %s is not a speed (km/s above 0)",
                      field(COL_V_INF), name_);
    }
    if (stream->r < MIN_POPULATION_INDEX || stream->r > MAX_POPULATION_INDEX) {
        return refuse(problem_, line_, "population index r %s of %s lies outside %.1f to %.0f",
                      field(COL_R), name_, MIN_POPULATION_INDEX, MAX_POPULATION_INDEX);
    }
    // A blank width is NaN, for which <= is false, so it passes; 0 and negative widths are
    // refused.
    const Column widths[2] = {COL_HALF_WIDTH_BEFORE, COL_HALF_WIDTH_AFTER};
    const double width_values[2] = {stream->half_width_before_deg, stream->half_width_after_deg};
    for (int k = 0; k < 2; ++k) {
        if (width_values[k] <= 0.0) {
            return refuse(problem_, line_, "%s %s of %s is not a width (deg above 0)",
                          COLUMNS[widths[k]].name, field(widths[k]), name_);
        }
    }
    if (!forecast_profile()) {
        return false;
    }
    // 360 is accepted in the file but kept as 0, the same longitude, so the stored value lies from
    // 0 up to but not including 360.
    stream->lambda_max_deg = lambda == 360.0 ? 0.0 : lambda;
    // The maximum within the activity: from 0h UT of the first day to the
    // end of the last.
    const double first_deg =
        date_solar_longitude_deg(CATALOGUE_DATES_YEAR, r->first_month, r->first_day);
    // The day after the last, so that the last day counts in full: 8/24 ends at 0h of 8/25. At the
    // end of a month the day passed lies beyond it, as 32 for 8/31.
    const double end_deg =
        date_solar_longitude_deg(CATALOGUE_DATES_YEAR, r->last_month, r->last_day + 1);
    // Kept for the stream's activity profile.
    stream->date_lambda[STREAM_FIRST_DAY] = date_longitude(r->first_month, r->first_day, first_deg);
    stream->date_lambda[STREAM_DAY_AFTER] = date_longitude(r->last_month, r->last_day + 1, end_deg);
    // Plain subtraction would fail where the activity crosses longitude 0: with a start at 350 and
    // a maximum at 5, 5 - 350 = -345 would place the maximum before the start.
    if (longitude_difference_deg(stream->lambda_max_deg, first_deg) < 0.0 ||
        longitude_difference_deg(end_deg, stream->lambda_max_deg) < 0.0) {
        return refuse(problem_, line_,
                      "lambda %s of %s lies outside its activity (solar longitude %.2f at 0h UT "
                      "of %d/%d to %.2f at the end of %d/%d)",
                      field(COL_LAMBDA), name_, first_deg, r->first_month, r->first_day, end_deg,
                      r->last_month, r->last_day);
    }
    r->ra = static_cast<float>(radiant[0]);
    r->dec = static_cast<float>(radiant[1]);
    r->ra_drift = static_cast<float>(radiant[2]);
    r->dec_drift = static_cast<float>(radiant[3]);
    // zhr is a required column that may not be blank, so a stream that gets this far has one.
    stream->zhr_known = true;
    stream->line = line;
    stream->classic = false;
    stream->assumed_profile = false;
    copy_text(stream->note, sizeof stream->note, field(COL_NOTE));
    return true;
}

// Reads six optional columns and then decides which combinations stand. A blank is NaN and slips
// through the range tests, so the tests for completeness below rest on isfinite alone. With all
// six blank the result is true, with no forecast profile and a base share of 0.
bool ShowerRows::forecast_profile() {
    // Both arrays run in the same order: slope_values[k] receives the column slopes[k], and the
    // messages rely on that pairing.
    const Column slopes[4] = {COL_B_BEFORE, COL_B_AFTER, COL_BASE_B_BEFORE, COL_BASE_B_AFTER};
    double *slope_values[4] = {&stream_->b_before, &stream_->b_after, &stream_->base_b_before,
                               &stream_->base_b_after};
    double base_share = NAN;
    double base_lambda = NAN;
    for (int k = 0; k < 4; ++k) {
        if (!number(slopes[k], true, UNCONFIRMED_FORECAST_PROFILE, slope_values[k])) {
            return false;
        }
    }
    if (!number(COL_BASE_SHARE, true, UNCONFIRMED_FORECAST_PROFILE, &base_share) ||
        !number(COL_BASE_LAMBDA, true, UNCONFIRMED_FORECAST_PROFILE, &base_lambda)) {
        return false;
    }
    for (int k = 0; k < 4; ++k) {
        if (*slope_values[k] < 0.0) {
            return refuse(problem_, line_, "%s %s of %s is negative", COLUMNS[slopes[k]].name,
                          field(slopes[k]), name_);
        }
    }
    // A share of 1 is excluded, so the part left beside the base, 1 - base_share, stays above 0.
    if (base_share < 0.0 || base_share >= 1.0) {
        return refuse(problem_, line_, "base_share %s of %s lies outside 0 to 1 (1 excluded)",
                      field(COL_BASE_SHARE), name_);
    }
    if (base_lambda < 0.0 || base_lambda > 360.0) {
        return refuse(problem_, line_, "base_lambda %s of %s lies outside 0 to 360",
                      field(COL_BASE_LAMBDA), name_);
    }
    // number stores either a finite value or NaN, so isfinite here means "given".
    const bool peak = std::isfinite(stream_->b_before);
    if (peak != std::isfinite(stream_->b_after)) {
        return refuse(problem_, line_, "b_before and b_after of %s: one is given without the other",
                      name_);
    }
    // Counts the base values given: 0 means no base and 4 a complete one. A share and a longitude
    // without the two slopes count 2 and are refused.
    const int base_given =
        (std::isfinite(base_share) ? 1 : 0) + (std::isfinite(stream_->base_b_before) ? 1 : 0) +
        (std::isfinite(stream_->base_b_after) ? 1 : 0) + (std::isfinite(base_lambda) ? 1 : 0);
    if (base_given != 0 && base_given != 4) {
        return refuse(problem_, line_,
                      "base of %s without all of base_share, base_b_before, base_b_after and "
                      "base_lambda",
                      name_);
    }
    if (base_given != 0 && !peak) {
        return refuse(problem_, line_, "base of %s without b_before and b_after", name_);
    }
    stream_->forecast_profile = peak;
    // Without a base the share is 0, but the base slopes and base_lambda_deg stay NaN, so code
    // that uses them must look at the share first.
    stream_->base_share = base_given != 0 ? base_share : 0.0;
    stream_->base_lambda_deg = base_lambda == 360.0 ? 0.0 : base_lambda;
    return true;
}

// The columns a header line names; false (with the problem) when one the
// catalogue needs is missing or one is named twice.
bool read_header(char **names, int count, int line, int *index, InputProblem *problem) {
    // -1 marks a column not yet named; it serves the test for duplicates below and later tells
    // field that the column is absent.
    for (int c = 0; c < COLUMN_COUNT; ++c) {
        index[c] = -1;
    }
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < COLUMN_COUNT; ++c) {
            // Names must match exactly, case included. A heading that matches none leaves no trace
            // in the index, and its fields are never read.
            if (std::strcmp(names[i], COLUMNS[c].name) != 0) {
                continue;
            }
            if (index[c] >= 0) {
                return refuse(problem, line, "the header names the column %s twice",
                              COLUMNS[c].name);
            }
            index[c] = i;
        }
    }
    for (int c = 0; c < COLUMN_COUNT; ++c) {
        if (COLUMNS[c].required && index[c] < 0) {
            return refuse(problem, line, "the header names no column %s", COLUMNS[c].name);
        }
    }
    return true;
}

// Skips the rest of a line longer than the limit.
void skip_rest(FILE *file) {
    // An int, since EOF must differ from every byte value. The line feed is consumed too, so the
    // next read begins on a new line and the count of lines stays right.
    int c = 0;
    while ((c = std::fgetc(file)) != EOF && c != '\n') {
    }
}

// Reads the shower lines after the header.
bool read_showers(FILE *file, int header_line, const int *index, std::vector<SkyStream> *streams,
                  InputProblem *problem) {
    // One more than the limit, for the terminating NUL.
    char line[SHOWER_LINE_LIMIT + 1];
    char *fields[MAX_FIELDS];
    ShowerRows rows(index, problem);
    SkyStream stream = {};
    // The file stands just behind the header, so the first line read here gets the number
    // header_line + 1.
    int number = header_line;
    bool too_long = false;
    while (read_line(file, line, &too_long)) {
        ++number;
        // Comments are recognised before the length is judged and so may be of any length. The
        // rest of a long one must be skipped, or it would be read as a shower line.
        if (line[0] == COMMENT) {
            if (too_long) {
                skip_rest(file);
            }
            continue;
        }
        if (too_long) {
            // The limit counts the line feed, so the longest text allowed is one character less.
            return refuse(problem, number, "longer than %d characters", SHOWER_LINE_LIMIT - 1);
        }
        if (is_blank(line)) {
            continue;
        }
        const int count = split_fields(line, fields);
        if (!rows.parse(fields, count, number, &stream)) {
            return false;
        }
        // Tested after parsing, so a faulty line is reported for its own fault even when the list
        // is full. Streams already in the vector at the call count towards the maximum.
        if (streams->size() == static_cast<size_t>(MAX_SKY_STREAMS)) {
            return refuse(problem, number, "more streams than the %d the program takes",
                          MAX_SKY_STREAMS);
        }
        streams->push_back(stream);
    }
    // A read that failed ends the lines as the file's end would.
    if (std::ferror(file) != 0) {
        return refuse(problem, 0, "cannot be read");
    }
    return true;
}

} // namespace

bool read_shower_catalogue(const char *path, std::vector<SkyStream> *streams,
                           InputProblem *problem) {
    problem->line = 0;
    FILE *file = open_text_for_reading(path);
    // A file that cannot be opened is left to read_sky_catalogue as well, whose result is returned
    // as it is.
    if (file == nullptr) {
        return read_sky_catalogue(path, streams, problem);
    }
    // The first line after the comments decides the format.
    char line[SHOWER_LINE_LIMIT + 1];
    // These point into line, which must stay unchanged until read_header has used them;
    // read_showers has buffers of its own.
    char *fields[MAX_FIELDS];
    int count = 0;
    int number = 0;
    bool too_long = false;
    bool header = false;
    while (read_line(file, line, &too_long)) {
        ++number;
        if (line[0] == COMMENT) {
            if (too_long) {
                skip_rest(file);
            }
            continue;
        }
        if (is_blank(line)) {
            continue;
        }
        // A line over the limit is not taken as a header, since its last fields would be missing.
        if (!too_long && std::strchr(line, '\t') != nullptr) {
            count = split_fields(line, fields);
            for (int i = 0; i < count; ++i) {
                header = header || std::strcmp(fields[i], COLUMNS[COL_NAME].name) == 0;
            }
        }
        break;
    }
    // Also reached when the file holds only comments and blank lines. The other reader gets the
    // path and not the open file, part of which has been read by now.
    if (!header) {
        std::fclose(file);
        return read_sky_catalogue(path, streams, problem);
    }
    int index[COLUMN_COUNT];
    // The order matters: read_showers needs the index that read_header fills, and it goes on
    // reading from where the loop above stopped.
    const bool ok = read_header(fields, count, number, index, problem) &&
                    read_showers(file, number, index, streams, problem);
    std::fclose(file);
    return ok;
}
