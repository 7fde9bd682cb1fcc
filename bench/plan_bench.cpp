// Benchmark of trelox as a user runs it: generates its own setup files and
// catalogues, runs the real binary several times on each, and prints the
// median wall time, the report size and rate, the peak resident memory, and
// the ratio of the run's median time to the median time that dd takes to
// write a file of the same size (the output-bound floor: a process that
// starts and writes the bytes). The runs and the dd runs alternate, so that
// both see the same state of the machine.
//
// Usage: plan_bench TRELOX_BINARY SHIPPED_CATALOGUE [RUNS]
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Case {
    const char *name;
    const char *start; // "yyyy mm dd" as the setup file writes it
    const char *end;
    int stations;
    int streams; // -1: the shipped catalogue, otherwise generated, all active
};

std::string setup_text(const Case &c) {
    std::string s = std::string(" Start date:  ") + c.start + "\n End date:    " + c.end +
                    "\n"
                    " Height of aiming point (km): 100\n"
                    " Latitude  of aiming point:   52 12 47 \n"
                    " Longitude of aiming point:    3 34  7 \n";
    const char *stations[4][2] = {{"53 11 53", " 2 44 18"},
                                  {"51 18 33", " 2 24 38"},
                                  {"53 23 43", " 3 14  6"},
                                  {"53 22 58", " 4 17 18"}};
    for (int i = 0; i < c.stations; ++i) {
        s += std::string(" Latitude  of station ") + char('1' + i) + ":      " + stations[i][0] +
             " \n";
        s += std::string(" Longitude of station ") + char('1' + i) + ":      " + stations[i][1] +
             " \n";
    }
    return s;
}

// A catalogue of n streams active from September to December.
std::string generated_catalogue(int n) {
    std::string s = "generated catalogue\nname first last max ra dec dra ddec\n";
    char line[96];
    for (int i = 0; i < n; ++i) {
        std::snprintf(line, sizeof line, "S%06d 9/1 12/1 10/15 %.1f %.1f 0.75 0.1\n", i,
                      (i * 37) % 360 + 0.5, (i * 17) % 150 - 75 + 0.5);
        s += line;
    }
    return s;
}

void write_file(const std::string &path, const std::string &content) {
    std::ofstream(path, std::ios::binary) << content;
}

double now_seconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Sample {
    double seconds;
    long max_rss_kib;
    int status;
};

Sample run_once(const std::string &binary, const std::string &dir) {
    const double t0 = now_seconds();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) {
            _exit(127);
        }
        execl(binary.c_str(), "trelox", "setup.frm", static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return {now_seconds() - t0, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Time dd takes to write size bytes to a file in 64 KiB blocks; a negative
// time when dd does not end well.
double floor_once(const std::string &path, long size) {
    const std::string output = "of=" + path;
    const std::string count = "count=" + std::to_string(size);
    const double t0 = now_seconds();
    const pid_t pid = fork();
    if (pid == 0) {
        execlp("dd", "dd", "if=/dev/zero", output.c_str(), "bs=65536", count.c_str(),
               "iflag=count_bytes", "status=none", static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double t = now_seconds() - t0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? t : -1.0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: plan_bench TRELOX_BINARY SHIPPED_CATALOGUE [RUNS]\n");
        return 2;
    }
    char resolved[4096];
    if (realpath(argv[1], resolved) == nullptr) {
        std::fprintf(stderr, "no such program: %s\n", argv[1]);
        return 2;
    }
    const std::string binary = resolved;
    std::ifstream shipped_in(argv[2], std::ios::binary);
    std::stringstream shipped;
    shipped << shipped_in.rdbuf();
    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;

    const Case cases[] = {
        {"1 night, 4 stations, shipped catalogue", "2026 12 13", "2026 12 13", 4, -1},
        {"366 nights, 4 stations, shipped catalogue", "2024  1  1", "2025  1  1", 4, -1},
        {"3653 nights, 4 stations, shipped catalogue", "2020  1  1", "2030  1  1", 4, -1},
        {"30 nights, 4 stations, 0 streams", "2026 10  1", "2026 10 31", 4, 0},
        {"30 nights, 4 stations, 10000 streams", "2026 10  1", "2026 10 31", 4, 10000},
    };

    double median_seconds[5] = {};
    long peak_kib[5] = {};
    int index = 0;
    const char *tmp = std::getenv("TMPDIR");
    std::string dir_pattern =
        std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/trelox-bench-XXXXXX";
    if (mkdtemp(dir_pattern.data()) == nullptr) {
        std::perror("plan_bench: mkdtemp");
        return 1;
    }
    const std::string dir = dir_pattern;
    // The working files and their directory go when the benchmark ends, also after a failure.
    const auto remove_work_dir = [&dir]() {
        for (const char *name : {"/setup.frm", "/trelox.dat", "/trelox.out", "/floor.out"}) {
            unlink((dir + name).c_str());
        }
        rmdir(dir.c_str());
    };
    std::printf("%-44s %9s %11s %9s %9s %9s\n", "case", "median s", "report B", "MB/s", "peak KiB",
                "x dd");
    std::fflush(stdout);
    for (const Case &c : cases) {
        write_file(dir + "/setup.frm", setup_text(c));
        write_file(dir + "/trelox.dat",
                   c.streams < 0 ? shipped.str() : generated_catalogue(c.streams));
        // One run first for the report's size (and warm caches), then the
        // timed runs, each followed by a dd of that size.
        if (run_once(binary, dir).status != 0) {
            std::fprintf(stderr, "%s: trelox did not end well\n", c.name);
            remove_work_dir();
            return 1;
        }
        struct stat st {};
        stat((dir + "/trelox.out").c_str(), &st);
        const long size = static_cast<long>(st.st_size);
        std::vector<double> times;
        std::vector<double> floors;
        long rss = 0;
        for (int i = 0; i < runs; ++i) {
            const Sample s = run_once(binary, dir);
            const double floor = floor_once(dir + "/floor.out", size);
            if (s.status != 0 || floor < 0.0) {
                std::fprintf(stderr, "%s: %s ended with status %d\n", c.name,
                             s.status != 0 ? "trelox" : "dd", s.status);
                remove_work_dir();
                return 1;
            }
            times.push_back(s.seconds);
            floors.push_back(floor);
            rss = std::max(rss, s.max_rss_kib);
        }
        const double t = median(times);
        median_seconds[index] = t;
        peak_kib[index] = rss;
        ++index;
        std::printf("%-44s %9.4f %11ld %9.1f %9ld %9.1f\n", c.name, t, size,
                    static_cast<double>(size) / t / 1e6, rss, t / median(floors));
    }
    // Linearity: time per night of the long plans, per stream of the large catalogue.
    std::printf("\nper night x station: %.2f us (366 nights), %.2f us (3653 nights)\n",
                (median_seconds[1] - median_seconds[0]) / (365 * 4) * 1e6,
                (median_seconds[2] - median_seconds[0]) / (3652 * 4) * 1e6);
    std::printf("per stream x pair: %.2f us (10000 streams, 6 pairs, 14 rows each)\n",
                (median_seconds[4] - median_seconds[3]) / (10000 * 6) * 1e6);
    std::printf("peak memory: %+.1f%% ten years against one night, %+.1f%% 10000 streams "
                "against none\n",
                100.0 * (peak_kib[2] - peak_kib[0]) / peak_kib[0],
                100.0 * (peak_kib[4] - peak_kib[3]) / peak_kib[3]);
    remove_work_dir();
    return 0;
}
