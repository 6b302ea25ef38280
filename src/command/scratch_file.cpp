/*
 * Opens an anonymous binary scratch file that is deleted when closed. On POSIX this is tmpfile; on
 * Windows a unique empty file is reserved in the user's temporary folder and then reopened with
 * delete-on-close.
 */
#include "command/scratch_file.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace tw::command {

#ifdef _WIN32

FILE* OpenScratchFile() {
    char folder[MAX_PATH + 1];
    DWORD len = GetTempPathA(sizeof folder, folder);
    // A length above MAX_PATH means the buffer was too small to hold the folder's path.
    if (len == 0 || len > MAX_PATH) return nullptr;
    char name[MAX_PATH + 1];
    // Creates an empty file under a name no other file holds.
    if (GetTempFileNameA(folder, "tw", 0, name) == 0) return nullptr;
    // OPEN_EXISTING reopens the empty file GetTempFileNameA made, and FILE_FLAG_DELETE_ON_CLOSE
    // removes it when the handle is closed.
    HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DeleteFileA(name);
        return nullptr;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);  // deletes the file
        return nullptr;
    }
    FILE* f = _fdopen(fd, "w+b");
    if (f == nullptr) _close(fd);
    return f;
}

#else

FILE* OpenScratchFile() { return tmpfile(); }

#endif

}  // namespace tw::command
