// Helpers for end-to-end tests: each test runs the real trelox binary in a
// fresh temporary directory and reads back the files it leaves there.
#ifndef TRELOX_TESTS_E2E_H
#define TRELOX_TESTS_E2E_H

#include <string>
#include <vector>

struct RunResult {
    int status;          // exit status; -1 when killed (time limit or signal)
    std::string console; // standard output
    std::string errors;  // standard error
};

// Fresh empty directory under the system's temporary directory.
std::string make_temp_dir();

// Turns every "\n" into "\r\n".
std::string crlf(const std::string &text);

void write_file(const std::string &path, const std::string &content);
std::string read_file(const std::string &path);
bool file_exists(const std::string &path);

// Runs trelox in dir with the given arguments; the run is killed after
// seconds_limit seconds. The trelox tested is the one built here or the one
// the build names, through its runner (a cross build under qemu or Wine); a
// Windows build's console text is returned with its CR LF line ends as LF,
// and an LF without CR marked.
RunResult run_trelox(const std::string &dir, const std::vector<std::string> &args,
                     int seconds_limit = 20);

// Runs any program in dir, standard output and then standard error in
// console, standard error also in errors; killed after seconds_limit seconds.
RunResult run_binary(const std::string &binary, const std::string &dir,
                     const std::vector<std::string> &args, int seconds_limit = 20);

// A text with one line (given whole, without its line end) replaced by with,
// or, when add, with the line kept and with added after it; a line the text
// does not hold fails the test and leaves the text as it is.
std::string edited(const std::string &text, const std::string &line, const std::string &with,
                   bool add = false);

// A copy of a program in dir, executable, under the program's own file
// name: a run of it finds nothing the build puts beside the original.
// Returned (function value): the copy's path.
std::string program_copy(const std::string &binary, const std::string &dir);

bool starts_with(const std::string &s, const std::string &prefix);
bool ends_with(const std::string &s, const std::string &suffix);
// Occurrences of what in s, overlapping ones included.
size_t count(const std::string &s, const std::string &what);

// The thirteen lines of the template file, with LF line ends.
std::string template_text();
// Its first nine lines: the aiming point and stations 1 and 2.
std::string two_station_setup();
// Two header lines and the worked example's stream Stream_A.
std::string stream_a_catalogue();

#endif
