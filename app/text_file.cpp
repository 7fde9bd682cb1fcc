/*
 * Reads and writes text through C streams, converting line ends by hand. Both directions work byte
 * by byte, so a carriage return is dropped on input and added on output. Write errors are not
 * reported per call; they stay in the stream until it is closed.
 */
#include "app/text_file.h"

#include <cstdarg>
#include <cstring>

FILE *open_text_for_reading(const char *path) {
    FILE *file = std::fopen(path, "rb");
    if (file == nullptr) {
        return nullptr;
    }
    const int c = getc(file);
    if (ferror(file) != 0) {
        std::fclose(file);
        return nullptr;
    }
    // In an empty file c is EOF, which ungetc ignores; the stream is still returned and the first
    // read_text_line gives false.
    ungetc(c, file);
    return file;
}

bool read_text_line(FILE *file, int limit, char *line) {
    int n = 0;
    while (n < limit) {
        const int c = getc(file);
        if (c == EOF) {
            break;
        }
        // Skipped without raising n: "ab\r\n" fits a limit of 3 as "ab\n".
        if (c == '\r') {
            continue;
        }
        line[n++] = static_cast<char>(c);
        if (c == '\n') {
            break;
        }
    }
    if (n == 0) {
        return false;
    }
    line[n] = '\0';
    return true;
}

void write_text(FILE *file, const char *format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    int length = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0) {
        return;
    }
    // vsnprintf returns the untruncated length, so 600 becomes 511 and end stays inside text.
    if (length >= static_cast<int>(sizeof text)) {
        length = static_cast<int>(sizeof text) - 1;
    }
    // Write the runs between line feeds, each line feed as CR LF.
    const char *run = text;
    const char *end = text + length;
    while (run < end) {
        const char *lf =
            static_cast<const char *>(memchr(run, '\n', static_cast<size_t>(end - run)));
        if (lf == nullptr) {
            fwrite(run, 1, static_cast<size_t>(end - run), file);
            break;
        }
        fwrite(run, 1, static_cast<size_t>(lf - run), file);
        fwrite("\r\n", 1, 2, file);
        run = lf + 1;
    }
}

bool close_written_file(FILE *file) {
    const bool flushed = fflush(file) == 0 && ferror(file) == 0;
    // Runs even after a failed flush, so the stream is released either way.
    const bool closed = fclose(file) == 0;
    return flushed && closed;
}
