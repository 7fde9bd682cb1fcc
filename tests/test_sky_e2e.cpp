// The sky program run as a user starts it, in a fresh directory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e.h"

namespace {

// Runs the trelox-sky program as a separate process against small setups, catalogues and campaign
// files written into temporary directories, then checks exit status, messages and output files.
// The helpers at the top build setup text, split text and CSV into lines and fields, and give the
// program a pseudo-terminal where a test needs one. A typical test writes its input, runs the
// program with run_binary, requires the expected status and only then reads the files produced,
// since a failed run may leave none. The two CSV header constants fix the column order that tests
// using numeric field positions rely on. Later tests look columns up by name instead and compare
// the numbers with each other or with simple physical bounds.
const std::string SKY = TRELOX_SKY_BINARY;

// Lines of a text, without their line feeds.
std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    // A line feed at the very end of the text yields no extra empty line, so the number of lines
    // in a CSV file is its header plus its rows. Empty lines inside the text are kept: "a\n\nb\n"
    // gives "a", "" and "b".
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// Fields of a CSV line without quoted fields.
std::vector<std::string> fields_of(const std::string &line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    // Empty fields between commas come out as empty strings, so later fields keep their positions.
    // That matters for rows of the sporadic background, whose radiant altitudes and angle are
    // blank.
    while (std::getline(in, field, ',')) {
        fields.push_back(field);
    }
    // getline reports nothing after a final comma, so the last empty field is added by hand. For
    // "a,b," the loop yields "a" and "b", and this step makes it three fields; without it a row
    // ending in a blank column would come out one field short.
    if (!line.empty() && line.back() == ',') {
        fields.push_back("");
    }
    return fields;
}

// A setup file of the fixed layout.
std::string setup_text(const std::string &start, const std::string &end, const std::string &height,
                       const std::vector<std::string> &positions) {
    std::string s = " Start date:  " + start + "\n End date:    " + end +
                    "\n Height of aiming point (km): " + height + "\n";
    const char *labels[2] = {" Latitude  of position:      ", " Longitude of position:      "};
    for (size_t i = 0; i < positions.size(); ++i) {
        s += labels[i % 2] + positions[i] + " \n";
    }
    return s;
}

// The Perseids 2026 from three real places around an aiming point over the Netherlands.
std::string perseid_setup() {
    // Four coordinate pairs make one aiming point and three stations, so the program has the three
    // pairs 1-2, 1-3 and 2-3 to report. The dates give two nights, 11 and 12 August, because the
    // end date of a classic setup is the morning on which the last night ends.
    return setup_text("2026  8 11", "2026  8 13", "100",
                      {"51 30  0", " 5 30  0", "52  5 24", " 5  9 48", "50 50 51", " 4 21 10",
                       "51 26 30", " 7  0 36"});
}

// There are 21 columns, and several tests address them by number: 0 is utc, 6 stream, 7 pair, 8
// and 9 the radiant altitudes, 10 the angle, 13 the flags. A column inserted before the end shifts
// those numbers, so the tests that use them must change along with this text.
const std::string CSV_HEADER =
    "utc,night,sun_alt_min,sun_alt_max,moon_alt,moon_illum,stream,"
    "pair,radiant_alt_a,radiant_alt_b,angle,sight_radiant_a,"
    "sight_radiant_b,flags,rate,zhr,lm_a,lm_b,common_km2,effective_km2,expected";
// There are 15 columns, a count that the campaign test also requires of the station rows.
const std::string STATIONS_HEADER = "station,lat,lon,height_km,distance_km,bearing,azimuth,"
                                    "azimuth_south,elevation,elevation_geometric,range_km,"
                                    "classic_azimuth,classic_elevation,fov_deg,star_lm";

std::string shipped_catalogue() {
    return read_file(std::string(TRELOX_SOURCE_DIR) + "/data/trelox.dat");
}

// Runs the program in dir with its standard error on a terminal (a
// pseudo-terminal that passes the bytes as they are) and its standard
// output to /dev/null; errors holds what the terminal received. Killed
// after seconds_limit seconds.
RunResult run_on_terminal(const std::string &binary, const std::string &dir,
                          const std::vector<std::string> &args, int seconds_limit = 60) {
    // A status of -1 stands for a run without an exit code of its own: the terminal could not be
    // set up, or the program was ended by a signal. It can never equal the 0 that callers expect.
    RunResult r = {-1, "", ""};
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    // The slave side can be opened only after grantpt and unlockpt have succeeded on the master.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        return r;
    }
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    termios raw = {};
    tcgetattr(slave, &raw);
    // Raw mode switches off output processing, which would otherwise turn each "\n" into "\r\n"
    // and break the exact comparison with the expected text. It is set before the fork, so it is
    // already in force when the program writes its first byte.
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    // execv wants an array of writable char pointers ending in a null pointer. The pointers refer
    // to the strings inside words, so words must stay alive and unchanged until the child has
    // called execv. Building the array before the fork also leaves the child with system calls
    // alone to make.
    std::vector<std::string> words = {binary};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        // The directory is changed first, so relative file names among the arguments are looked up
        // in dir. It also means that a relative path in binary would be resolved from there.
        if (chdir(dir.c_str()) != 0 || dup2(null, STDOUT_FILENO) < 0 ||
            dup2(slave, STDERR_FILENO) < 0) {
            // _exit ends the child at once, without running the exit handlers or flushing the
            // output buffers it inherited from the test process, which would print pending test
            // output twice. Status 127 follows the shell's custom for a command that could not be
            // started.
            _exit(127);
        }
        close(master);
        close(slave);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    // The parent has to give up its own copy of the slave side. The master reports the end of the
    // terminal only when the last open slave descriptor is gone, so with this one left open the
    // loop below would sit out its whole timeout after the program had ended.
    close(slave);
    // Read until the program has closed the terminal (read then fails with EIO).
    pollfd wait = {master, POLLIN, 0};
    char buffer[4096];
    // Each turn waits at most seconds_limit * 1000 milliseconds for the next bytes, 60000 by
    // default. Reading goes on while the program runs, so it cannot block on a full terminal
    // buffer.
    while (poll(&wait, 1, seconds_limit * 1000) > 0) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        r.errors.append(buffer, static_cast<size_t>(n));
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    close(master);
    // WEXITSTATUS has a meaning only if the program ended by itself, so an end by signal is
    // reported as -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace

TEST(SkyRun, PerseidCampaignCsvHasOneRowPerTimeStreamAndPair) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/setup.frm", perseid_setup());
    write_file(dir + "/trelox.dat", shipped_catalogue());
    // The showers alone: the sporadic background, without a radiant, has
    // its own test.
    const RunResult r = run_binary(SKY, dir, {"setup.frm", "--step", "30", "--sporadic-hr", "0"});
    // The remaining checks read files this run has to write, so a failed run stops the test here
    // and shows the program's own output.
    ASSERT_EQ(r.status, 0) << r.console;
    const std::vector<std::string> rows = lines_of(read_file(dir + "/trelox-sky.csv"));
    ASSERT_GT(rows.size(), 1U);
    EXPECT_EQ(rows[0], CSV_HEADER);
    // With --step 30 the rows lie on the full and half hours exactly, so 00 and 30 are the minutes
    // allowed and the seconds must be 00.
    const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:(00|30):00Z)");
    const std::regex night(R"(2026-08-1[12])");
    // Each letter is optional, but the order is fixed and no letter may repeat. "DM" and an empty
    // field match; "MD" does not.
    const std::regex flags("D?L?R?M?");
    std::set<std::string> keys;
    std::set<std::string> streams;
    for (size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string> f = fields_of(rows[i]);
        // This has to stop the test, because the checks below read fields up to index 13 without
        // looking at the size again.
        ASSERT_EQ(f.size(), 21U) << rows[i];
        EXPECT_TRUE(std::regex_match(f[0], iso)) << f[0];
        EXPECT_TRUE(std::regex_match(f[1], night)) << f[1];
        EXPECT_TRUE(std::regex_match(f[13], flags)) << f[13];
        EXPECT_TRUE(f[7] == "1-2" || f[7] == "1-3" || f[7] == "2-3") << f[7];
        const double angle = std::stod(f[10]);
        EXPECT_GE(angle, 0.0);
        EXPECT_LE(angle, 90.0);
        const double illum = std::stod(f[5]);
        EXPECT_LT(illum, 0.05); // new Moon on 12 August
        // Rows only while the Sun is below the ground point's horizon, so
        // below about +1 deg at stations up to 110 km away.
        EXPECT_LT(std::stod(f[3]), 1.5);
        // A set's insert reports false in second when the key is already there, so a repeated
        // combination of time, stream and pair fails at the row that repeats it.
        EXPECT_TRUE(keys.insert(f[0] + "," + f[6] + "," + f[7]).second) << rows[i];
        streams.insert(f[6]);
    }
    // Three stations form three pairs, and a stream listed at some instant has a row for each of
    // them. A total that is not a multiple of three means that a pair was left out somewhere.
    EXPECT_EQ(keys.size() % 3, 0U);
    EXPECT_EQ(streams.count("Perseids"), 1U);
    // The Quadrantids are a shower of early January, so their presence in August would show that
    // streams are not being selected by date.
    EXPECT_EQ(streams.count("Quadrantids"), 0U);

    const std::string text = read_file(dir + "/trelox-sky.txt");
    EXPECT_EQ(text.find('\r'), std::string::npos);
    for (const std::string &line : lines_of(text)) {
        EXPECT_LT(line.size(), 100U) << line;
    }
    EXPECT_NE(text.find("UT taken as UTC (UT1 - UTC = 0), no polar motion"), std::string::npos);
    EXPECT_EQ(count(text, "Night 2026-08-1"), 2U);
    EXPECT_NE(text.find("Dark window"), std::string::npos);

    // Every row of the text's tables is the CSV's row of that stream and
    // instant: the same time (to the minute), altitudes and pair angles.
    std::vector<std::string> csv_times; // "HH:MM stream" per row of pair 1-2, in order
    // One line of a text table covers all pairs at an instant, while the CSV has a line per pair;
    // taking pair 1-2 alone leaves one entry for each table line. In "2026-08-11T22:30:00Z" the
    // five characters from index 11 are "22:30".
    for (size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string> f = fields_of(rows[i]);
        if (f[7] == "1-2") {
            csv_times.push_back(f[0].substr(11, 5) + " " + f[6]);
        }
    }
    std::vector<std::string> text_times;
    std::string stream;
    // A table's head, such as "  Perseids  7/17 to 8/24, max", names the stream once. The name is
    // carried in stream to the time rows that follow, which do not repeat it.
    const std::regex head(R"(^  (\S+)  \d+/\d+ to \d+/\d+, max)");
    // A time followed by a number, possibly negative, marks a table row. A line with a time but no
    // number after it is passed over.
    const std::regex row(R"(^  (\d\d:\d\d) +-?\d)");
    for (const std::string &line : lines_of(text)) {
        std::smatch m;
        if (std::regex_search(line, m, head)) {
            stream = m[1];
        } else if (std::regex_search(line, m, row)) {
            text_times.push_back(std::string(m[1]) + " " + stream);
        }
    }
    // Comparing whole vectors checks the number and the order of the rows as well as their
    // content, so a row missing from either file fails here too.
    EXPECT_EQ(text_times, csv_times);

    const std::vector<std::string> st = lines_of(read_file(dir + "/trelox-sky-stations.csv"));
    // One header line and one line for each of the three stations.
    ASSERT_EQ(st.size(), 4U);
    EXPECT_EQ(st[0], STATIONS_HEADER);
    for (size_t i = 1; i < st.size(); ++i) {
        EXPECT_EQ(fields_of(st[i]).size(), 15U);
    }
}

TEST(SkyRun, AgreesWithTreloxOnTheStationsOfTheSetup) {
    const std::string full = template_text();
    const std::string two = two_station_setup();
    // Both setups go through the same steps: the classic program and this one run in the same
    // directory on the same files, so a difference in the number of stations can come only from
    // how the two read the setup.
    for (const std::string &setup : {full, two}) {
        const std::string dir = make_temp_dir();
        write_file(dir + "/setup.frm", setup);
        write_file(dir + "/trelox.dat", stream_a_catalogue());
        ASSERT_EQ(run_trelox(dir, {"setup.frm"}).status, 0);
        // The classic output is not parsed; the phrase is counted, taking one occurrence for each
        // station it accepted. The station CSV has a header line, hence the minus one in the
        // comparison below.
        const size_t classic = count(read_file(dir + "/trelox.out"), "latitude of station");
        const RunResult r = run_binary(SKY, dir, {"setup.frm"});
        ASSERT_EQ(r.status, 0) << r.console;
        const std::vector<std::string> st = lines_of(read_file(dir + "/trelox-sky-stations.csv"));
        EXPECT_EQ(st.size() - 1, classic);
        // Equality alone would also hold if both programs had found no station, so a least number
        // is required as well.
        EXPECT_GE(classic, 2U);
    }
}

TEST(SkyRun, JuneAt60NorthListsNightsWithoutDarkWindow) {
    const std::string dir = make_temp_dir();
    // At 60 degrees north in mid June the Sun's declination is about 23 degrees, so at midnight it
    // stands only about 90 - 60 - 23 = 7 degrees below the horizon. The default limit of -18 is
    // never reached, and no night in the period can have a dark window.
    write_file(dir + "/setup.frm", setup_text("2026  6 10", "2026  6 20", "100",
                                              {"60  6  0", "10 12  0", "60  0  0", "10  0  0",
                                               "60 18  0", "10 30  0"}));
    write_file(dir + "/trelox.dat", shipped_catalogue());
    const RunResult r = run_binary(SKY, dir, {"setup.frm", "-o", "june"});
    ASSERT_EQ(r.status, 0) << r.console;
    const std::string text = read_file(dir + "/june.txt");
    // From 10 to 20 June there are ten nights, the end date not starting one of its own. The row
    // of equals signs ties the count to the headings of the nights, so that other mentions of a
    // date do not add to it.
    EXPECT_EQ(count(text, "========== Night 2026-06-"), 10U);
    EXPECT_EQ(count(text, "No dark window"), 10U);
    // Nights without a dark window must still leave a well-formed CSV, so its header is required
    // here as well.
    EXPECT_EQ(lines_of(read_file(dir + "/june.csv"))[0], CSV_HEADER);
}

TEST(SkyRun, HelpInPlainWords) {
    const RunResult r = run_binary(SKY, make_temp_dir(), {"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "");
    // The whole text is compared, so any change to an option, a default or the line breaks has to
    // be made here too. TRELOX_DATA_DIR is joined to the neighbouring literals by the preprocessor
    // and must therefore be a string literal itself. The empty errors checked above show that help
    // goes to standard output.
    EXPECT_EQ(r.console,
              "trelox-sky: a multi-station meteor campaign planned against the real sky\n"
              "Usage: trelox-sky [OPTIONS] SETUPFILE\n"
              "\n"
              "Arguments:\n"
              "  SETUPFILE             a campaign file (.toml), or a setup file as for trelox\n"
              "\n"
              "Options:\n"
              "  -h,--help             show these options and end\n"
              "  --version             show the versions of trelox-sky, ERFA and GeographicLib\n"
              "  -c,--catalogue FILE   the stream catalogue, shower (.tsv) or classic format\n"
              "                        (default ./showers.tsv, else ./trelox.dat, else\n"
              "                        showers.tsv beside the program, else\n"
              "                        " TRELOX_DATA_DIR "/showers.tsv)\n"
              "  -o,--output PREFIX    write PREFIX.txt, PREFIX.csv and PREFIX-stations.csv\n"
              "                        (default trelox-sky)\n"
              "  --heights KM,...      the stations' heights above the ellipsoid in km, one\n"
              "                        per station in the setup file's order, each from -1\n"
              "                        to 1000 (default 0 for every station)\n"
              "  --step MIN            minutes between rows, a divisor of 60 (default 60)\n"
              "  --sun DEG             a station is dark while the Sun's centre is below this\n"
              "                        altitude, -90 to 90 degrees (default -18)\n"
              "  --night DATE          plan the one night whose evening is DATE\n"
              "                        (YYYY-MM-DD), or tonight: the night under way\n"
              "                        or the next (default: the file's period)\n"
              "  --min-radiant DEG     rows are flagged L where a radiant is below this\n"
              "                        altitude, -90 to 90 degrees (default 10)\n"
              "  --refraction          altitudes through a standard atmosphere (the default)\n"
              "  --no-refraction       geometric altitudes, without refraction\n"
              "  --plots DIR           also write into DIR a chart per active stream and\n"
              "                        night (.svg, .png), stations.geojson and sheet.pdf\n"
              "  --fov DEG             each camera's field of view, a full diameter above 0\n"
              "                        and at most 179 degrees (default 60): the expected\n"
              "                        meteors, and the map's fields\n"
              "  --star-lm MAG         each camera's stellar limiting magnitude: the faintest\n"
              "                        star it records at its field centre under a dark\n"
              "                        moonless sky, -5 to 12 mag (default 6)\n"
              "  --frame-rate HZ       each camera's frames per second, above 0 and at most\n"
              "                        1000 Hz (default 25)\n"
              "  --pixels N            each camera's pixels across its field (a rectangle's\n"
              "                        width, a circle's diameter), a whole number from 16\n"
              "                        to 100000 (default 1280)\n"
              "  --extinction MAG      extinction, magnitudes per airmass, 0 to 2 (default 0.25)\n"
              "  --min-angle DEG       the least convergence angle of a row whose meteors\n"
              "                        count, 0 to 90 degrees (default 15)\n"
              "  --efficiency SHARE    the share of the meteors two identical video cameras\n"
              "                        could detect that they do detect, above 0 and at\n"
              "                        most 1 (default 0.55)\n"
              "  --sporadic-hr RATE    the sporadic meteors' hourly rate with the apex on the\n"
              "                        horizon, 0 to 1000 per hour, 0 leaving them out\n"
              "                        (default 10)\n"
              "  --time-zone NAME      clock times in this IANA time zone (Europe/Amsterdam,\n"
              "                        America/Phoenix) with its abbreviation; the CSV gains\n"
              "                        a column local (default: UT)\n"
              "  --write-campaign FILE write the classic SETUPFILE, with --heights and the\n"
              "                        options given, as the campaign file FILE (.toml),\n"
              "                        and stop\n"
              "  --all-nights          with --plots: a chart for every night, also in periods\n"
              "                        of more than 7 nights (default: the night nearest each\n"
              "                        stream's maximum)\n"
              "\n"
              "More in the manual page: man trelox-sky\n");
    const RunResult version = run_binary(SKY, make_temp_dir(), {"--version"});
    EXPECT_EQ(version.status, 0);
    // Only the beginning is compared, since the text after it depends on the library versions the
    // program was built with.
    EXPECT_TRUE(starts_with(version.console, "trelox-sky 1.0 (ERFA ")) << version.console;
}

TEST(SkyRun, CommandLineMistakesInPlainWords) {
    struct Case {
        std::vector<std::string> args;
        std::string message; // the whole of standard error, after "trelox-sky: "
    };
    // The closing part of the message that the cases with a wrong or missing step share, kept in
    // one place so that those cases cannot drift apart.
    const std::string step = "give minutes that divide 60: 1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30 or "
                             "60";
    // The meteor limiting magnitude of earlier versions, in any form.
    const std::string lm = "--lm (a meteor limiting magnitude) is no longer read: give --star-lm, "
                           "the faintest star the camera records at its field centre under a dark "
                           "moonless sky (default 6.0); the meteor limit now follows from it, the "
                           "meteor's range and speed and the air it is seen through";
    const std::string pixels = "is not a number of pixels; give a whole number from 16 to 100000";
    // Arguments stand before and after the setup file in different cases, since a mistake must be
    // named wherever it occurs. Near misses get a suggestion when one option fits: --min-r leads
    // to --min-radiant, whereas --min begins both --min-radiant and --min-angle and gets a pointer
    // to the help instead.
    const Case cases[] = {
        {{"--fov", "0", "--plots", "p", "setup.frm"},
         "--fov: 0 is not a field of view; give a full diameter above 0 and at most 179 degrees"},
        {{"--fov", "179.5", "--plots", "p", "setup.frm"},
         "--fov: 179.5 is not a field of view; give a full diameter above 0 and at most 179 "
         "degrees"},
        {{"setup.frm", "--lm", "4"}, lm},
        {{"--lm=6", "setup.frm"}, lm},
        {{"setup.frm", "--lm"}, lm},
        // Each model option just past its range (the edges themselves run:
        // CampaignFile.NewCameraAndModelKeysReachTheRun).
        {{"setup.frm", "--star-lm", "12.01"},
         "--star-lm: 12.01 is not a stellar limiting magnitude; give a magnitude from -5 to 12"},
        {{"setup.frm", "--star-lm", "-5.01"},
         "--star-lm: -5.01 is not a stellar limiting magnitude; give a magnitude from -5 to 12"},
        {{"setup.frm", "--frame-rate", "0"},
         "--frame-rate: 0 is not a frame rate; give frames per second above 0 and at most 1000"},
        {{"setup.frm", "--frame-rate", "1000.5"},
         "--frame-rate: 1000.5 is not a frame rate; give frames per second above 0 and at most "
         "1000"},
        {{"setup.frm", "--pixels", "15"}, "--pixels: 15 " + pixels},
        {{"setup.frm", "--pixels", "100001"}, "--pixels: 100001 " + pixels},
        {{"setup.frm", "--pixels", "1280.5"}, "--pixels: 1280.5 " + pixels},
        {{"setup.frm", "--pixels", "1e3"}, "--pixels: 1e3 " + pixels},
        {{"setup.frm", "--efficiency", "0"},
         "--efficiency: 0 is not a detection efficiency; give a share above 0 and at most 1"},
        {{"setup.frm", "--efficiency", "1.01"},
         "--efficiency: 1.01 is not a detection efficiency; give a share above 0 and at most 1"},
        {{"setup.frm", "--sporadic-hr", "-1"},
         "--sporadic-hr: -1 is not a sporadic hourly rate; give meteors per hour from 0 to 1000"},
        {{"setup.frm", "--sporadic-hr", "1000.5"},
         "--sporadic-hr: 1000.5 is not a sporadic hourly rate; give meteors per hour from 0 to "
         "1000"},
        {{"setup.frm", "--extinction", "-0.1"},
         "--extinction: -0.1 is not an extinction; give a value from 0 to 2"},
        {{"setup.frm", "--min-angle", "x"},
         "--min-angle: x is not a convergence angle; give a value from 0 to 90"},
        {{"setup.frm", "--all-nights"},
         "--all-nights is for the charts of --plots; give --plots DIR too"},
        // The unknown option's value takes the setup file's place: the option is named.
        {{"--stpe", "5", "setup.frm"}, "unknown option --stpe; did you mean --step?"},
        {{"setup.frm", "-step=5"}, "unknown option -step; did you mean --step?"},
        {{"setup.frm", "--min-r", "5"}, "unknown option --min-r; did you mean --min-radiant?"},
        {{"setup.frm", "--min", "5"}, "unknown option --min; trelox-sky --help lists the options"},
        {{"setup.frm", "---"}, "unknown option ---; trelox-sky --help lists the options"},
        {{"setup.frm", "--no-such-option"},
         "unknown option --no-such-option; trelox-sky --help lists the options"},
        {{"setup.frm", "--no-refraction=99999999999999999999"},
         "--no-refraction takes no value; write --no-refraction alone, without "
         "=99999999999999999999"},
        {{"setup.frm", "--no-refraction=-9223372036854775808"},
         "--no-refraction takes no value; write --no-refraction alone, without "
         "=-9223372036854775808"},
        {{"--help=5"}, "--help takes no value; write --help alone, without =5"},
        {{"--version=x"}, "--version takes no value; write --version alone, without =x"},
        {{"setup.frm", "--refraction", "--no-refraction"},
         "--refraction and --no-refraction are both given; give one of them"},
        {{"setup.frm", "--heights", "0.1,,0.3"},
         "--heights: item 2 of 0.1,,0.3 is empty; give one height in km per station, separated "
         "by commas"},
        // setup.frm holds three stations.
        {{"setup.frm", "--heights", "0.1,0.3"},
         "--heights: 2 heights for the 3 stations of setup.frm; give one height in km per "
         "station, separated by commas, in the order of the setup file"},
        {{"setup.frm", "--heights", "0,0,0,0"},
         "--heights: 4 heights for the 3 stations of setup.frm; give one height in km per "
         "station, separated by commas, in the order of the setup file"},
        {{"setup.frm", "--heights", "0,2000,0"},
         "--heights: 2000 is not a station height; give km from -1 to 1000"},
        {{"--heights", "-.5,0,0", "setup.frm"},
         "-.5,0,0 is taken for an option; write it -0.5,0,0"},
        {{"setup.frm", "--step", "7"}, "--step: 7 is not a step between rows; " + step},
        {{"setup.frm", "--step", "x"}, "--step: x is not a step between rows; " + step},
        {{"setup.frm", "--step", "99999999999999999999"},
         "--step: 99999999999999999999 is not a step between rows; " + step},
        {{"setup.frm", "--step"}, "--step needs a value; " + step},
        {{"setup.frm", "--step", "5", "--step", "10"}, "--step is given 2 times; give it once"},
        {{"setup.frm", "--sun", "1e999"},
         "--sun: 1e999 is not an altitude; give degrees from -90 to 90"},
        {{"setup.frm", "--min-radiant", "-90.5"},
         "--min-radiant: -90.5 is not an altitude; give degrees from -90 to 90"},
        {{"setup.frm", "-o", ""},
         "--output needs a value; give a prefix for the names of the files written"},
        {{"setup.frm", "--plots", ""}, "--plots needs a value; give the name of a directory"},
        {{},
         "no setup file given; write trelox-sky [OPTIONS] SETUPFILE (trelox-sky --help lists "
         "the options)"},
        {{"setup.frm", "other.frm"}, "one setup file only, but 2 given: setup.frm other.frm"},
    };
    // One directory serves all cases, because none of them may write output. If one did, its
    // trelox-sky.txt would remain and the later cases would fail their last check too, so the
    // first failing case is the one to look at.
    const std::string dir = make_temp_dir();
    // The setup must be valid and hold exactly three stations: the cases on --heights compare that
    // number with the 2 or 4 heights given, and a faulty setup would bring a different message.
    write_file(dir + "/setup.frm", perseid_setup());
    write_file(dir + "/trelox.dat", stream_a_catalogue());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        const RunResult r = run_binary(SKY, dir, c.args);
        // Status 2 is kept for mistakes on the command line; trouble with files or their contents
        // ends with 1, as the later tests require.
        EXPECT_EQ(r.status, 2);
        // Equality with the whole of standard error makes sure that one mistake brings one line,
        // with nothing before or after it.
        EXPECT_EQ(r.errors, "trelox-sky: " + c.message + "\n");
        EXPECT_EQ(r.console, r.errors); // nothing on standard output
        EXPECT_FALSE(file_exists(dir + "/trelox-sky.txt"));
    }
}

TEST(SkyRun, WithoutACatalogueNamesWhereItLooked) {
    // The installed catalogue is the last place the program looks, so where it exists the run
    // would succeed and the message tested here could not appear.
    if (file_exists(TRELOX_DATA_DIR "/showers.tsv")) {
        GTEST_SKIP() << "the shipped catalogue is installed here";
    }
    // A copy of the program with no catalogue beside it.
    const std::string dir = make_temp_dir();
    // The program in the build tree has a catalogue beside it, which would be found. The copy goes
    // into dir and runs from dir/run, so the current directory and the program's own directory are
    // two different places, both without a catalogue.
    const std::string copy = program_copy(SKY, dir);
    ::mkdir((dir + "/run").c_str(), 0777);
    write_file(dir + "/run/setup.frm", perseid_setup());
    const RunResult r = run_binary(copy, dir + "/run", {"setup.frm"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors,
              "trelox-sky: no stream catalogue: neither showers.tsv nor trelox.dat in "
              "the current directory nor showers.tsv beside the program nor " TRELOX_DATA_DIR
              "/showers.tsv can be read; name one with -c FILE\n");
}

// Without -c and without a catalogue in the current directory, a build
// tree's program reads the shipped catalogue beside itself, from wherever it
// is run: the source's own bytes, named in the text's head.
TEST(SkyRun, WithoutACatalogueHereTheOneBesideTheProgramIsRead) {
    const std::string program = SKY;
    // The path is cut at its last slash, which leaves the directory holding the program; a program
    // at /b/trelox-sky gives /b/showers.tsv.
    const std::string beside = program.substr(0, program.rfind('/')) + "/showers.tsv";
    ASSERT_TRUE(file_exists(beside));
    EXPECT_EQ(read_file(beside), read_file(TRELOX_SOURCE_DIR "/data/showers.tsv"));
    const std::string dir = make_temp_dir();
    write_file(dir + "/setup.frm", perseid_setup());
    const RunResult r = run_binary(SKY, dir, {"setup.frm"});
    ASSERT_EQ(r.status, 0) << r.errors;
    const std::string text = read_file(dir + "/trelox-sky.txt");
    // The line feeds on both sides make this a match on the entire line, so a longer path that
    // merely contains this one would not pass.
    EXPECT_NE(text.find("\nCatalogue " + beside + "\n"), std::string::npos);
    // The shipped catalogue's Perseids, not the classic one's.
    EXPECT_NE(text.find("Perseids"), std::string::npos);
}

TEST(SkyRun, OnATerminalTheLastLineNamesTheFilesWritten) {
    const std::string dir = make_temp_dir();
    // From 11 to 12 August is a single night, which is why the run with pictures is expected to
    // show one progress line, "1 of 1".
    write_file(dir + "/setup.frm", setup_text("2026  8 11", "2026  8 12", "100",
                                              {"51 30  0", " 5 30  0", "52  5 24", " 5  9 48",
                                               "50 50 51", " 4 21 10"}));
    write_file(dir + "/trelox.dat", stream_a_catalogue());
    // The maps' coast beside the catalogue: without it the run says so.
    write_file(dir + "/coastlines.txt", "coast 2\n5 51\n6 52\n");
    struct Case {
        std::vector<std::string> args;
        std::string terminal; // all that standard error shows
    };
    const Case cases[] = {
        {{"setup.frm", "-o", "plan"},
         "trelox-sky: wrote plan.txt, plan.csv and plan-stations.csv\n"},
        // With pictures, after one progress line per night.
        {{"setup.frm", "--plots", "pics"},
         "trelox-sky: night 2026-08-11 (1 of 1)\n"
         "trelox-sky: wrote trelox-sky.txt, trelox-sky.csv and trelox-sky-stations.csv; in pics: "
         "stations.geojson, sheet.pdf and the streams' charts (.svg, .png)\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.terminal);
        // A build without pictures says so in its help text, and --plots cannot be tried there.
        // The help is asked for only in the case that uses --plots, so the plain case runs in
        // either build.
        if (c.args[1] == "--plots" &&
            run_binary(SKY, make_temp_dir(), {"--help"}).console.find("(not in this build)") !=
                std::string::npos) {
            continue; // a build without pictures
        }
        // The same arguments are run twice, first with standard error on a terminal and then
        // without one. The second run writes over the files of the first, so the only difference
        // that counts is what appears on standard error.
        const RunResult on_terminal = run_on_terminal(SKY, dir, c.args);
        EXPECT_EQ(on_terminal.status, 0);
        EXPECT_EQ(on_terminal.errors, c.terminal);
        // Not on a terminal: nothing.
        const RunResult piped = run_binary(SKY, dir, c.args);
        EXPECT_EQ(piped.status, 0);
        EXPECT_EQ(piped.errors, "");
    }
}

TEST(SkyRun, RefusesWhatCannotBeRightNamingFileAndLine) {
    struct Case {
        std::string setup;
        // A fragment to be found anywhere in the output, unlike the command-line cases above,
        // which compare the message in full.
        std::string message;
    };
    const std::vector<std::string> pos = {"51 30  0", " 5 30  0", "52  5 24",
                                          " 5  9 48", "50 50 51", " 4 21 10"};
    std::vector<std::string> north = pos;
    north[2] = "91  0  0";
    const Case cases[] = {
        {setup_text("2026 13  1", "2026 12 31", "100", pos), "setup.frm: line 1: start month 13"},
        {setup_text("2026  2 29", "2026  3  1", "100", pos), "setup.frm: line 1: start day 29"},
        {setup_text("2026  8 11", "2026  4 31", "100", pos), "setup.frm: line 2: end day 31"},
        {setup_text("2026  8 11", "2026  8  1", "100", pos), "setup.frm: line 2: the end date"},
        // 1 January 2000 to 1 January 2090 is 32872 days, over the 32766 allowed.
        {setup_text("2000  1  1", "2090  1  1", "100", pos),
         "setup.frm: line 2: the period is longer than 32766 days"},
        {setup_text("2026  8 11", "2026  8 13", "1001", pos), "setup.frm: line 3: aiming height"},
        {setup_text("2026  8 11", "2026  8 13", "-2", pos), "setup.frm: line 3: aiming height"},
        {setup_text("2026  8 11", "2026  8 13", "100", north), "setup.frm: line 6: latitude"},
        {setup_text("2026  8 11", "2026  8 13", "100", {pos[0], pos[1], pos[2], pos[3]}),
         "setup.frm: line 8: a second station"},
    };
    // The bounds themselves are heights: an aiming point 1000 km up is taken.
    {
        const std::string dir = make_temp_dir();
        write_file(dir + "/setup.frm", setup_text("2026  8 11", "2026  8 12", "1000", pos));
        write_file(dir + "/trelox.dat", shipped_catalogue());
        const RunResult r = run_binary(SKY, dir, {"setup.frm"});
        EXPECT_EQ(r.status, 0) << r.console;
        EXPECT_NE(read_file(dir + "/trelox-sky.txt").find("1000.0 km above the ellipsoid"),
                  std::string::npos);
    }
    for (const Case &c : cases) {
        // A fresh directory for each case, so that a trelox-sky.txt found at the end could come
        // only from that case's own run.
        const std::string dir = make_temp_dir();
        write_file(dir + "/setup.frm", c.setup);
        const RunResult r = run_binary(SKY, dir, {"setup.frm"});
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_NE(r.console.find(c.message), std::string::npos) << r.console;
        EXPECT_FALSE(file_exists(dir + "/trelox-sky.txt"));
    }
}

TEST(SkyRun, MissingFilesAndAFullDiskGiveStatusOne) {
    const std::string dir = make_temp_dir();
    // The directory is still empty, so the missing setup file is the first thing that can go
    // wrong. The files are then added one at a time, which lets each later run get as far as the
    // next failure.
    RunResult r = run_binary(SKY, dir, {"absent.frm"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.console.find("absent.frm"), std::string::npos);

    write_file(dir + "/setup.frm", perseid_setup());
    r = run_binary(SKY, dir, {"setup.frm", "-c", "absent.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.console.find("absent.dat"), std::string::npos);

    write_file(dir + "/trelox.dat", shipped_catalogue());
    // On Linux every write to /dev/full fails as if the disk had no room left, while opening it
    // succeeds. Through this link the run with -o full opens its CSV normally and fails only when
    // data is written, so the error has to be noticed at that stage and must name full.csv.
    ASSERT_EQ(symlink("/dev/full", (dir + "/full.csv").c_str()), 0);
    r = run_binary(SKY, dir, {"setup.frm", "-o", "full"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.console.find("full.csv"), std::string::npos) << r.console;

    // Here the output file cannot even be opened, because its directory does not exist; the
    // message differs from that for a failed write.
    r = run_binary(SKY, dir, {"setup.frm", "-o", "no/such/dir/plan"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.console.find("cannot be created"), std::string::npos);
}

// The header names each stream's kind of activity profile; a malformed
// profile value is refused with its line.
TEST(SkyRun, ProfileKindsInTheHeaderAndAMalformedProfileRefused) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/setup.frm", perseid_setup());
    // The first 13 columns describe the shower itself; the eight after them are optional profile
    // values: two half widths, then two slopes and four values for the base.
    const std::string header =
        "# three showers\nname\tcode\tfirst\tlast\tmax\tlambda\tra_deg\tdec_deg\t"
        "ra_drift_deg_per_day\tdec_drift_deg_per_day\tzhr\tv_inf_km_s\tr\t"
        "half_width_before_deg\thalf_width_after_deg\tb_before\tb_after\tbase_share\t"
        "base_b_before\tbase_b_after\tbase_lambda\n";
    // The kind of profile follows from how far a row goes. The first row ends at r and has only
    // its activity dates to go by; the second adds the half widths 2 and 3.
    const std::string rows =
        "Eta_Eridanids\tERI\t07/31\t08/19\t08/07\t135\t41\t-11\t0.86\t0.34\t3\t64\t3.0\n"
        "Kappa_Cygnids\tKCG\t08/03\t08/28\t08/17\t144\t286\t59\t0.25\t0.08\t3\t23\t3.0\t"
        "2\t3\n";
    // The half widths are left empty by the consecutive tabs, and b_before is 0.35. The text stops
    // just before b_after, so the good and the malformed catalogue below differ in the sign of
    // that one value.
    const std::string perseids =
        "Tsv_Perseids\tPER\t07/17\t08/24\t08/13\t140.0\t48\t58\t1.42\t0.20\t100\t59\t2.2\t"
        "\t\t0.35\t";
    write_file(dir + "/showers.tsv",
               header + rows + perseids + "0.35\t0.223\t0.05\t0.092\t140.05\n");
    // The catalogue's showers alone, without the sporadic background.
    RunResult r = run_binary(SKY, dir, {"setup.frm", "--sporadic-hr", "0"});
    ASSERT_EQ(r.status, 0) << r.console;
    const std::string text = read_file(dir + "/trelox-sky.txt");
    // The match runs from the catalogue's line to the start of the next entry, so the three
    // profile lines must follow one another with nothing in between. Each shower appears under
    // exactly one kind.
    EXPECT_NE(text.find("\nCatalogue showers.tsv\n"
                        "Profiles  NASA MEO forecast: Tsv_Perseids\n"
                        "          half widths: Kappa_Cygnids\n"
                        "          from the activity dates: Eta_Eridanids\n"
                        "Nights "),
              std::string::npos)
        << text.substr(0, 1200);

    write_file(dir + "/showers.tsv",
               header + rows + perseids + "-0.35\t0.223\t0.05\t0.092\t140.05\n");
    r = run_binary(SKY, dir, {"setup.frm"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "trelox-sky: showers.tsv: line 5: b_after -0.35 of Tsv_Perseids is "
                        "negative\n");
}

TEST(SkyRun, DefaultCatalogueShowersTsvThenTreloxDat) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/setup.frm", perseid_setup());
    const std::string header =
        "# one shower\nname\tcode\tfirst\tlast\tmax\tlambda\tra_deg\tdec_deg\t"
        "ra_drift_deg_per_day\tdec_drift_deg_per_day\tzhr\tv_inf_km_s\tr\n";
    write_file(dir + "/showers.tsv",
               header + "Tsv_Perseids\tPER\t07/17\t08/24\t08/13\t140.0\t48\t58\t1.42\t0.20\t100\t59"
                        "\t2.2\n");
    // Both catalogues lie in the directory at once, with different names for the same shower, so
    // the name in the output tells which file was read. The classic format has two lines of
    // heading before its first shower.
    write_file(dir + "/trelox.dat",
               "two\nheader lines\nDat_Perseids 7/17 8/24 8/13 48 58 1.42 0.20 PER 100\n");
    RunResult r = run_binary(SKY, dir, {"setup.frm"});
    ASSERT_EQ(r.status, 0) << r.console;
    std::string text = read_file(dir + "/trelox-sky.txt");
    EXPECT_NE(text.find("\nCatalogue showers.tsv\n"), std::string::npos);
    EXPECT_NE(text.find("  Tsv_Perseids  7/17 to 8/24"), std::string::npos);
    EXPECT_EQ(text.find("Dat_Perseids"), std::string::npos);

    // A refusal names the file and its line.
    write_file(dir + "/showers.tsv",
               header + "Tsv_Perseids\tPER\t07/17\t08/24\t08/13\t140.0\t48\t58\t1.42\t0.20\t100\t59"
                        "\t5\n");
    r = run_binary(SKY, dir, {"setup.frm"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "trelox-sky: showers.tsv: line 3: population index r 5 of Tsv_Perseids "
                        "lies outside 1.5 to 4\n");

    // With showers.tsv gone, trelox.dat is next in line. The removal itself is checked, as a file
    // left behind would be refused again and hide the reason.
    ASSERT_EQ(std::remove((dir + "/showers.tsv").c_str()), 0);
    r = run_binary(SKY, dir, {"setup.frm"});
    ASSERT_EQ(r.status, 0) << r.console;
    text = read_file(dir + "/trelox-sky.txt");
    EXPECT_NE(text.find("\nCatalogue trelox.dat\n"), std::string::npos);
    EXPECT_NE(text.find("  Dat_Perseids  7/17 to 8/24"), std::string::npos);
}

// The shipped campaign (the Perseids 2026 from three stations): the
// sporadic background's rows leave the radiant's altitudes and the angles
// empty, and each night of the summary lists its streams by the expected
// meteors that the CSV of the same run sums for them, the most first.
TEST(SkyRun, SummaryListsStreamsByTheirMeteorsAndTheBackgroundHasNoRadiant) {
    const std::string dir = make_temp_dir();
    const std::string data = std::string(TRELOX_SOURCE_DIR) + "/data/";
    const RunResult r =
        run_binary(SKY, dir, {"-c", data + "showers.tsv", data + "example.toml", "-o", "p"}, 60);
    ASSERT_EQ(r.status, 0) << r.console;
    // The CSV's expected meteors per night and stream, over the pairs.
    const std::vector<std::string> csv = lines_of(read_file(dir + "/p.csv"));
    ASSERT_GT(csv.size(), 1U);
    const std::vector<std::string> head = fields_of(csv[0]);
    // Finds a column's position by its name in the header. An unknown name gives head.size(), one
    // past the last valid index, which the check on expected_col below turns into a failure before
    // any row is read.
    const auto column = [&](const std::string &name) {
        return static_cast<size_t>(std::find(head.begin(), head.end(), name) - head.begin());
    };
    const size_t night_col = column("night");
    const size_t stream_col = column("stream");
    const size_t expected_col = column("expected");
    ASSERT_LT(expected_col, head.size());
    // Night, then stream, then the sum of expected meteors over all instants and pairs. An entry
    // starts at 0.0 the first time it is used, so no preparation is needed.
    std::map<std::string, std::map<std::string, double>> sums;
    for (size_t i = 1; i < csv.size(); ++i) {
        const std::vector<std::string> f = fields_of(csv[i]);
        sums[f[night_col]][f[stream_col]] += std::stod(f[expected_col]);
    }
    ASSERT_EQ(sums.size(), 2U);
    const std::vector<std::string> text = lines_of(read_file(dir + "/p.txt"));
    // The summary's stream lines under each night's line.
    const std::regex night_line("  (\\d{4}-\\d\\d-\\d\\d)  dark .*");
    // Six spaces, the stream's name and pair 1-2. The match on the first pair enters a stream
    // once, however many pairs the summary shows for it.
    const std::regex stream_line("      (\\S+) +1-2 .*");
    std::map<std::string, std::vector<std::string>> listed;
    std::string night;
    for (const std::string &line : text) {
        std::smatch m;
        // A prefix test: rfind with position 0 can match only at the start of the line. The row of
        // equals signs opens the first night's detailed section, whose lines must not be taken for
        // the summary's.
        if (line.rfind("==========", 0) == 0) {
            break; // the summary is done
        }
        if (std::regex_match(line, m, night_line)) {
            night = m[1];
        } else if (!night.empty() && std::regex_match(line, m, stream_line)) {
            listed[night].push_back(m[1]);
        }
    }
    ASSERT_EQ(listed.size(), 2U);
    for (const auto &n : listed) {
        const std::map<std::string, double> &sum = sums[n.first];
        // The summary must list as many streams as the CSV has for the night. Together with the
        // lookups by at below, which throw for a name unknown to the CSV, this catches both
        // missing and foreign streams.
        ASSERT_EQ(n.second.size(), sum.size()) << n.first;
        EXPECT_NE(std::find(n.second.begin(), n.second.end(), "Sporadic"), n.second.end());
        for (size_t k = 1; k < n.second.size(); ++k) {
            // Sums of rounded values: a tie may come out either way.
            EXPECT_GE(sum.at(n.second[k - 1]) + 1e-3, sum.at(n.second[k]))
                << n.first << ": " << n.second[k - 1] << " before " << n.second[k];
        }
    }
    // Catalogue order puts S_delta_Aquariids before the Perseids; the
    // Perseids, with the more meteors, come first.
    const std::vector<std::string> &first = listed["2026-08-12"];
    // Makes sure that the example still distinguishes the two orders: if the Perseids did not have
    // more meteors, the check on their place below would mean nothing.
    ASSERT_GT(sums["2026-08-12"]["Perseids"], sums["2026-08-12"]["S_delta_Aquariids"]);
    // The iterators point into the same vector, so the smaller one is the earlier entry. A
    // Perseids entry that is missing gives end and fails the comparison.
    EXPECT_LT(std::find(first.begin(), first.end(), "Perseids"),
              std::find(first.begin(), first.end(), "S_delta_Aquariids"));
    // The background's table: its rows are a time and blanks but for the
    // flags (D, M alone); its best rows name no angle.
    size_t rows = 0;
    bool in_background = false;
    // After the time come 18 blanks, then three groups of seven blanks and four flag places, each
    // holding D, M or a blank. A number anywhere, or an L or R flag, makes the match fail.
    const std::regex background_row("  \\d\\d:\\d\\d( {6}){3}( {7}[DM ]{4}){3}");
    // The table's head switches in_background on and its closing line on the expected meteors
    // switches it off, once for each night. Rows of other streams lie outside this span and are
    // not counted.
    for (const std::string &line : text) {
        if (line.rfind("  Sporadic  ", 0) == 0) {
            in_background = true;
            continue;
        }
        if (in_background && line.rfind("  best ", 0) == 0) {
            EXPECT_EQ(line.find(" deg"), std::string::npos) << line;
            continue;
        }
        if (in_background && line.rfind("  expected meteors", 0) == 0) {
            in_background = false;
            continue;
        }
        // In "  22:30" the colon stands at index 4, which tells time rows from headings. The size
        // is tested first, so that the index is valid and something follows the time.
        if (in_background && line.size() > 7 && line[4] == ':') {
            EXPECT_TRUE(std::regex_match(line, background_row)) << "[" << line << "]";
            ++rows;
        }
    }
    // Every step of both nights, as the CSV has them (a line per pair: three).
    EXPECT_EQ(rows, static_cast<size_t>(count(read_file(dir + "/p.csv"), ",Sporadic,1-2,")));
    EXPECT_GT(rows, 0U);
}

// A stream whose radiant stays below every station's horizon all through
// the dark window (the Alpha Centaurids, 59 deg south, from 51 deg north in
// February) gets one line instead of a table.
TEST(SkyRun, AStreamWhoseRadiantNeverRisesGetsOneLine) {
    const std::string dir = make_temp_dir();
    const std::string data = std::string(TRELOX_SOURCE_DIR) + "/data/";
    std::string campaign = read_file(data + "example.toml");
    // Start and end become the same date, which in a campaign file means one night, whereas a
    // classic setup needs the following day as its end. The replacement relies on the exact text
    // in example.toml: with other dates there it changes nothing, and the August run would then
    // lack the line looked for below.
    campaign = std::regex_replace(campaign, std::regex("start = 2026-08-11"), "start = 2026-02-07");
    campaign = std::regex_replace(campaign, std::regex("end = 2026-08-12"), "end = 2026-02-07");
    write_file(dir + "/feb.toml", campaign);
    const RunResult r =
        run_binary(SKY, dir, {"-c", data + "showers.tsv", "feb.toml", "-o", "feb"}, 60);
    ASSERT_EQ(r.status, 0) << r.console;
    const std::string text = read_file(dir + "/feb.txt");
    // At its highest the radiant reaches about 90 - 51 - 59 = -20 degrees, well below the horizon
    // even with refraction. The line must occur exactly once, as the campaign has one night.
    EXPECT_EQ(count(text, "\n  Alpha_Centaurids: the radiant stays below the horizon during the "
                          "dark window\n"),
              1U)
        << text;
    EXPECT_EQ(count(text, "\n  Alpha_Centaurids  "), 0U) << text; // no table's head
    // The CSV's rows agree: no station sees the radiant above 0 deg in the dark.
    for (const std::string &line : lines_of(read_file(dir + "/feb.csv"))) {
        const std::vector<std::string> f = fields_of(line);
        // The D flag limits the check to dark rows, the ones the text's statement is about. The
        // header line drops out by itself, since its field 6 is the word "stream".
        if (f.size() > 13 && f[6] == "Alpha_Centaurids" && f[13].find('D') != std::string::npos) {
            EXPECT_LE(std::stod(f[8]), 0.0) << line;
            EXPECT_LE(std::stod(f[9]), 0.0) << line;
        }
    }
}

// A catalogue whose one shower is active in October alone: the background
// by itself on any other night.
const char *const NO_SHOWER_CATALOGUE =
    "# no shower\n"
    "name\tcode\tfirst\tlast\tmax\tlambda\tra_deg\tdec_deg\tra_drift_deg_per_day\t"
    "dec_drift_deg_per_day\tzhr\tv_inf_km_s\tr\n"
    "Autumnids\tAUT\t10/01\t10/05\t10/03\t190\t10\t10\t0\t0\t5\t40\t2.5\n";

// The sporadic background on an ordinary night: two cameras 100 km apart
// in January, no shower of the catalogue active, count tens of meteors, not
// none; its rate swings with the apex from about half HR in the evening
// (the apex below the horizon) to over HR before dawn; with the Sun only
// 12 deg down (--sun -12) the cameras lose what the twilight costs them,
// their limits at the aiming point lower at nautical twilight than in the
// dark.
TEST(SkyRun, SporadicBackgroundCountsTensOnAnOrdinaryNightAndTwilightCostsTheCameras) {
    const std::string dir = make_temp_dir();
    // The stations lie 0.45 degrees north and south of the aiming point. At about 111 km per
    // degree that is 50 km on either side, or 100 km between them.
    write_file(dir + "/c.toml",
               "start = 2026-01-20\nend = 2026-01-20\n[aim]\nlat = 51.0\nlon = 6.0\n"
               "height_km = 100\n[[station]]\nlat = 51.45\nlon = 6.0\nheight_m = 0\n"
               "[[station]]\nlat = 50.55\nlon = 6.0\nheight_m = 0\n");
    write_file(dir + "/none.tsv", NO_SHOWER_CATALOGUE);
    // With the limit at -12, rows are flagged D from nautical twilight on, so the run contains
    // dark-flagged rows both with some twilight left and without. No --sporadic-hr is given, so
    // the default of 10 applies, the figure the bounds on the rates below are set around.
    const RunResult r =
        run_binary(SKY, dir, {"-c", "none.tsv", "--sun", "-12", "--step", "10", "c.toml"}, 60);
    ASSERT_EQ(r.status, 0) << r.console;
    const std::vector<std::string> csv = lines_of(read_file(dir + "/trelox-sky.csv"));
    const std::vector<std::string> head = fields_of(csv[0]);
    const auto column = [&](const std::string &name) {
        return static_cast<size_t>(std::find(head.begin(), head.end(), name) - head.begin());
    };
    double total = 0.0;
    // A rate is not negative, so -1 can mark that no dark row has been seen yet.
    double first_rate = -1.0;
    double last_rate = -1.0;
    double lm_twilight = 99.0; // the limit with the Sun between 12 and 15 deg down
    double lm_dark = -99.0;    // and with it 18 deg down or more
    for (size_t i = 1; i < csv.size(); ++i) {
        const std::vector<std::string> f = fields_of(csv[i]);
        // The catalogue has no shower in January, so a row of any other stream would be an error
        // and would spoil the total.
        ASSERT_EQ(f[6], "Sporadic") << csv[i];
        const double sun_max = std::stod(f[column("sun_alt_max")]);
        const double rate = std::stod(f[column("zhr")]);
        const double lm = std::stod(f[column("lm_a")]);
        total += std::stod(f[column("expected")]);
        if (f[column("flags")].find('D') != std::string::npos) {
            // The rows run through a single night in order of time, so the first dark row gives
            // the evening's rate and the last one, overwritten until the end, the rate before
            // dawn.
            first_rate = first_rate < 0.0 ? rate : first_rate;
            last_rate = rate;
        }
        // sun_alt_max is the higher of the stations' values, so both stations have the Sun at
        // least this far down. Rows with the Moon up are left out here and below, because
        // moonlight lowers the limit too and would be mistaken for twilight.
        if (sun_max < -12.0 && sun_max > -15.0 && std::stod(f[column("moon_alt")]) < 0.0) {
            lm_twilight = std::fmin(lm_twilight, lm);
        }
        // The dark value is the highest limit seen and the twilight value the lowest, so the
        // difference tested below is the greatest loss in the night.
        if (sun_max < -18.5 && std::stod(f[column("moon_alt")]) < 0.0) {
            lm_dark = std::fmax(lm_dark, lm);
        }
    }
    // Wide bounds for tens of meteors: they catch a background that counts nothing or is wrong by
    // a large factor, without fixing the model's exact figure.
    EXPECT_GT(total, 10.0);
    EXPECT_LT(total, 300.0);
    EXPECT_LT(first_rate, 10.0);
    EXPECT_GE(first_rate, 5.0);
    EXPECT_GT(last_rate, 10.0);
    EXPECT_LE(last_rate, 15.0);
    // The starting values 99 and -99 remain if no row fell into one of the two ranges. That has to
    // be ruled out first, since the difference of such values would mean nothing.
    ASSERT_LT(lm_twilight, 99.0);
    ASSERT_GT(lm_dark, -99.0);
    EXPECT_GT(lm_dark - lm_twilight, 0.3);
}

// Under the Moon the background's collecting area is its moonless one times
// r^-max(dM_sky) of the pair's two cameras (r = 3; ten nights of September,
// the Moon waning, up in the morning's dark): each camera's dM_sky
// read off the CSV as its limit's drop against a moonless dark row (the
// background's limits have no trailing loss, so they differ by the sky's
// term alone).
TEST(SkyRun, SporadicBackgroundUnderTheMoonLosesThePairsLargerSkyTerm) {
    const std::string dir = make_temp_dir();
    // Unlike the January campaign, the stations differ in longitude as well as in latitude. The
    // cameras therefore look in different directions relative to the Moon, which helps to give
    // them the unequal losses the last check asks for.
    write_file(dir + "/c.toml",
               "start = 2026-09-01\nend = 2026-09-10\n[aim]\nlat = 51.0\nlon = 6.0\n"
               "height_km = 100\n[[station]]\nlat = 51.45\nlon = 5.6\nheight_m = 0\n"
               "[[station]]\nlat = 50.55\nlon = 6.4\nheight_m = 0\n");
    write_file(dir + "/none.tsv", NO_SHOWER_CATALOGUE);
    const RunResult r = run_binary(SKY, dir, {"-c", "none.tsv", "--step", "10", "c.toml"}, 60);
    ASSERT_EQ(r.status, 0) << r.console;
    const std::vector<std::string> csv = lines_of(read_file(dir + "/trelox-sky.csv"));
    const std::vector<std::string> head = fields_of(csv[0]);
    const auto column = [&](const std::string &name) {
        return static_cast<size_t>(std::find(head.begin(), head.end(), name) - head.begin());
    };
    struct Row {
        double moon, lm_a, lm_b, effective;
        bool dark;
    };
    std::vector<Row> rows;
    for (size_t i = 1; i < csv.size(); ++i) {
        const std::vector<std::string> f = fields_of(csv[i]);
        rows.push_back({std::stod(f[column("moon_alt")]), std::stod(f[column("lm_a")]),
                        std::stod(f[column("lm_b")]), std::stod(f[column("effective_km2")]),
                        f[column("flags")].find('D') != std::string::npos});
    }
    // A pointer into rows, which stays valid because the vector is complete by now. The last dark
    // row with the Moon more than 5 degrees down is kept as the reference for both limits and the
    // area.
    const Row *dark_moonless = nullptr;
    for (const Row &row : rows) {
        if (row.dark && row.moon < -5.0) {
            dark_moonless = &row;
        }
    }
    ASSERT_NE(dark_moonless, nullptr);
    int moonlit = 0;
    int unequal = 0;
    for (const Row &row : rows) {
        // Rows with the Moon between -5 and 5 degrees serve neither as reference nor as moonlit
        // rows, which keeps moonrise out of the comparison.
        if (!row.dark || row.moon < 5.0) {
            continue;
        }
        const double loss_a = dark_moonless->lm_a - row.lm_a;
        const double loss_b = dark_moonless->lm_b - row.lm_b;
        // The camera with the larger loss decides. With losses of 0.5 and 0.8 mag the area is
        // multiplied by 3^-0.8, about 0.42; the 0.5 plays no part.
        const double want = dark_moonless->effective * std::pow(3.0, -std::fmax(loss_a, loss_b));
        // The margin is 0.3 percent of the expected area plus a fixed 0.002 km2. The limits and
        // areas are read back from printed figures, and the fixed part matters when the area is
        // small.
        EXPECT_NEAR(row.effective, want, 0.003 * want + 0.002);
        ++moonlit;
        // Counts rows whose losses differ by more than 0.05 mag. Only such rows can tell the
        // larger loss from the smaller one or from the mean, so at least one is required below.
        unequal += std::fabs(loss_a - loss_b) > 0.05 ? 1 : 0;
    }
    EXPECT_GT(moonlit, 3);
    EXPECT_GT(unequal, 0);
}

// A pair whose cameras share no area (one station sees the aiming point
// under the footprints' 3 deg, its field clipped away): the run goes on,
// and the pair collects nothing.
TEST(SkyRun, APairWithoutACommonAreaCollectsNothing) {
    const std::string dir = make_temp_dir();
    // The second station lies 13.5 degrees of longitude east of the aiming point, about 945 km at
    // this latitude. Over the curve of the Earth a point 100 km up then stands a little under 2
    // degrees above its horizon, below the 3 degrees of the footprints.
    write_file(dir + "/c.toml",
               "start = 2026-01-20\nend = 2026-01-20\n[aim]\nlat = 51.0\nlon = 6.0\n"
               "height_km = 100\n[[station]]\nlat = 51.45\nlon = 6.0\nheight_m = 0\n"
               "[[station]]\nlat = 51.0\nlon = 19.5\nheight_m = 0\n");
    write_file(dir + "/none.tsv", NO_SHOWER_CATALOGUE);
    const RunResult r = run_binary(SKY, dir, {"-c", "none.tsv", "--step", "30", "c.toml"}, 60);
    ASSERT_EQ(r.status, 0) << r.console;
    const std::vector<std::string> csv = lines_of(read_file(dir + "/trelox-sky.csv"));
    // More than a header and one row, so that the loop below really has rows to check.
    ASSERT_GT(csv.size(), 2U);
    const std::vector<std::string> head = fields_of(csv[0]);
    const auto column = [&](const std::string &name) {
        return static_cast<size_t>(std::find(head.begin(), head.end(), name) - head.begin());
    };
    for (size_t i = 1; i < csv.size(); ++i) {
        const std::vector<std::string> f = fields_of(csv[i]);
        // Exactly zero is asked for, without a margin: a pair with no common area must not show
        // even a small remainder, and its expected meteors must vanish with it.
        EXPECT_EQ(std::stod(f[column("common_km2")]), 0.0) << csv[i];
        EXPECT_EQ(std::stod(f[column("expected")]), 0.0) << csv[i];
    }
}
