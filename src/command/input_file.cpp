#include "command/input_file.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tw::command {

bool RewindConfigInput(FILE* f) {
    if (fseek(f, 0, SEEK_SET) != 0) return false;
    unsigned char mark[3] = {};
    size_t n = fread(mark, 1, sizeof mark, f);
    // Editors on Windows often start UTF-8 text with EF BB BF.
    bool bom = n == 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF;
    if (!bom) return fseek(f, 0, SEEK_SET) == 0;
    return true;
}

// Windows: input_file_win32.cpp.
#ifndef _WIN32
InputOpen OpenConfigInput(const char* name, FILE** out) {
    *out = nullptr;
    // O_NONBLOCK: opening a FIFO with no writer must not wait for one.
    int fd = open(name, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return InputOpen::kCannotOpen;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        close(fd);
        return InputOpen::kCannotOpen;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return InputOpen::kNotRegular;
    }
    if (st.st_size > kMaxInputFileSize) {
        close(fd);
        return InputOpen::kTooLarge;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* f = fdopen(fd, "rb");
    if (f == nullptr) {
        close(fd);
        return InputOpen::kCannotOpen;
    }
    if (!RewindConfigInput(f)) {
        fclose(f);
        return InputOpen::kCannotOpen;
    }
    *out = f;
    return InputOpen::kOk;
}

#endif  // _WIN32

}  // namespace tw::command
