// Windows side of OpenConfigInput: the C runtime opens the file, and its
// status says whether it is a regular file (a console, NUL or a pipe is not;
// a folder is told by its attributes, as it does not open).
#ifdef _WIN32

#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

#include <cstdio>

#include "command/input_file.h"

namespace tw::command {

InputOpen OpenConfigInput(const char* name, FILE** out) {
    *out = nullptr;
    // A folder does not open at all: say what it is.
    DWORD attributes = GetFileAttributesA(name);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return InputOpen::kNotRegular;
    }
    FILE* f = fopen(name, "rb");
    if (f == nullptr) return InputOpen::kCannotOpen;
    struct _stat64 st {};
    if (_fstat64(_fileno(f), &st) != 0) {
        fclose(f);
        return InputOpen::kCannotOpen;
    }
    if ((st.st_mode & _S_IFMT) != _S_IFREG) {
        fclose(f);
        return InputOpen::kNotRegular;
    }
    if (st.st_size > kMaxInputFileSize) {
        fclose(f);
        return InputOpen::kTooLarge;
    }
    if (!RewindConfigInput(f)) {
        fclose(f);
        return InputOpen::kCannotOpen;
    }
    *out = f;
    return InputOpen::kOk;
}

}  // namespace tw::command

#endif  // _WIN32
