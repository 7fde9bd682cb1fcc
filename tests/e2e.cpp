/*
 * Runs a program as a child process for the tests and collects its exit status and both output
 * streams, alongside helpers that prepare its input files and examine its text. A test usually
 * takes a directory from make_temp_dir, fills it with write_file, starts the program there through
 * run_trelox or run_binary, and reads the results back. Both run functions end in run_program,
 * which does the fork, the pipes and the wait. The directories handed out are kept in one static
 * list and deleted when the test program exits.
 */
#include "tests/e2e.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifdef TRELOX_RUNNER_HEADER
#include "tests/test_runner.h"
#else
#define TRELOX_RUNNER_WORDS
#endif

namespace {

// Removes the test directories when the test program ends.
struct TempDirs {
    std::vector<std::string> paths;
    ~TempDirs() {
        for (const std::string &p : paths) {
            std::error_code ignored;
            // The error_code overload reports failure instead of throwing; an exception leaving a
            // destructor would end the program.
            std::filesystem::remove_all(p, ignored);
        }
    }
};

TempDirs temp_dirs;

} // namespace

std::string make_temp_dir() {
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/trelox-test-XXXXXX";
    // mkdtemp overwrites the six X's in place, so from here on pattern holds the real directory
    // path.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    temp_dirs.paths.push_back(pattern);
    return pattern;
}

std::string crlf(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

void write_file(const std::string &path, const std::string &content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string edited(const std::string &text, const std::string &line, const std::string &with,
                   bool add) {
    // Searching with the LF attached means that a last line without its line end counts as not
    // found.
    const size_t at = text.find(line + "\n");
    EXPECT_NE(at, std::string::npos) << line;
    if (at == std::string::npos) {
        return text;
    }
    const std::string replacement = add ? line + "\n" + with + "\n" : with + "\n";
    // The + 1 skips the old line's LF, since replacement brings its own.
    return text.substr(0, at) + replacement + text.substr(at + line.size() + 1);
}

std::string program_copy(const std::string &binary, const std::string &dir) {
    // The substring keeps its slash: "/build/trelox" copied to "/tmp/d" becomes "/tmp/d/trelox".
    // binary must therefore contain a slash, or substr throws.
    const std::string copy = dir + binary.substr(binary.find_last_of('/'));
    write_file(copy, read_file(binary));
    // A file made by ofstream has no execute permission, so execv would refuse the copy.
    EXPECT_EQ(::chmod(copy.c_str(), 0755), 0) << copy;
    return copy;
}

bool file_exists(const std::string &path) {
    struct stat st;
    // lstat does not follow links, so a symbolic link counts as existing even when its target does
    // not.
    return lstat(path.c_str(), &st) == 0;
}

namespace {

// Runs command (a program, then its first arguments) with args in dir; with
// merge_errors, standard error is appended to the console text as well (for
// programs whose tests look at both at once).
RunResult run_program(const std::vector<std::string> &command, const std::string &dir,
                      const std::vector<std::string> &args, int seconds_limit, bool merge_errors) {
    int pipe_fd[2];
    int error_fd[2];
    if (pipe(pipe_fd) != 0 || pipe(error_fd) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipe_fd[1], 1);
        dup2(error_fd[1], 2);
        close(pipe_fd[0]);
        close(pipe_fd[1]);
        close(error_fd[0]);
        close(error_fd[1]);
        if (chdir(dir.c_str()) != 0) {
            // _exit skips static destructors; a plain exit would run the child's copy of temp_dirs
            // and delete the directories the parent still uses.
            _exit(127);
        }
        // A pending alarm survives execv, so SIGALRM ends the new program at the limit unless it
        // handles or blocks that signal.
        alarm(static_cast<unsigned>(seconds_limit));
        std::vector<char *> argv;
        for (const std::string &c : command) {
            argv.push_back(const_cast<char *>(c.c_str()));
        }
        for (const std::string &a : args) {
            argv.push_back(const_cast<char *>(a.c_str()));
        }
        argv.push_back(nullptr);
        // execv does not search PATH, and a relative program path is resolved in dir, because
        // chdir has already happened.
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent must drop its write ends, or the reads below would never see end of file.
    close(pipe_fd[1]);
    close(error_fd[1]);
    RunResult result{-1, "", ""};
    // Both streams at once, so that neither pipe fills while the other is read.
    struct pollfd fds[2] = {{pipe_fd[0], POLLIN, 0}, {error_fd[0], POLLIN, 0}};
    std::string *texts[2] = {&result.console, &result.errors};
    int open_count = 2;
    while (open_count > 0 && poll(fds, 2, -1) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                texts[i]->append(buffer, static_cast<size_t>(got));
            } else {
                close(fds[i].fd);
                // poll ignores negative descriptors, so a finished stream drops out while the
                // other is still read.
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal, the alarm included, fails this check and keeps status -1.
    if (WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    }
    if (merge_errors) {
        result.console += result.errors;
    }
    return result;
}

#ifdef TRELOX_TEST_WINDOWS_BUILD
// A Windows build ends its console lines in CR LF. The tests compare console
// text with LF ends: every CR LF becomes LF, and an LF without its CR is
// marked, so that it fails every comparison.
std::string windows_console_to_lf(const std::string &text) {
    // For example, "a\r\nb\n" becomes "a\nb[LF without CR]\n"; a CR not followed by LF stays.
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            if (!out.empty() && out.back() == '\r') {
                out.pop_back();
            } else {
                out += "[LF without CR]";
            }
        }
        out += c;
    }
    return out;
}
#endif

} // namespace

RunResult run_trelox(const std::string &dir, const std::vector<std::string> &args,
                     int seconds_limit) {
    // Without a runner the macro is empty, so the list starts empty and the binary itself becomes
    // argv[0].
    std::vector<std::string> command = {TRELOX_RUNNER_WORDS};
    command.push_back(TRELOX_BINARY);
    RunResult result = run_program(command, dir, args, seconds_limit, false);
#ifdef TRELOX_TEST_WINDOWS_BUILD
    result.console = windows_console_to_lf(result.console);
    result.errors = windows_console_to_lf(result.errors);
#endif
    return result;
}

RunResult run_binary(const std::string &binary, const std::string &dir,
                     const std::vector<std::string> &args, int seconds_limit) {
    return run_program({binary}, dir, args, seconds_limit, true);
}

bool starts_with(const std::string &s, const std::string &prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

bool ends_with(const std::string &s, const std::string &suffix) {
    // The size check comes first because the unsigned subtraction would wrap for a suffix longer
    // than s.
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

size_t count(const std::string &s, const std::string &what) {
    size_t n = 0;
    // Advancing by one, not by the length of what, finds overlaps: "aa" occurs twice in "aaa".
    for (size_t pos = s.find(what); pos != std::string::npos; pos = s.find(what, pos + 1)) {
        ++n;
    }
    return n;
}

std::string template_text() {
    return " Start date:  1996 10 29\n"
           " End date:    1996 11  3\n"
           " Height of aiming point (km): 100\n"
           " Latitude  of aiming point:   52 12 47 \n"
           " Longitude of aiming point:    3 34  7 \n"
           " Latitude  of station 1:      53 11 53 \n"
           " Longitude of station 1:       2 44 18 \n"
           " Latitude  of station 2:      51 18 33 \n"
           " Longitude of station 2:       2 24 38 \n"
           "[Latitude  of station 3:      53 23 43]\n"
           "[Longitude of station 3:       3 14  6]\n"
           "[Latitude  of station 4:      53 22 58]\n"
           "[Longitude of station 4:       4 17 18]\n";
}

std::string two_station_setup() {
    const std::string t = template_text();
    size_t pos = 0;
    for (int i = 0; i < 9; ++i) {
        // Each pass moves pos just past the next LF, so after nine it stands at the first
        // bracketed line and the result keeps its final line end.
        pos = t.find('\n', pos) + 1;
    }
    return t.substr(0, pos);
}

std::string stream_a_catalogue() {
    return "name first last max ra dec dra ddec\n"
           "----\n"
           "Stream_A 10/2 11/7 10/21 95.0 15.8 0.7 0.1\n";
}
