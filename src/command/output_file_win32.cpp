// Windows: the temporary file is created with CREATE_NEW under a fresh name
// beside the target, flushed to disk with _commit, and moved over the target
// with MoveFileEx (REPLACE_EXISTING, and WRITE_THROUGH so that the call
// returns once the move is on disk).
#ifdef _WIN32

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "command/output_file_platform.h"

namespace tw::command {

namespace {

// A new file under a name that no other file holds; INVALID_HANDLE_VALUE when
// none could be made.
HANDLE CreateTemporary(const char* target, char* temp, size_t cap) {
    static unsigned counter = 0;
    const unsigned long long seed = GetTickCount64() ^ (static_cast<unsigned long long>(GetCurrentProcessId()) << 20);
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned tag = static_cast<unsigned>((seed + (counter++) * 0x9E3779B1u) & 0xFFFFFFu);
        int n = snprintf(temp, cap, "%s.%06x", target, tag);
        if (n < 0 || static_cast<size_t>(n) >= cap) return INVALID_HANDLE_VALUE;
        HANDLE h = CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) return h;
        DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return INVALID_HANDLE_VALUE;
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

// Not a folder, and not a device name (NUL, CON, ...).
bool IsReplaceable(const char* target) {
    DWORD attributes = GetFileAttributesA(target);
    if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError() == ERROR_FILE_NOT_FOUND;
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool OpenTemporary(OutputFile* out) {
    HANDLE h = CreateTemporary(out->target, out->temp, sizeof out->temp);
    if (h == INVALID_HANDLE_VALUE) {
        out->temp[0] = '\0';
        return false;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        DeleteFileA(out->temp);
        out->temp[0] = '\0';
        return false;
    }
    out->file = _fdopen(fd, "wb");
    if (out->file == nullptr) {
        _close(fd);
        DeleteFileA(out->temp);
        out->temp[0] = '\0';
        return false;
    }
    return true;
}

bool SyncFile(FILE* f) { return _commit(_fileno(f)) == 0; }

bool ReplaceTarget(const char* temp, const char* target) {
    return MoveFileExA(temp, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void RemoveTemporary(const char* temp) { DeleteFileA(temp); }

}  // namespace tw::command

#endif  // _WIN32
