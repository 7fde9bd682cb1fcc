// The estimate of a run's output bytes against the bytes real runs write,
// and the warning of a run whose outputs exceed a gigabyte.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "campaign/campaign_load.h"
#include "outputs/output_size.h"
#include "sky/shower_catalogue.h"
#include "tests/e2e.h"

namespace {

const std::string SKY = TRELOX_SKY_BINARY;
const std::string SHIPPED = TRELOX_SOURCE_DIR "/data/showers.tsv";

// The shipped example campaign with its period, step and zone replaced.
std::string example_campaign(const std::string &start, const std::string &end, int step,
                             bool zone) {
    std::string text = read_file(TRELOX_SOURCE_DIR "/data/example.toml");
    const auto replace_line = [&](const std::string &head, const std::string &line) {
        const size_t at = text.find("\n" + head);
        if (at != std::string::npos) {
            text.replace(at + 1, text.find('\n', at + 1) - at - 1, line);
        }
    };
    replace_line("start = ", "start = " + start);
    replace_line("end = ", "end = " + end);
    replace_line("time_zone = ", zone ? "time_zone = \"Europe/Amsterdam\"" : "");
    replace_line("step = ", "step = " + std::to_string(step));
    return text;
}

// The estimate for a campaign file with the shipped catalogue and the
// default options, as trelox-sky reads them.
double estimate_for(const std::string &path) {
    GivenOptions given = {};
    given.options = {-18.0,
                     10.0,
                     60,
                     true,
                     DEFAULT_FOV_DEG,
                     DEFAULT_STAR_LM,
                     DEFAULT_FRAME_RATE_HZ,
                     DEFAULT_PIXELS,
                     DEFAULT_EXTINCTION,
                     DEFAULT_MIN_ANGLE_DEG,
                     DEFAULT_EFFICIENCY,
                     DEFAULT_SPORADIC_HR};
    LoadedCampaign loaded;
    FILE *err = std::tmpfile();
    const int status = load_campaign(path.c_str(), nullptr, 0, &given, "test", err, &loaded);
    std::fclose(err);
    if (status != 0) {
        return -1.0;
    }
    std::vector<SkyStream> streams;
    InputProblem problem = {};
    if (!read_shower_catalogue(SHIPPED.c_str(), &streams, &problem)) {
        return -1.0;
    }
    SkyStream sporadic;
    sporadic_stream(loaded.campaign.sporadic_hr, &sporadic);
    streams.push_back(sporadic);
    return output_bytes_estimate(&loaded.campaign, streams.data(),
                                 static_cast<int>(streams.size()));
}

double file_bytes(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<double>(st.st_size) : -1.0;
}

// The estimate is near what the runs write: a year (every season's nights
// and streams) within 3%, a winter month and a summer month within 6%,
// with and without the local time column, at three steps.
TEST(OutputSize, EstimateNearTheBytesWritten) {
    struct Case {
        const char *what;
        const char *start, *end;
        int step;
        bool zone;
        double within; // share of the bytes written
    } cases[] = {
        {"a year, 10 min, local times", "2026-01-01", "2026-12-31", 10, true, 0.03},
        {"a year, 30 min, UT", "2027-01-01", "2027-12-31", 30, false, 0.03},
        {"December, 10 min", "2026-12-01", "2026-12-31", 10, false, 0.06},
        {"June, 5 min, local times", "2026-06-01", "2026-06-30", 5, true, 0.06},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = make_temp_dir();
        write_file(dir + "/c.toml", example_campaign(c.start, c.end, c.step, c.zone));
        const RunResult r = run_binary(SKY, dir, {"-c", SHIPPED, "c.toml"}, 60);
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.errors, ""); // far below a gigabyte: no warning
        const double written =
            file_bytes(dir + "/trelox-sky.csv") + file_bytes(dir + "/trelox-sky.txt");
        const double estimate = estimate_for(dir + "/c.toml");
        EXPECT_NEAR(estimate, written, c.within * written);
    }
}

// 30,000 nights at 10-minute steps (2000 to 2082) are warned of before
// anything is written, with their size: about what a year of the same
// campaign writes, times the years. Here the run then stops at its first
// file, which cannot be created, so that nothing is computed.
TEST(OutputSize, ARunOfMoreThanAGigabyteWarnsBeforeItWrites) {
    const std::string year = make_temp_dir();
    write_file(year + "/c.toml", example_campaign("2026-01-01", "2026-12-31", 10, true));
    ASSERT_EQ(run_binary(SKY, year, {"-c", SHIPPED, "c.toml"}, 60).status, 0);
    const double per_year =
        file_bytes(year + "/trelox-sky.csv") + file_bytes(year + "/trelox-sky.txt");
    const double expected_gb = per_year * 30000.0 / 365.0 / 1e9;

    const std::string dir = make_temp_dir();
    write_file(dir + "/c.toml", example_campaign("2000-01-01", "2082-02-18", 10, true));
    const RunResult r = run_binary(SKY, dir, {"-c", SHIPPED, "-o", "missing/x", "c.toml"}, 60);
    EXPECT_EQ(r.status, 1);
    const std::string head =
        "trelox-sky: warning: the outputs of 30000 nights at 10-minute steps will take about ";
    const std::string tail = " GB; give a shorter period or a longer --step for less\n"
                             "trelox-sky: missing/x.txt: cannot be created\n";
    ASSERT_TRUE(starts_with(r.errors, head)) << r.errors;
    ASSERT_TRUE(ends_with(r.errors, tail)) << r.errors;
    const std::string size =
        r.errors.substr(head.size(), r.errors.size() - head.size() - tail.size());
    ASSERT_EQ(size.size(), 3U) << size; // "4.3": one decimal
    EXPECT_NEAR(std::stod(size), expected_gb, 0.1 * expected_gb);
}

} // namespace
